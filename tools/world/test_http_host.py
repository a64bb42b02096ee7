"""Tests of the local world's HTTP host: files, ranges, HEAD, the server list, scripts and faults."""

import http.client
import io
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import http_host  # noqa: E402

# Bounds the tests' waits so that a broken host fails a test instead of hanging it.
CLIENT_TIMEOUT_SECONDS = 10

FILE_BYTES = bytes(range(256)) * 40  # 10240 bytes, every value present


class HostTestCase(unittest.TestCase):
    rules = []

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        os.makedirs(os.path.join(self.folder.name, "files"))
        with open(os.path.join(self.folder.name, "files", "data.bin"), "wb") as f:
            f.write(FILE_BYTES)
        with open(os.path.join(self.folder.name, "..secret"), "wb") as f:
            f.write(b"not for the client")
        self.log = io.StringIO()
        self.state = http_host.HostState(root=self.folder.name, rules=self.rules, log=self.log)
        self.host = http_host.HttpHost(0, self.state, idle_seconds=30, max_seconds=60)
        self.thread = self.host.start_in_thread()

    def tearDown(self):
        self.host.stop()
        self.thread.join(CLIENT_TIMEOUT_SECONDS)
        self.folder.cleanup()

    def log_lines(self, count):
        """The log's lines once it holds count of them: each is written just after its reply."""
        deadline = time.monotonic() + CLIENT_TIMEOUT_SECONDS
        while len(self.log.getvalue().splitlines()) < count and time.monotonic() < deadline:
            time.sleep(0.01)
        return self.log.getvalue().splitlines()

    def request(self, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.host.port, timeout=CLIENT_TIMEOUT_SECONDS)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            response = conn.getresponse()
            data = response.read()
            return response.status, dict(response.getheaders()), data
        finally:
            conn.close()


class StaticFilesTest(HostTestCase):
    def test_whole_file_and_head(self):
        status, headers, data = self.request("GET", "/files/data.bin")
        self.assertEqual((status, data), (200, FILE_BYTES))
        self.assertEqual(headers["Accept-Ranges"], "bytes")

        status, headers, data = self.request("HEAD", "/files/data.bin")
        self.assertEqual((status, data), (200, b""))
        self.assertEqual(headers["Content-Length"], str(len(FILE_BYTES)))

    def test_byte_ranges(self):
        size = len(FILE_BYTES)
        cases = [
            # Range header, expected status, expected slice (start, end inclusive) or None
            ("bytes=0-9", 206, (0, 9)),
            ("bytes=10000-", 206, (10000, size - 1)),
            ("bytes=-16", 206, (size - 16, size - 1)),
            ("bytes=10200-99999", 206, (10200, size - 1)),
            ("bytes=%d-" % size, 416, None),
            ("bytes=5-1", 200, (0, size - 1)),  # malformed: the whole file
            ("bytes=0-1,4-5", 200, (0, size - 1)),  # several ranges are not offered
        ]
        for header, want_status, want in cases:
            with self.subTest(range=header):
                status, headers, data = self.request("GET", "/files/data.bin", headers={"Range": header})
                self.assertEqual(status, want_status)
                if want is None:
                    self.assertEqual(data, b"")
                    self.assertEqual(headers["Content-Range"], "bytes */%d" % size)
                    continue
                start, end = want
                self.assertEqual(data, FILE_BYTES[start:end + 1])
                if status == 206:
                    self.assertEqual(headers["Content-Range"], "bytes %d-%d/%d" % (start, end, size))

    def test_head_with_range_sends_no_body(self):
        status, headers, data = self.request("HEAD", "/files/data.bin", headers={"Range": "bytes=0-99"})
        self.assertEqual((status, data), (206, b""))
        self.assertEqual(headers["Content-Length"], "100")

    def test_paths_outside_the_root_are_not_served(self):
        for path in ["/../etc/passwd", "/files/../../etc/passwd", "/%2e%2e/etc/passwd",
                     "/files%5cdata.bin", "/files/", "/missing.bin"]:
            with self.subTest(path=path):
                status, _, _ = self.request("GET", path)
                self.assertEqual(status, 404)
        # A name that merely starts with two dots is an ordinary file.
        self.assertEqual(self.request("GET", "/..secret")[0], 200)

    def test_static_files_answer_get_and_head_only(self):
        self.assertEqual(self.request("POST", "/files/data.bin", body=b"x")[0], 404)

    def test_every_request_is_logged_without_its_body(self):
        self.request("POST", "/echo", body=b"secret-body")
        self.request("GET", "/files/data.bin", headers={"Range": "bytes=0-3"})
        lines = self.log_lines(2)
        self.assertEqual(len(lines), 2)
        self.assertIn("POST /echo -> 200", lines[0])
        self.assertIn("GET /files/data.bin range=bytes=0-3 -> 206 (4 bytes)", lines[1])
        self.assertNotIn("secret-body", self.log.getvalue())
        self.assertEqual(self.state.requests, [("POST", "/echo"), ("GET", "/files/data.bin")])

    def test_requests_seen_are_listed_with_their_ranges(self):
        self.request("HEAD", "/files/data.bin", headers={"Range": "bytes=0-"})
        self.request("GET", "/files/data.bin", headers={"Range": "bytes=100-"})
        self.request("GET", "/missing")
        status, _, body = self.request("GET", "/_world/requests")
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body), [
            {"method": "HEAD", "path": "/files/data.bin", "range": "bytes=0-"},
            {"method": "GET", "path": "/files/data.bin", "range": "bytes=100-"},
            {"method": "GET", "path": "/missing", "range": None},
        ])


class RoutesTest(HostTestCase):
    def test_server_list_route(self):
        status, _, data = self.request("GET", http_host.SERVER_LIST_PATH)
        self.assertEqual(status, 200)
        listing = json.loads(data)
        for key in ("APK_2015", "IPA_2015", "APK_VERSION_2015", "IPA_VERSION_2015"):
            self.assertIn(key, listing)

    def test_server_list_file_in_the_root_wins(self):
        os.makedirs(os.path.join(self.folder.name, "down"))
        with open(os.path.join(self.folder.name, "down", "plov.txt"), "wb") as f:
            f.write(b"{\"IPA_VERSION_2015\": 7}")
        self.assertEqual(self.request("GET", http_host.SERVER_LIST_PATH)[2], b"{\"IPA_VERSION_2015\": 7}")

    def test_echo_reports_method_headers_and_body(self):
        body = b"a\x00b"
        for method in ("POST", "PUT", "DELETE", "GET"):
            with self.subTest(method=method):
                status, _, data = self.request(method, "/echo?x=1", body=body, headers={"X-Probe": "v"})
                self.assertEqual(status, 200)
                echo = json.loads(data)
                self.assertEqual((echo["method"], echo["path"], echo["query"]), (method, "/echo", "x=1"))
                self.assertIn(["X-Probe", "v"], echo["headers"])
                self.assertEqual(bytes.fromhex(echo["body_hex"]), body)


class ScriptedRepliesTest(HostTestCase):
    rules = [
        http_host.Rule({"path": "/pay/create", "method": "POST", "json": {"result": 1, "order": "A1"},
                        "headers": {"X-Order": "A1"}}),
        http_host.Rule({"path": "/pay/once", "times": 1, "status": 201, "body": "first"}),
    ]

    def test_json_reply_by_path_and_method(self):
        status, headers, data = self.request("POST", "/pay/create", body=b"{}")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "application/json")
        self.assertEqual(headers["X-Order"], "A1")
        self.assertEqual(json.loads(data), {"result": 1, "order": "A1"})
        # Another method does not match the rule.
        self.assertEqual(self.request("GET", "/pay/create")[0], 404)

    def test_rule_with_times_runs_out(self):
        self.assertEqual(self.request("GET", "/pay/once")[0::2], (201, b"first"))
        self.assertEqual(self.request("GET", "/pay/once")[0], 404)

    def test_bad_rules_are_refused(self):
        for entry in [{"json": {}}, {"path": "/x", "fault": "explode"}, {"path": "/x", "rate": 0}]:
            with self.subTest(entry=entry):
                with self.assertRaises(ValueError):
                    http_host.Rule(entry)

    def test_seconds_that_are_no_finite_number_are_refused_in_one_line_naming_the_member(self):
        # NaN would trickle at once and infinity never; a text is no number at all.
        for value in [float("nan"), float("inf"), -float("inf"), -1, "0.5", None, True]:
            with self.subTest(value=value):
                with self.assertRaises(ValueError) as refused:
                    http_host.Rule({"path": "/x", "fault": "trickle", "every": value})
                self.assertIn("every", str(refused.exception))
                self.assertNotIn("\n", str(refused.exception))
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            f.write('[{"path": "/x", "fault": "trickle", "every": NaN}]')
        self.addCleanup(os.unlink, f.name)
        run = subprocess.run([sys.executable, http_host.__file__, "--script", f.name], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=30)
        self.assertEqual(run.returncode, 2)  # argparse's status for a refused value
        self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
        self.assertIn("every: nan is not a finite number of seconds", run.stderr)

    def test_script_file_forms(self):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump({"rules": [{"path": "/a", "body": "x"}]}, f)
        try:
            rules = http_host.load_rules(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual([r.path for r in rules], ["/a"])


class FaultModesTest(HostTestCase):
    rules = [
        http_host.Rule({"path": "/files/data.bin", "fault": "close", "times": 1}),
        http_host.Rule({"path": "/cut", "fault": "close", "cut": 3, "body": "0123456789"}),
        http_host.Rule({"path": "/slow", "fault": "throttle", "rate": 8192, "body": "z" * 2048}),
        http_host.Rule({"path": "/gone", "fault": "404"}),
        http_host.Rule({"path": "/moved", "fault": "redirect", "location": "/files/data.bin"}),
    ]

    def raw_exchange(self, path, range_header=None):
        """Sends one GET and reads until the host closes; returns the header block and the body."""
        with socket.create_connection(("127.0.0.1", self.host.port), CLIENT_TIMEOUT_SECONDS) as sock:
            extra = "Range: %s\r\n" % range_header if range_header else ""
            sock.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n%s\r\n" % (path, extra)).encode())
            received = b""
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                received += chunk
        head, _, body = received.partition(b"\r\n\r\n")
        return head.decode("latin-1"), body

    def test_close_in_the_middle_then_whole_on_retry(self):
        head, body = self.raw_exchange("/files/data.bin")
        self.assertIn("Content-Length: %d" % len(FILE_BYTES), head)
        self.assertEqual(body, FILE_BYTES[:len(FILE_BYTES) // 2])
        # The rule ran out; the resume of the rest is served whole.
        status, _, data = self.request("GET", "/files/data.bin", headers={"Range": "bytes=5120-"})
        self.assertEqual((status, data), (206, FILE_BYTES[5120:]))

    def test_close_after_a_given_count(self):
        head, body = self.raw_exchange("/cut")
        self.assertIn("Content-Length: 10", head)
        self.assertEqual(body, b"012")
        with self.assertRaises(http.client.IncompleteRead):
            self.request("GET", "/cut")

    def test_throttle_delivers_everything(self):
        status, _, data = self.request("GET", "/slow")
        self.assertEqual((status, data), (200, b"z" * 2048))
        self.assertIn("fault=throttle", self.log_lines(1)[0])

    def test_burst_sends_the_body_in_bursts_with_gaps_between_them(self):
        # 10240 bytes in bursts of 4000: three bursts, two gaps of 0.3 s.
        self.state.rules.insert(0, http_host.Rule({"path": "/bursts", "fault": "burst", "burst": 4000, "every": 0.3,
                                                   "body": "b" * 10240}))
        conn = http.client.HTTPConnection("127.0.0.1", self.host.port, timeout=CLIENT_TIMEOUT_SECONDS)
        try:
            conn.request("GET", "/bursts")
            response = conn.getresponse()
            started = time.monotonic()
            arrivals = []
            while len(arrivals) < 10240:
                chunk = response.read1(65536)
                self.assertTrue(chunk)
                arrivals += [time.monotonic() - started] * len(chunk)
        finally:
            conn.close()
        self.assertLess(arrivals[3999], 0.2)
        self.assertGreaterEqual(arrivals[4000], 0.25)
        self.assertLess(arrivals[7999], 0.5)
        self.assertGreaterEqual(arrivals[8000], 0.55)
        self.assertIn("fault=burst", self.log_lines(1)[0])
        for entry in [{"burst": 0}, {"burst": 1.5}, {"burst": True}]:
            with self.subTest(entry=entry):
                with self.assertRaises(ValueError):
                    http_host.Rule(dict(entry, path="/x", fault="burst"))

    def test_trickle_sends_the_status_then_a_byte_now_and_then_until_the_client_goes(self):
        self.state.rules.append(http_host.Rule({"path": "/down/plov.txt", "fault": "trickle", "every": 0.1}))
        with socket.create_connection(("127.0.0.1", self.host.port), CLIENT_TIMEOUT_SECONDS) as sock:
            sock.sendall(b"GET /down/plov.txt HTTP/1.1\r\nHost: x\r\n\r\n")
            received = b""
            started = time.monotonic()
            while b"\r\n\r\n" not in received:
                received += sock.recv(65536)
            head, _, body = received.partition(b"\r\n\r\n")
            self.assertTrue(head.startswith(b"HTTP/1.1 200 "), head)
            self.assertIn(b"Content-Length: %d" % http_host.TRICKLE_ANNOUNCED_BYTES, head)
            while len(body) < 3:
                body += sock.recv(65536)
            # The server list's own bytes, one at a time, a tenth of a second apart.
            self.assertEqual(body, json.dumps(http_host.DEFAULT_SERVER_LIST).encode()[:3])
            self.assertGreaterEqual(time.monotonic() - started, 0.25)
        # The hang-up ends the reply; it is logged with what was sent.
        line = self.log_lines(1)[0]
        self.assertIn("GET /down/plov.txt -> 200", line)
        self.assertIn("fault=trickle", line)
        with self.assertRaises(ValueError):
            http_host.Rule({"path": "/x", "fault": "trickle", "every": 0})

    def test_trickle_headers_sends_the_status_line_and_headers_a_byte_at_a_time_without_end(self):
        every = 0.01
        # The server list: the class's own rules leave its path alone.
        size = len(json.dumps(http_host.DEFAULT_SERVER_LIST).encode())
        self.state.rules.append(http_host.Rule({"path": "/down/plov.txt", "method": "HEAD",
                                                "fault": "trickle-headers", "every": every,
                                                "headers": {"X-Rule": "yes"}}))
        with socket.create_connection(("127.0.0.1", self.host.port), CLIENT_TIMEOUT_SECONDS) as sock:
            sock.sendall(b"HEAD /down/plov.txt HTTP/1.1\r\nHost: x\r\nRange: bytes=0-\r\n\r\n")
            received = b""
            started = time.monotonic()
            while b"X-Trickle-1: 0\r\n" not in received:
                chunk = sock.recv(65536)
                self.assertTrue(chunk, received)
                received += chunk
            elapsed = time.monotonic() - started
        # The reply the server list would have had, filler lines after it, and no end to the block.
        text = received.decode("latin-1")
        self.assertTrue(text.startswith("HTTP/1.1 206 Partial Content\r\n"), text)
        self.assertIn("\r\nContent-Range: bytes 0-%d/%d\r\n" % (size - 1, size), text)
        self.assertIn("\r\nX-Rule: yes\r\nX-Trickle-0: 0\r\nX-Trickle-1: 0\r\n", text)
        self.assertNotIn("\r\n\r\n", text)
        # One byte per interval, the status line's first one included.
        self.assertGreaterEqual(elapsed, every * (len(received) - 2))
        line = self.log_lines(1)[0]
        self.assertIn("HEAD /down/plov.txt range=bytes=0- -> 206", line)
        self.assertIn("fault=trickle-headers", line)
        with self.assertRaises(ValueError):
            http_host.Rule({"path": "/x", "fault": "trickle-headers", "every": 0})

    def test_unsized_reply_ends_with_the_connection(self):
        self.state.rules.append(http_host.Rule({"path": "/files/data.bin", "fault": "unsized"}))
        status, headers, data = self.request("GET", "/files/data.bin")
        self.assertEqual(status, 200)
        self.assertNotIn("Content-Length", headers)
        self.assertEqual(data, FILE_BYTES)

    def test_flood_sends_the_body_then_filler_up_to_its_length_or_without_end(self):
        self.state.rules.append(http_host.Rule({"path": "/files/data.bin", "fault": "flood", "length": 10250}))
        status, headers, data = self.request("GET", "/files/data.bin")
        self.assertEqual((status, headers["Content-Length"]), (200, "10250"))
        self.assertEqual(data, FILE_BYTES + bytes(10))
        # Without a length: no size announced, and bytes for as long as the client reads.
        self.state.rules.append(http_host.Rule({"path": "/endless", "fault": "flood"}))
        with socket.create_connection(("127.0.0.1", self.host.port), CLIENT_TIMEOUT_SECONDS) as sock:
            sock.sendall(b"GET /endless HTTP/1.1\r\nHost: x\r\n\r\n")
            received = b""
            while len(received) < 4 * http_host.FLOOD_CHUNK_BYTES:
                received += sock.recv(65536)
            head = received.partition(b"\r\n\r\n")[0]
            self.assertTrue(head.startswith(b"HTTP/1.1 200 "), head)
            self.assertNotIn(b"Content-Length", head)
        self.assertIn("fault=flood", self.log_lines(2)[1])
        with self.assertRaises(ValueError):
            http_host.Rule({"path": "/x", "fault": "flood", "length": -1})

    def test_not_found_and_redirect(self):
        status, _, data = self.request("GET", "/gone")
        self.assertEqual((status, data), (404, b"not found\n"))
        status, headers, data = self.request("GET", "/moved")
        self.assertEqual((status, data), (302, b""))
        self.assertEqual(headers["Location"], "/files/data.bin")


class LifetimeTest(unittest.TestCase):
    def test_binds_loopback_only_and_stops_when_idle(self):
        host = http_host.HttpHost(0, http_host.HostState(log=io.StringIO()), idle_seconds=0.3, max_seconds=30)
        self.assertEqual(host.server_address[0], "127.0.0.1")
        thread = host.start_in_thread()
        thread.join(CLIENT_TIMEOUT_SECONDS)
        self.assertFalse(thread.is_alive())
        self.assertTrue(host.stopping.is_set())
        host.server_close()

    def test_stops_at_the_maximum_time_even_when_busy(self):
        host = http_host.HttpHost(0, http_host.HostState(log=io.StringIO()), idle_seconds=30, max_seconds=0.5)
        thread = host.start_in_thread()
        deadline = time.monotonic() + CLIENT_TIMEOUT_SECONDS
        while thread.is_alive() and time.monotonic() < deadline:
            host.state.touch()
            thread.join(0.05)
        self.assertFalse(thread.is_alive())
        host.server_close()


if __name__ == "__main__":
    unittest.main()
