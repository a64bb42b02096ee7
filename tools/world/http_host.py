#!/usr/bin/python3
"""The local world's HTTP host: the download host and the scripted web replies the client talks to.

It serves, on 127.0.0.1 only:
  - static files from a root folder, with HEAD and single byte ranges (resumed downloads);
  - the server-list file at /down/plov.txt (from the root folder when present, else a built-in one);
  - /echo, which answers any method with what it received (method, path, headers, body in hex);
  - /_world/requests, which answers with the requests seen so far (method, path, Range header), so
    that a test can check what a client asked for (itself not listed);
  - scripted replies: rules loaded from a JSON file that answer a path (and optionally a method)
    with a status and a JSON object or a text body;
  - fault modes, set by the same rules on any path: "close" (announce the whole body, send part of
    it, close), "throttle" (send at a given rate), "trickle" (the status line and headers, then one
    byte of a body announced as a megabyte now and then, until the client gives up), "flood" (the
    body, then filler bytes as fast as the client takes them: a given length in all, or no end),
    "trickle-headers" (the status line and the headers themselves a byte now and then, in a header
    block that never ends), "burst" (the body in bursts of a given size now and then, each burst
    fast, the gaps long), "404" and "redirect".

Every request is logged as one line (method, path, range, status, bytes sent); bodies are never
logged. The host stops by itself after a time without requests and after a maximum run time.

Run: /usr/bin/python3 http_host.py [--port 0] [--root DIR] [--script RULES.json] ...
The first line on standard output is "http_host listening on 127.0.0.1:<port>".

A rule is a JSON object:
  {"path": "/pay/create",          exact path, query ignored (required)
   "method": "POST",               only this method (optional; any method when absent)
   "times": 1,                     applies to this many requests, then is skipped (optional)
   "status": 200,                  reply status (default 200)
   "json": {...} | "body": "text", reply body (absent: the path's own content, e.g. a static file)
   "headers": {"Name": "value"},   extra reply headers
   "fault": "close" | "throttle" | "trickle" | "trickle-headers" | "flood" | "burst" | "404" | "redirect"
            | "unsized",
   "cut": 100,                     close: bytes sent before closing (default half the body)
   "rate": 4096,                   throttle: bytes per second (default 4096)
   "every": 0.9,                   trickle, trickle-headers: seconds between two bytes (default 0.9:
                                   faster than one byte a second, so a low-speed rule never ends a
                                   body trickle; the client's transfer library counts no header
                                   bytes toward a transfer's speed); burst: seconds between two
                                   bursts, the first sent at once
   "burst": 1600,                  burst: bytes of the body in each burst (default 1600)
   "length": 1073741824,           flood: bytes sent in all, announced as the Content-Length (absent:
                                   no Content-Length and no end until the client hangs up)
   "location": "/other"}           redirect: target (default "/")
A script file holds a JSON list of rules, or an object with the list under "rules".
"""

import json
import os
import posixpath
import re
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import values  # noqa: E402

BIND_ADDRESS = "127.0.0.1"
SERVER_LIST_PATH = "/down/plov.txt"
ECHO_PATH = "/echo"
REQUESTS_PATH = "/_world/requests"

DEFAULT_IDLE_SECONDS = 120.0
DEFAULT_MAX_SECONDS = 900.0
WATCHDOG_PERIOD_SECONDS = 0.25

DEFAULT_THROTTLE_BYTES_PER_SECOND = 4096
THROTTLE_CHUNK_BYTES = 1024
# Request bodies larger than this are refused: the host only ever receives small forms and JSON.
MAX_REQUEST_BODY_BYTES = 16 * 1024 * 1024

# Stand-in server list: the four members the client reads, pointing back at this host's own paths.
DEFAULT_SERVER_LIST = {
    "APK_2015": "http://127.0.0.1/down/fish.apk",
    "IPA_2015": "http://127.0.0.1/down/fish.ipa",
    "APK_VERSION_2015": 1,
    "IPA_VERSION_2015": 1,
}

# A trickled body is announced with this size: at a byte every 0.9 s it would take ten days.
TRICKLE_ANNOUNCED_BYTES = 1000000
DEFAULT_TRICKLE_SECONDS = 0.9

# A flood writes this many bytes at a time.
FLOOD_CHUNK_BYTES = 65536

# After its real header lines a header trickle goes on with lines like this one, numbered, so that
# the header block never ends.
TRICKLE_FILLER_HEADER = "X-Trickle-%d: 0\r\n"

FAULT_MODES = ("close", "throttle", "trickle", "trickle-headers", "flood", "burst", "404", "redirect", "unsized")
DEFAULT_BURST_BYTES = 1600
_RANGE_RE = re.compile(r"^bytes=(\d*)-(\d*)$")


def seconds_member(entry, name, default):
    """The member `name` of `entry` as seconds (`default` when it is absent): a finite number not
    below 0, or a ValueError of one line that names the member."""
    return values.seconds(entry.get(name, default), name)


def optional_whole(entry, name):
    """The member `name` of `entry` as a whole number from 0 up, or None when it is absent."""
    return None if entry.get(name) is None else values.whole(entry[name], name)


class Rule:
    """One scripted reply or fault, matched by exact path and optional method."""

    def __init__(self, entry):
        if not isinstance(entry, dict) or not isinstance(entry.get("path"), str):
            raise ValueError("a rule needs a \"path\" text: %r" % (entry,))
        fault = entry.get("fault")
        if fault is not None and fault not in FAULT_MODES:
            raise ValueError("unknown fault mode %r" % (fault,))
        self.path = entry["path"]
        # Checked here, when the rules are read: a method that is no text or a header the reply cannot
        # encode would otherwise fail every request the rule matches.
        self.method = None if entry.get("method") is None else values.text(entry["method"], "method")
        self.remaining = optional_whole(entry, "times")
        self.status = values.whole(entry.get("status", 200), "status", 100, 599)
        self.headers = dict(values.header_fields(entry.get("headers", {}), "headers"))
        self.fault = fault
        self.cut = optional_whole(entry, "cut")
        self.rate = values.whole(entry.get("rate", DEFAULT_THROTTLE_BYTES_PER_SECOND), "rate")
        self.location = values.latin1_text(entry.get("location", "/"), "location")
        self.every = seconds_member(entry, "every", DEFAULT_TRICKLE_SECONDS)
        self.length = entry.get("length")
        self.burst = entry.get("burst", DEFAULT_BURST_BYTES)
        self.body = None
        self.content_type = None
        if "json" in entry:
            self.body = json.dumps(entry["json"]).encode("utf-8")
            self.content_type = "application/json"
        elif "body" in entry:
            self.body = str(entry["body"]).encode("utf-8")
            self.content_type = "text/plain; charset=utf-8"
        if self.rate <= 0:
            raise ValueError("throttle rate must be positive")
        if self.every <= 0:
            raise ValueError("trickle interval must be positive")
        if self.length is not None and (not isinstance(self.length, int) or self.length < 0):
            raise ValueError("flood length must be a whole number of bytes")
        if isinstance(self.burst, bool) or not isinstance(self.burst, int) or self.burst <= 0:
            raise ValueError("burst must be a positive whole number of bytes")

    def matches(self, method, path):
        if self.path != path:
            return False
        if self.method is not None and self.method.upper() != method:
            return False
        return self.remaining is None or self.remaining > 0


class Reply:
    """What a request is answered with before any fault changes how it is sent."""

    def __init__(self, status, body=b"", content_type="application/octet-stream", headers=None):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = dict(headers or {})
        self.ranged = False  # true when the body may be cut to a Range request


def safe_file_path(root, url_path):
    """Maps a URL path to a regular file under root, or None when it would leave root or is odd."""
    if root is None:
        return None
    path = urllib.parse.unquote(url_path)
    if "\0" in path or "\\" in path:
        return None
    parts = [p for p in path.split("/") if p not in ("", ".")]
    if any(p == ".." for p in parts):
        return None
    candidate = os.path.realpath(os.path.join(root, *parts)) if parts else None
    real_root = os.path.realpath(root)
    if candidate is None or os.path.commonpath([candidate, real_root]) != real_root:
        return None
    return candidate if os.path.isfile(candidate) else None


def parse_range(header, size):
    """Returns (start, end) inclusive for a single byte range, "unsatisfiable", or None (ignore)."""
    if not header:
        return None
    match = _RANGE_RE.match(header.strip())
    if not match:
        return None  # several ranges or another unit: answer with the whole body
    first, last = match.group(1), match.group(2)
    if first == "" and last == "":
        return None
    if first == "":
        length = int(last)
        if length == 0:
            return "unsatisfiable"
        return (max(0, size - length), size - 1) if size > 0 else "unsatisfiable"
    start = int(first)
    end = int(last) if last != "" else size - 1
    if last != "" and end < start:
        return None
    if start >= size:
        return "unsatisfiable"
    return (start, min(end, size - 1))


class HostState:
    """Configuration and bookkeeping shared by the request handlers of one host."""

    def __init__(self, root=None, rules=(), server_list=None, log=None):
        self.root = root
        self.rules = [r if isinstance(r, Rule) else Rule(r) for r in rules]
        self.server_list = server_list if server_list is not None else DEFAULT_SERVER_LIST
        self.log_stream = log if log is not None else sys.stderr
        self.lock = threading.Lock()
        self.requests = []  # (method, path) of every request, in order of arrival
        self.seen = []  # the same with the Range header: {"method", "path", "range"}
        self.last_activity = time.monotonic()

    def take_rule(self, method, path):
        with self.lock:
            for rule in self.rules:
                if rule.matches(method, path):
                    if rule.remaining is not None:
                        rule.remaining -= 1
                    return rule
        return None

    def note_request(self, method, path, range_header=None):
        with self.lock:
            self.requests.append((method, path))
            self.seen.append({"method": method, "path": path, "range": range_header})
            self.last_activity = time.monotonic()

    def seen_requests(self):
        with self.lock:
            return [dict(entry) for entry in self.seen]

    def touch(self):
        with self.lock:
            self.last_activity = time.monotonic()

    log_prefix = "http_host"

    def log(self, line):
        with self.lock:
            self.log_stream.write("%s: %s\n" % (self.log_prefix, line))
            self.log_stream.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "world-http/1"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass  # one line per request is written by _log_request instead

    # Every method goes through one path; static files answer GET and HEAD only.
    def do_GET(self):
        self._handle()

    def do_HEAD(self):
        self._handle()

    def do_POST(self):
        self._handle()

    def do_PUT(self):
        self._handle()

    def do_DELETE(self):
        self._handle()

    @property
    def state(self):
        return self.server.state

    def _handle(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        if path == REQUESTS_PATH and self.command == "GET":
            self.state.touch()
            listing = json.dumps(self.state.seen_requests()).encode("utf-8")
            self._send(Reply(200, listing, "application/json"), None)
            return
        self.state.note_request(self.command, path, self.headers.get("Range"))
        body = self._read_body()
        if body is None:
            return
        rule = self.state.take_rule(self.command, path)
        reply = self._content(path, url.query, body, rule)
        if rule is not None and rule.fault == "404":
            reply = Reply(404, b"not found\n", "text/plain; charset=utf-8")
        elif rule is not None and rule.fault == "redirect":
            reply = Reply(302, b"", "text/plain; charset=utf-8", {"Location": rule.location})
        if rule is not None:
            reply.headers.update(rule.headers)
        self._send(reply, rule)

    def _read_body(self):
        length_text = self.headers.get("Content-Length")
        if length_text is None:
            return b""
        try:
            length = int(length_text)
        except ValueError:
            length = -1
        if length < 0 or length > MAX_REQUEST_BODY_BYTES:
            self.close_connection = True
            self._send(Reply(413, b"request body refused\n", "text/plain; charset=utf-8"), None)
            return None
        return self.rfile.read(length)

    def _content(self, path, query, body, rule):
        if rule is not None and rule.body is not None:
            return Reply(rule.status, rule.body, rule.content_type)
        if path == ECHO_PATH:
            echo = {
                "method": self.command,
                "path": path,
                "query": query,
                "headers": [[name, value] for name, value in self.headers.items()],
                "body_hex": body.hex(),
            }
            return Reply(200, json.dumps(echo).encode("utf-8"), "application/json")
        file_path = safe_file_path(self.state.root, path) if self.command in ("GET", "HEAD") else None
        if file_path is not None:
            with open(file_path, "rb") as f:
                reply = Reply(200, f.read())
            reply.ranged = True
            return reply
        if path == SERVER_LIST_PATH and self.command in ("GET", "HEAD"):
            reply = Reply(200, json.dumps(self.state.server_list).encode("utf-8"), "text/plain")
            reply.ranged = True
            return reply
        if rule is not None and rule.fault is not None:
            return Reply(rule.status, b"", "text/plain; charset=utf-8")
        return Reply(404, b"not found\n", "text/plain; charset=utf-8")

    def _send(self, reply, rule):
        status, body = reply.status, reply.body
        headers = {"Content-Type": reply.content_type}
        if reply.ranged:
            headers["Accept-Ranges"] = "bytes"
            wanted = parse_range(self.headers.get("Range"), len(body)) if status == 200 else None
            if wanted == "unsatisfiable":
                status, headers["Content-Range"], body = 416, "bytes */%d" % len(body), b""
            elif wanted is not None:
                start, end = wanted
                status = 206
                headers["Content-Range"] = "bytes %d-%d/%d" % (start, end, len(body))
                body = body[start:end + 1]
        headers.update(reply.headers)
        fault = rule.fault if rule is not None else None
        if fault in ("trickle", "flood"):
            send = self._send_trickle if fault == "trickle" else self._send_flood
            sent = send(status, headers, body, rule)
            self._log_request(status, sent, fault)
            return
        if fault == "trickle-headers":
            sent = self._send_header_trickle(status, headers, rule)
            self._log_request(status, sent, fault)
            return
        if fault == "unsized":
            self.close_connection = True
            headers["Connection"] = "close"
        else:
            headers["Content-Length"] = str(len(body))
        payload = b"" if self.command == "HEAD" else body
        if fault == "close":
            cut = rule.cut if rule.cut is not None else len(payload) // 2
            payload = payload[:max(0, min(int(cut), len(payload)))]
            self.close_connection = True
            headers["Connection"] = "close"

        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        sent = 0
        try:
            if fault == "throttle":
                sent = self._write_throttled(payload, rule.rate)
            elif fault == "burst":
                sent = self._write_bursts(payload, rule.burst, rule.every)
            else:
                self.wfile.write(payload)
                sent = len(payload)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        if fault == "close":
            # Drop the link at once so the client sees a transfer cut short, not a slow one.
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self._log_request(status, sent, fault)

    def _send_trickle(self, status, headers, payload, rule):
        """The status line and headers at once, then one byte (the body's, then blanks) every
        rule.every seconds until the announced size, the client's hang-up or the host's stop.
        Returns the body bytes sent."""
        self.close_connection = True
        self.send_response(status)
        for name, value in headers.items():
            if name.lower() not in ("content-length", "connection"):
                self.send_header(name, value)
        self.send_header("Content-Length", str(TRICKLE_ANNOUNCED_BYTES))
        self.send_header("Connection", "close")
        self.end_headers()
        sent = 0
        try:
            self.wfile.flush()
            while (self.command != "HEAD" and sent < TRICKLE_ANNOUNCED_BYTES
                   and not self.server.stopping.wait(rule.every)):
                self.wfile.write(payload[sent:sent + 1] or b" ")
                self.wfile.flush()
                sent += 1
                self.state.touch()
        except (BrokenPipeError, ConnectionResetError):
            pass
        return sent

    def _send_flood(self, status, headers, payload, rule):
        """The body, then zero bytes, as fast as the client takes them: rule.length bytes in all
        under that Content-Length, or with no length none announced and no end until the client's
        hang-up or the host's stop. Returns the bytes sent."""
        self.close_connection = True
        self.send_response(status)
        for name, value in headers.items():
            if name.lower() not in ("content-length", "connection"):
                self.send_header(name, value)
        if rule.length is not None:
            self.send_header("Content-Length", str(rule.length))
        self.send_header("Connection", "close")
        self.end_headers()
        filler = bytes(FLOOD_CHUNK_BYTES)
        sent = 0
        try:
            while (self.command != "HEAD" and (rule.length is None or sent < rule.length)
                   and not self.server.stopping.is_set()):
                chunk = payload[sent:sent + FLOOD_CHUNK_BYTES] or filler
                if rule.length is not None:
                    chunk = chunk[:rule.length - sent]
                self.wfile.write(chunk)
                sent += len(chunk)
                self.state.touch()
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass
        return sent

    def _send_header_trickle(self, status, headers, rule):
        """The status line and the header lines one byte every rule.every seconds, the first after
        the first interval; then numbered filler lines in the same way, never the blank line that
        ends the block: until TRICKLE_ANNOUNCED_BYTES, the client's hang-up or the host's stop.
        Returns the header bytes sent."""
        self.close_connection = True
        head = "%s %d %s\r\n" % (self.protocol_version, status, self.responses.get(status, ("",))[0])
        head += "".join("%s: %s\r\n" % (name, value) for name, value in headers.items())
        pending = head.encode("latin-1")
        filler = 0
        sent = 0
        try:
            while sent < TRICKLE_ANNOUNCED_BYTES and not self.server.stopping.wait(rule.every):
                if not pending:
                    pending = (TRICKLE_FILLER_HEADER % filler).encode("ascii")
                    filler += 1
                self.wfile.write(pending[:1])
                self.wfile.flush()
                pending = pending[1:]
                sent += 1
                self.state.touch()
        except (BrokenPipeError, ConnectionResetError):
            pass
        return sent

    def _write_bursts(self, payload, burst, every):
        """`burst` bytes of the payload at once, then the next after `every` seconds, until the end,
        the client's hang-up or the host's stop. Returns the bytes sent."""
        sent = 0
        while sent < len(payload):
            chunk = payload[sent:sent + burst]
            self.wfile.write(chunk)
            self.wfile.flush()
            sent += len(chunk)
            self.state.touch()
            if sent < len(payload) and self.server.stopping.wait(every):
                break
        return sent

    def _write_throttled(self, payload, rate):
        sent = 0
        delay = THROTTLE_CHUNK_BYTES / float(rate)
        while sent < len(payload) and not self.server.stopping.is_set():
            chunk = payload[sent:sent + THROTTLE_CHUNK_BYTES]
            self.wfile.write(chunk)
            self.wfile.flush()
            sent += len(chunk)
            self.state.touch()
            if sent < len(payload):
                self.server.stopping.wait(delay * len(chunk) / THROTTLE_CHUNK_BYTES)
        return sent

    def _log_request(self, status, sent, fault):
        parts = [self.command, self.path]
        if self.headers.get("Range"):
            parts.append("range=%s" % self.headers.get("Range"))
        parts.append("-> %d" % status)
        parts.append("(%d bytes)" % sent)
        if fault:
            parts.append("fault=%s" % fault)
        self.state.log(" ".join(parts))


class HttpHost(ThreadingHTTPServer):
    """The host itself: a threading HTTP server on 127.0.0.1 that stops when idle or too old."""

    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port=0, state=None, idle_seconds=DEFAULT_IDLE_SECONDS,
                 max_seconds=DEFAULT_MAX_SECONDS, handler=None):
        # Other loopback services (the payment service) reuse the host with a handler of their own;
        # their state needs the same lock, last_activity and log as HostState.
        self.state = state if state is not None else HostState()
        self.idle_seconds = idle_seconds
        self.max_seconds = max_seconds
        self.stopping = threading.Event()
        super().__init__((BIND_ADDRESS, port), handler or Handler)

    @property
    def port(self):
        return self.server_address[1]

    def serve(self):
        """Serves until stop() or the idle or maximum time runs out."""
        started = time.monotonic()
        watchdog = threading.Thread(target=self._watch, args=(started,), daemon=True)
        watchdog.start()
        try:
            self.serve_forever(poll_interval=WATCHDOG_PERIOD_SECONDS)
        finally:
            self.stopping.set()

    def start_in_thread(self):
        thread = threading.Thread(target=self.serve, daemon=True)
        thread.start()
        return thread

    def stop(self):
        self.stopping.set()
        self.shutdown()
        self.server_close()

    def _watch(self, started):
        while not self.stopping.wait(WATCHDOG_PERIOD_SECONDS):
            now = time.monotonic()
            with self.state.lock:
                idle = now - self.state.last_activity
            if idle > self.idle_seconds or now - started > self.max_seconds:
                self.state.log("stopping after %.0f s (idle %.0f s)" % (now - started, idle))
                self.stopping.set()
                self.shutdown()
                return


def load_json(path):
    return values.json_file(path)


def load_rules(path, rule=None):
    """The rules of a JSON file (a list, or an object with "rules"), each made by `rule` (Rule by default)."""
    rule = rule or Rule
    data = values.json_file(path)
    if isinstance(data, dict):
        data = data.get("rules", [])
    if not isinstance(data, list):
        raise ValueError("%s: expected a list of rules" % path)
    return [rule(item) for item in data]


def main(argv=None):
    parser = values.Parser(prog="http_host", description="The local world's HTTP host (127.0.0.1 only).")
    parser.add_argument("--port", type=values.option(values.port_text), default=0,
                        help="TCP port; 0 picks a free one")
    parser.add_argument("--root", help="folder of static files")
    parser.add_argument("--script", help="JSON file of scripted replies and faults")
    parser.add_argument("--server-list", help="JSON file served at %s" % SERVER_LIST_PATH)
    parser.add_argument("--idle", type=values.option(values.seconds_text), default=DEFAULT_IDLE_SECONDS,
                        help="stop after this many seconds without a request")
    parser.add_argument("--max-time", type=values.option(values.seconds_text), default=DEFAULT_MAX_SECONDS,
                        help="stop after this many seconds in any case")
    parser.add_argument("--log", help="append the request log to this file instead of stderr")
    try:
        args = parser.parse_args(argv)
        rules = values.file_value("--script", args.script, load_rules)
        server_list = values.file_value("--server-list", args.server_list, load_json)
        log = values.file_value("--log", args.log, lambda path: open(path, "a", encoding="utf-8"))
    except ValueError as refused:
        return values.refuse("http_host", refused)
    state = HostState(root=args.root, rules=rules or [], server_list=server_list, log=log)
    return run(lambda: HttpHost(args.port, state, args.idle, args.max_time), "http_host", log)


def run(make_host, name, log):
    """Makes the host (make_host()), announces its port on the first line of standard output, serves
    until stopped, closes the log. A port it cannot listen on is said in one line, status 1."""
    try:
        host = make_host()
    except OSError as error:
        sys.stderr.write("%s: could not listen: %s\n" % (name, error))
        if log is not None:
            log.close()
        return 1
    sys.stdout.write("%s listening on %s:%d\n" % (name, BIND_ADDRESS, host.port))
    sys.stdout.flush()
    try:
        host.serve()
    except KeyboardInterrupt:
        pass
    finally:
        host.server_close()
        if log is not None:
            log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
