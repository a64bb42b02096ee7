#!/usr/bin/python3
"""Writes the file-utility test fixtures into the folder given as the only argument.

Everything here is made with Python's own libraries (plistlib, zipfile, zlib) and a keystream
written from the cipher's published description, independently of the engine's readers."""
import datetime
import os
import plistlib
import struct
import sys
import zipfile
import zlib

M32 = 0xFFFFFFFF
DELTA = 0x9E3779B9


def xxtea_encrypt(words, key, cycles):
    """Corrected Block TEA encryption of a list of 32-bit words, in place."""
    n = len(words)
    total = 0
    z = words[n - 1]
    for _ in range(cycles):
        total = (total + DELTA) & M32
        e = (total >> 2) & 3
        for p in range(n):
            y = words[(p + 1) % n]
            mx = (((z >> 5) ^ ((y << 2) & M32)) + ((y >> 3) ^ ((z << 4) & M32))) & M32
            mx ^= ((total ^ y) + (key[(p & 3) ^ e] ^ z)) & M32
            words[p] = (words[p] + mx) & M32
            z = words[p]
    return words


# Published known answer for two zero words under the zero key (6 + 52 / 2 cycles).
assert xxtea_encrypt([0, 0], [0, 0, 0, 0], 6 + 52 // 2) == [0x053704AB, 0x575D8C80]

KEYSTREAM = xxtea_encrypt([0] * 1024, [0, 0, 0, 0], 6)


def mask_rfzp(buf):
    """XORs the words from offset 12: the first 512 all, then every 64th; the keystream wraps."""
    count = (len(buf) - 12) // 4
    k = 0
    for i in range(count):
        if i >= 512 and (i - 512) % 64 != 0:
            continue
        off = 12 + 4 * i
        (w,) = struct.unpack_from("<I", buf, off)
        struct.pack_into("<I", buf, off, w ^ KEYSTREAM[k])
        k = (k + 1) % 1024


def rfz(signature, version, payload, length=None, ctype=0):
    header = signature + struct.pack(">HHII", ctype, version, 0, len(payload) if length is None else length)
    return bytearray(header + zlib.compress(payload))


def pseudo_random(size, seed):
    out = bytearray(size)
    x = seed
    for i in range(size):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] = (x >> 16) & 0xFF
    return bytes(out)


def write(name, data):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


out = sys.argv[1]

sample = {
    "real": 1.25,
    "int": 42,
    "neg": -7,
    "big": 2**33 + 5,
    "yes": True,
    "no": False,
    "text": "h\u00e9llo \u9c7c",
    "blob": b"\x00\x01",
    "when": datetime.datetime(2020, 1, 2, 3, 4, 5),
    "nested": {"list": [1, "two", [3.5, {"deep": True}], b"dropped"], "empty": {}},
}
write("sample.xml.plist", plistlib.dumps(sample, fmt=plistlib.FMT_XML))
write("sample.bin.plist", plistlib.dumps(sample, fmt=plistlib.FMT_BINARY))
write("array.plist", plistlib.dumps([1, "a", {"k": 2.5}, b"skipped"], fmt=plistlib.FMT_BINARY))
write("data_only.plist", plistlib.dumps({"blob": b"abc"}))
# Dictionary keys holding U+0000: as an ASCII string, as a UTF-16 string, and down in a nested dictionary.
write("nul_key_ascii.plist", plistlib.dumps({"a\0b": 1, "ok": 2}, fmt=plistlib.FMT_BINARY))
write("nul_key_utf16.plist", plistlib.dumps({"\u00e9\0x": 1}, fmt=plistlib.FMT_BINARY))
write("nul_key_nested.plist", plistlib.dumps({"outer": [{"in\0ner": True}]}, fmt=plistlib.FMT_BINARY))
write("lookup_v1.plist", plistlib.dumps({"metadata": {"version": 1}, "filenames": {"alias.png": "real.png"}}))
write("lookup_v2.plist", plistlib.dumps({"metadata": {"version": 2}, "filenames": {"alias.png": "other.png"}}))

members = {
    "a.txt": (b"hello zip", zipfile.ZIP_DEFLATED),
    "dir/b.bin": (bytes(range(256)) * 4, zipfile.ZIP_STORED),
    "big.bin": (b"\0" * (1 << 20), zipfile.ZIP_DEFLATED),
}
with zipfile.ZipFile(os.path.join(out, "pack.zip"), "w") as z:
    for name, (data, method) in members.items():
        z.writestr(zipfile.ZipInfo(name), data, compress_type=method)

# Large enough that the masked body runs past the first 512 words and the keystream wraps.
payload = pseudo_random(160 * 1024, 2015)
write("rfz_payload.bin", payload)
write("plain.rfz", rfz(b"RFZ!", 2, payload))
masked = rfz(b"RFZp", 0, payload)
mask_rfzp(masked)
write("masked.rfz", masked)
write("short_body.rfz", rfz(b"RFZ!", 0, payload[:1000], length=2000))
write("long_body.rfz", rfz(b"RFZ!", 0, payload[:2000], length=1000))
