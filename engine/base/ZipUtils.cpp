#include "base/ZipUtils.h"

#define ZLIB_CONST
#include <zlib.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace reef {

namespace {

constexpr unsigned char kGZipMagic0 = 0x1F;
constexpr unsigned char kGZipMagic1 = 0x8B;
// 32 KB window, plus 32: let zlib detect a zlib or a gzip header by itself.
constexpr int kInflateWindowBits = 15 + 32;

// RFZ header layout (big-endian fields).
constexpr size_t kRFZTypeOffset = 4;
constexpr size_t kRFZVersionOffset = 6;
constexpr size_t kRFZLengthOffset = 12;
constexpr unsigned kRFZTypeZlib = 0;
constexpr unsigned kRFZPlainMaxVersion = 2;
constexpr unsigned kRFZMaskedVersion = 0;

// The "RFZp" keystream: 1024 words, of which the first 512 mask every body word and the rest only
// every 64th word, so the cost stays small for large files.
constexpr size_t kKeystreamWords = 1024;
constexpr size_t kFullyMaskedWords = 512;
constexpr size_t kSparseMaskStride = 64;
constexpr uint32_t kXXTEADelta = 0x9E3779B9u;
constexpr unsigned kKeystreamCycles = 6;

std::atomic<size_t> s_maxOutputBytes{ZipUtils::kDefaultMaxOutputBytes};

uint16_t readBE16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t readBE32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint32_t readLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void writeLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

using Keystream = std::array<uint32_t, kKeystreamWords>;

// Corrected Block TEA over one block of zero words: the block after encryption is the keystream.
Keystream computeKeystream(const uint32_t key[4])
{
    Keystream v{};
    const size_t n = v.size();
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y = 0;
    for (unsigned cycle = 0; cycle < kKeystreamCycles; ++cycle) {
        sum += kXXTEADelta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            y = v[(p + 1) % n];
            const uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            v[p] += mx;
            z = v[p];
        }
    }
    return v;
}

// Built on first use; a function-local static is initialised exactly once even when loader threads
// meet their first "RFZp" buffer at the same time. Nothing sets the key, so it stays all zero.
const Keystream& keystream()
{
    static const uint32_t kKey[4] = {0, 0, 0, 0};
    static const Keystream table = computeKeystream(kKey);
    return table;
}

void unmaskRFZ(unsigned char* buffer, ssize_t bufferLength)
{
    const Keystream& ks = keystream();
    unsigned char* words = buffer + kRFZLengthOffset;
    const size_t wordCount = static_cast<size_t>(bufferLength - static_cast<ssize_t>(kRFZLengthOffset)) / 4;
    size_t k = 0;
    for (size_t i = 0; i < wordCount; ++i) {
        if (i >= kFullyMaskedWords && (i - kFullyMaskedWords) % kSparseMaskStride != 0) {
            continue;
        }
        unsigned char* w = words + i * 4;
        writeLE32(w, readLE32(w) ^ ks[k]);
        k = (k + 1) % kKeystreamWords;
    }
}

}  // namespace

void ZipUtils::setMaxOutputSize(size_t bytes)
{
    s_maxOutputBytes.store(bytes);
}

size_t ZipUtils::getMaxOutputSize()
{
    return s_maxOutputBytes.load();
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= 2 && buffer[0] == kGZipMagic0 && buffer[1] == kGZipMagic1;
}

bool ZipUtils::isRFZBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= kRFZHeaderBytes && buffer[0] == 'R' && buffer[1] == 'F' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                    ssize_t* outLength, ssize_t outLengthHint)
{
    *out = nullptr;
    *outLength = 0;
    if (!in || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT32_MAX) {
        return Z_DATA_ERROR;
    }
    const size_t cap = getMaxOutputSize();
    if (cap == 0) {
        return Z_BUF_ERROR;
    }
    size_t bufferSize = outLengthHint > 0 ? static_cast<size_t>(outLengthHint) : 1;
    if (bufferSize > cap) {
        bufferSize = cap;
    }
    *out = static_cast<unsigned char*>(malloc(bufferSize));
    if (!*out) {
        return Z_MEM_ERROR;
    }

    z_stream d{};
    d.next_in = in;
    d.avail_in = static_cast<uInt>(inLength);
    d.next_out = *out;
    d.avail_out = static_cast<uInt>(bufferSize);
    int err = inflateInit2(&d, kInflateWindowBits);
    if (err != Z_OK) {
        return err;
    }

    for (;;) {
        err = inflate(&d, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            *outLength = static_cast<ssize_t>(bufferSize - d.avail_out);
            return inflateEnd(&d);
        }
        if (err == Z_NEED_DICT) {
            err = Z_DATA_ERROR;
        }
        if (err != Z_OK && err != Z_BUF_ERROR) {
            inflateEnd(&d);
            return err;
        }
        if (d.avail_out > 0) {
            // Room is left but the stream did not end: the input stopped short.
            inflateEnd(&d);
            return Z_DATA_ERROR;
        }
        if (bufferSize >= cap) {
            // At the cap the full buffer may still hold everything: the stream's trailer needs no
            // output room, so keep going while zlib makes progress and fail once it cannot.
            if (err == Z_BUF_ERROR) {
                inflateEnd(&d);
                return Z_BUF_ERROR;
            }
            continue;
        }
        size_t newSize = bufferSize * 2;
        if (newSize > cap || newSize < bufferSize) {
            newSize = cap;
        }
        auto* grown = static_cast<unsigned char*>(realloc(*out, newSize));
        if (!grown) {
            inflateEnd(&d);
            return Z_MEM_ERROR;
        }
        *out = grown;
        d.next_out = grown + bufferSize;
        d.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint)
{
    ssize_t outLength = 0;
    const int err = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (err != Z_OK) {
        free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHintBytes);
}

ssize_t ZipUtils::inflateRFZBuffer(unsigned char* buffer, ssize_t bufferLength, unsigned char** out)
{
    *out = nullptr;
    // Callers are meant to test isRFZBuffer first; checking again keeps a short buffer from being
    // read past its end.
    if (!isRFZBuffer(buffer, bufferLength)) {
        return -1;
    }
    const unsigned type = readBE16(buffer + kRFZTypeOffset);
    const unsigned version = readBE16(buffer + kRFZVersionOffset);
    const bool masked = buffer[3] == 'p';
    if (type != kRFZTypeZlib) {
        return -1;
    }
    if (masked ? version != kRFZMaskedVersion : version > kRFZPlainMaxVersion) {
        return -1;
    }
    if (masked) {
        unmaskRFZ(buffer, bufferLength);
    }

    const uint32_t len = readBE32(buffer + kRFZLengthOffset);
    if (len > getMaxOutputSize() || static_cast<uint64_t>(bufferLength) > ULONG_MAX) {
        return -1;
    }
    // At least one byte so that an empty payload still yields a buffer the caller can free.
    auto* data = static_cast<unsigned char*>(malloc(len > 0 ? len : 1));
    if (!data) {
        return -1;
    }
    uLongf destLen = len;
    const int err = uncompress(data, &destLen, buffer + kRFZHeaderBytes,
                               static_cast<uLong>(bufferLength - kRFZHeaderBytes));
    // A body shorter than its header claims would leave the tail of the buffer uninitialised.
    if (err != Z_OK || destLen != len) {
        free(data);
        return -1;
    }
    *out = data;
    return static_cast<ssize_t>(len);
}

}  // namespace reef
