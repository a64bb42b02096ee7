"""The checks of the local world's settings: every value of a world file and of a world program's
command line is taken or refused with one line that names it, never with a traceback.

Each check takes the value and the name it is known by (a world file's member, e.g.
"silences.logon", or an option, e.g. "--idle") and returns the value it stands for, or raises
Refused. The command-line forms take text; the world file's take JSON values, whose types are checked
as they are (the text "3" is no number of seconds there). option() makes an argparse type of a check,
and Parser refuses a command line in one line with argparse's status 2.
"""

import argparse
import json
import math
import os
import stat
import sys

# argparse's status for a command line it refuses; the world's programs use it for every refusal.
USAGE_STATUS = 2


class Refused(ValueError):
    """A value refused: `what` is wrong with it; the message names the value's member or option."""

    def __init__(self, name, what):
        super().__init__("%s: %s" % (name, what) if name else what)
        self.what = what


def seconds(value, name, positive=False):
    """A JSON number of seconds: finite, not below 0 (above 0 when `positive`)."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise Refused(name, "%r is not a finite number of seconds" % (value,))
    if value < 0 or (positive and value == 0):
        raise Refused(name, "%r is not a number of seconds %s" % (value, "above 0" if positive else "from 0 up"))
    return float(value)


def whole(value, name, minimum=0, maximum=None):
    """A JSON whole number from `minimum` to `maximum` (no bound when None)."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise Refused(name, "%r is not a whole number" % (value,))
    if value < minimum or (maximum is not None and value > maximum):
        bound = "from %d" % minimum + (" to %d" % maximum if maximum is not None else " up")
        raise Refused(name, "%r is not a whole number %s" % (value, bound))
    return value


def number(value, name, minimum=0.0):
    """A JSON number: finite, not below `minimum`."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value) \
            or value < minimum:
        raise Refused(name, "%r is not a finite number from %g up" % (value, minimum))
    return float(value)


def text(value, name):
    """A JSON text."""
    if not isinstance(value, str):
        raise Refused(name, "%r is not a text" % (value,))
    return value


def _parsed(convert, value, name, kind):
    if not isinstance(value, str):
        raise Refused(name, "%r is not a text" % (value,))
    try:
        return convert(value)
    except ValueError:
        raise Refused(name, "%r is not %s" % (value, kind)) from None


# Texts (command lines, the parts of a world file's texts, a JSON object's keys). Leading and
# trailing blanks and a sign are taken, as Python's own int() and float() take them.

def seconds_text(value, name, positive=False):
    return seconds(_parsed(float, value, name, "a finite number of seconds"), name, positive)


def whole_text(value, name, minimum=0, maximum=None):
    return whole(_parsed(int, value, name, "a whole number"), name, minimum, maximum)


def number_text(value, name, minimum=0.0):
    return number(_parsed(float, value, name, "a finite number"), name, minimum)


def port_text(value, name):
    """A TCP port; 0 picks a free one."""
    return whole_text(value, name, 0, 65535)


def latin1_text(value, name):
    """A JSON text that an HTTP header line can carry: every character in Latin-1 (the header's
    encoding), so that a reply is never cut short by a value it cannot send."""
    text(value, name)
    try:
        value.encode("latin-1")
    except UnicodeEncodeError:
        raise Refused(name, "%r is not Latin-1 text" % (value,)) from None
    return value


def header_fields(value, name):
    """A JSON object of header names and values, each a Latin-1 text (see latin1_text)."""
    if not isinstance(value, dict):
        raise Refused(name, "%r is not a JSON object" % (value,))
    for field, content in value.items():
        latin1_text(field, name)
        latin1_text(content, "%s.%s" % (name, field))
    return value


def relative_name(value, name):
    """A plain relative path: no leading "/", no ".." part, a last part that names a file; the form
    of a name inside a folder that cannot lead out of it."""
    parts = text(value, name).split("/")
    if value.startswith("/") or ".." in parts or not parts[-1]:
        raise Refused(name, "%r is no plain relative name" % (value,))
    return value


def parts_text(value, name, form, least, most):
    """The colon-separated parts of a text of the form `form` (e.g. "SUB:SECONDS[:N]"): from `least`
    to `most` of them, none empty."""
    parts = text(value, name).split(":")
    if not least <= len(parts) <= most or not all(part.strip() for part in parts):
        raise Refused(name, "%r is not %s" % (value, form))
    return parts


def writable_path(value, name):
    """A file to be written: its folder must exist."""
    folder = os.path.dirname(os.path.abspath(text(value, name)))
    if not os.path.isdir(folder):
        raise Refused(name, "%s: no folder %s to write it in" % (value, folder))
    return value


def open_regular(path, encoding=None):
    """A regular file opened for reading (text when an encoding is given, else bytes). Anything else
    is a ValueError: a FIFO would wait for a writer without end and a device may never end, so the
    file is opened without waiting and looked at before it is read."""
    descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    try:
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            raise ValueError("not a regular file")
        return os.fdopen(descriptor, "r" if encoding else "rb", encoding=encoding)
    except BaseException:
        os.close(descriptor)
        raise


def json_file(path):
    """The JSON value of a regular file (see open_regular); one nested deeper than the reader can
    follow is a ValueError, not a RecursionError."""
    with open_regular(path, encoding="utf-8") as f:
        try:
            return json.load(f)
        except RecursionError:
            raise ValueError("its JSON is nested too deep to read") from None


def readable_file(path, name):
    """A file to be read: a regular file that opens."""
    try:
        with open_regular(path):
            return path
    except OSError as error:
        raise Refused(name, "%s: %s" % (path, error.strerror)) from None
    except ValueError as error:
        raise Refused(name, "%s: %s" % (path, error)) from None


def file_value(option, path, read):
    """read(path) for the file an option names (None when it names none); a file that cannot be read
    or whose content is refused is a ValueError of one line naming the option and the file."""
    if path is None:
        return None
    try:
        return read(path)
    except (OSError, ValueError, TypeError, IndexError) as refused:
        raise Refused(option, "%s: %s" % (path, getattr(refused, "strerror", None) or refused)) from None


def option(check, *args, **kwargs):
    """An argparse type that runs `check` on an option's text; argparse names the option."""
    def convert(value):
        try:
            return check(value, None, *args, **kwargs)
        except Refused as refused:
            raise argparse.ArgumentTypeError(refused.what) from None
    convert.__name__ = check.__name__
    return convert


class Parser(argparse.ArgumentParser):
    """An argument parser that refuses a command line by raising Refused (one line: the option and
    what is wrong with it) in place of printing its usage; main() then says it (see refuse)."""

    def error(self, message):
        raise Refused(None, "%s (--help lists the options)" % message)


def refuse(program, refused):
    """Says a refusal in one line on standard error; returns the refusal status."""
    sys.stderr.write("%s: %s\n" % (program, refused))
    return USAGE_STATUS
