"""RSA signature checks for the world's payment service, on Python integers alone.

Only what the pay endpoint needs: reading an RSA public key (a DER SubjectPublicKeyInfo, as PEM or
as bare base64 text) and checking an RSASSA-PKCS1-v1_5 signature over SHA-1. Written from the
standards (RFC 8017, X.509 key info), independently of the client's signer.
"""

import base64
import binascii
import hashlib

# DER DigestInfo header for SHA-1 (RFC 8017, 9.2 note 1): the 20 digest bytes follow it.
SHA1_DIGEST_INFO = bytes.fromhex("3021300906052b0e03021a05000414")
RSA_ENCRYPTION_OID = bytes.fromhex("2a864886f70d010101")


class KeyError_(ValueError):
    """The key text is not an RSA public key this module can read."""


def _read_tlv(data, pos):
    """Returns (tag, value start, value end) of the DER element at pos."""
    if pos + 2 > len(data):
        raise KeyError_("truncated element")
    tag = data[pos]
    length = data[pos + 1]
    pos += 2
    if length & 0x80:
        count = length & 0x7F
        if count == 0 or count > 4 or pos + count > len(data):
            raise KeyError_("bad length")
        length = int.from_bytes(data[pos:pos + count], "big")
        pos += count
    if pos + length > len(data):
        raise KeyError_("element runs past the data")
    return tag, pos, pos + length


def _children(data, start, end):
    items = []
    pos = start
    while pos < end:
        tag, vstart, vend = _read_tlv(data, pos)
        items.append((tag, vstart, vend))
        pos = vend
    return items


def key_der_from_text(text):
    """The DER bytes of a key given as PEM or as one line of base64."""
    lines = [line.strip() for line in text.strip().splitlines()]
    lines = [line for line in lines if line and not line.startswith("-----")]
    try:
        return base64.b64decode("".join(lines), validate=True)
    except (binascii.Error, ValueError) as error:
        raise KeyError_("key text is not base64: %s" % error)


def parse_public_key(der):
    """(n, e) of a DER SubjectPublicKeyInfo holding an RSA key."""
    tag, start, end = _read_tlv(der, 0)
    if tag != 0x30:
        raise KeyError_("key info is not a sequence")
    parts = _children(der, start, end)
    if len(parts) != 2 or parts[0][0] != 0x30 or parts[1][0] != 0x03:
        raise KeyError_("key info has an unexpected form")
    algorithm = _children(der, parts[0][1], parts[0][2])
    if not algorithm or algorithm[0][0] != 0x06 or der[algorithm[0][1]:algorithm[0][2]] != RSA_ENCRYPTION_OID:
        raise KeyError_("not an RSA key")
    bits_start, bits_end = parts[1][1], parts[1][2]
    if bits_start >= bits_end or der[bits_start] != 0:
        raise KeyError_("key bit string has unused bits")
    inner = der[bits_start + 1:bits_end]
    tag, start, end = _read_tlv(inner, 0)
    numbers = _children(inner, start, end) if tag == 0x30 else []
    if len(numbers) != 2 or any(t != 0x02 for t, _, _ in numbers):
        raise KeyError_("RSA key is not two integers")
    n = int.from_bytes(inner[numbers[0][1]:numbers[0][2]], "big")
    e = int.from_bytes(inner[numbers[1][1]:numbers[1][2]], "big")
    if n <= 0 or e <= 1:
        raise KeyError_("RSA key numbers out of range")
    return n, e


def load_public_key(text):
    return parse_public_key(key_der_from_text(text))


def verify_sha1(public_key, message, signature):
    """True when signature is the PKCS #1 v1.5 SHA-1 signature of message under public_key (n, e)."""
    n, e = public_key
    size = (n.bit_length() + 7) // 8
    if len(signature) != size:
        return False
    s = int.from_bytes(signature, "big")
    if s >= n:
        return False
    encoded = pow(s, e, n).to_bytes(size, "big")
    digest_info = SHA1_DIGEST_INFO + hashlib.sha1(message).digest()
    padding = size - 3 - len(digest_info)
    if padding < 8:
        return False
    expected = b"\x00\x01" + b"\xff" * padding + b"\x00" + digest_info
    return encoded == expected
