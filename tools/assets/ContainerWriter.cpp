/*
 * Builds gzip and RFZ containers with zlib at best compression. Both RFZ forms go through
 * rfzWithSignature, which compresses into the space after a 16-byte header and then fills in the
 * signature, compression, version and length. rfzMasked afterwards XORs words from byte 12 onward
 * with a keystream that is computed once and cached.
 */
#include "ContainerWriter.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace reefassets {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 KB window, gzip wrapper
constexpr int kMemLevel = 8;
constexpr size_t kRFZHeaderBytes = 16;
constexpr size_t kRFZMaskStart = 12;  // the length field is masked too
constexpr uint16_t kRFZCompressionZlib = 0;
constexpr uint16_t kRFZPlainVersion = 2;
constexpr uint16_t kRFZMaskedVersion = 0;
constexpr size_t kKeystreamWords = 1024;
// The first 512 words after byte 12 are all masked, and after that only every 64th word: word
// indexes 512, 576 and 640 are masked, while 513 to 575 are left plain.
constexpr size_t kFullyMaskedWords = 512;
constexpr size_t kSparseMaskStride = 64;
constexpr uint32_t kTeaDelta = 0x9E3779B9u;

void putBE16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void putBE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Corrected Block TEA encryption of 1024 zero words under the all-zero key; rounds = 6 + 52 / n,
// which is 6 for a block this long.
std::array<uint32_t, kKeystreamWords> keystream()
{
    // The block starts as zeros and is encrypted in place, so the stream is the same on every
    // call. With n = 1024, 52 / n is 0, which gives 6 rounds.
    std::array<uint32_t, kKeystreamWords> v{};
    const uint32_t key[4] = {0, 0, 0, 0};
    const size_t n = v.size();
    const unsigned rounds = 6 + 52 / static_cast<unsigned>(n);
    uint32_t sum = 0;
    // z starts as the last word and y wraps from the last word back to word 0, so the block is
    // mixed as a ring.
    uint32_t z = v[n - 1];
    for (unsigned r = 0; r < rounds; ++r) {
        sum += kTeaDelta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            const uint32_t y = v[p + 1 < n ? p + 1 : 0];
            const uint32_t mx =
                (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            v[p] += mx;
            z = v[p];
        }
    }
    return v;
}

}  // namespace

bool ContainerWriter::gzip(const Bytes& data, Bytes& out)
{
    // zlib's avail_in is a uInt, so a larger input cannot be given in one call.
    if (data.size() > UINT_MAX) {
        return false;
    }
    z_stream s{};
    if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // Sized from deflateBound plus spare room, so a single deflate call with Z_FINISH should end
    // the stream. Any other status is treated as a failure.
    out.assign(deflateBound(&s, static_cast<uLong>(data.size())) + 32, 0);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&s, Z_FINISH);
    // Read before deflateEnd; out is then cut to the bytes actually written.
    const size_t written = out.size() - s.avail_out;
    deflateEnd(&s);
    if (status != Z_STREAM_END) {
        out.clear();
        return false;
    }
    out.resize(written);
    return true;
}

bool ContainerWriter::rfz(const Bytes& data, Bytes& out)
{
    return rfzWithSignature(data, '!', kRFZPlainVersion, out);
}

bool ContainerWriter::rfzMasked(const Bytes& data, Bytes& out)
{
    if (!rfzWithSignature(data, 'p', kRFZMaskedVersion, out)) {
        return false;
    }
    maskRFZ(out);
    return true;
}

bool ContainerWriter::rfzWithSignature(const Bytes& data, char last, uint16_t version, Bytes& out)
{
    // The header holds the uncompressed length in 32 bits.
    if (data.size() > UINT32_MAX) {
        return false;
    }
    uLongf bodyLength = compressBound(static_cast<uLong>(data.size()));
    out.assign(kRFZHeaderBytes + bodyLength, 0);
    // Compresses straight into the body. bodyLength goes in as the room available and comes back
    // as the bytes written.
    if (compress2(out.data() + kRFZHeaderBytes, &bodyLength, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(kRFZHeaderBytes + bodyLength);
    out[0] = 'R';
    out[1] = 'F';
    out[2] = 'Z';
    out[3] = static_cast<unsigned char>(last);
    // Bytes 8 to 11 stay zero from the assign above.
    putBE16(&out[4], kRFZCompressionZlib);
    putBE16(&out[6], version);
    putBE32(&out[12], static_cast<uint32_t>(data.size()));
    return true;
}

void ContainerWriter::maskRFZ(Bytes& container)
{
    static const std::array<uint32_t, kKeystreamWords> ks = keystream();
    // Only whole words are masked, so a tail of 1 to 3 bytes stays plain. For example, a 30-byte
    // container has 18 bytes from byte 12, which is 4 words covering bytes 12 to 27.
    const size_t words = (container.size() - kRFZMaskStart) / 4;
    size_t k = 0;
    for (size_t i = 0; i < words; ++i) {
        if (i >= kFullyMaskedWords && (i - kFullyMaskedWords) % kSparseMaskStride != 0) {
            continue;
        }
        unsigned char* p = &container[kRFZMaskStart + i * 4];
        // Words are read and written little-endian, unlike the big-endian header fields.
        const uint32_t w = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        const uint32_t masked = w ^ ks[k];
        p[0] = static_cast<unsigned char>(masked);
        p[1] = static_cast<unsigned char>(masked >> 8);
        p[2] = static_cast<unsigned char>(masked >> 16);
        p[3] = static_cast<unsigned char>(masked >> 24);
        // k advances only on masked words, so the sparse words take keystream words from 512
        // onward, wrapping after 1024.
        k = (k + 1) % kKeystreamWords;
    }
}

}  // namespace reefassets
