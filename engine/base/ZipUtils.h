// Unpacks whole compressed buffers held in memory: gzip/zlib streams and the "RFZ!"/"RFZp" containers.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace reef {

class ZipUtils {
public:
    // First output buffer of an inflate without a better size hint.
    static constexpr ssize_t kDefaultInflateHintBytes = 256 * 1024;
    // Default cap on what one unpack may produce; a bomb-sized stream fails instead of eating memory.
    static constexpr size_t kDefaultMaxOutputBytes = 256u * 1024u * 1024u;
    // Size of the RFZ header in front of the zlib body.
    static constexpr ssize_t kRFZHeaderBytes = 16;

    // True when the buffer is at least 2 bytes long and starts with the gzip magic 0x1F 0x8B.
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    // True when the buffer holds at least a whole RFZ header and starts with "RFZ!" or "RFZp".
    static bool isRFZBuffer(const unsigned char* buffer, ssize_t length);

    // Inflates a zlib or gzip stream (header detected automatically) into a new malloc'ed buffer
    // owned by the caller. Returns the inflated length, or 0 with *out null on any failure.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    // The same with the size of the first output buffer given by the caller.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    // The inner step: returns a zlib status (0 on success) and sets *out and *outLength. On failure
    // *out may hold a partly filled buffer that the caller frees.
    static int inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                     ssize_t* outLength, ssize_t outLengthHint);

    // Unpacks an RFZ container into a new malloc'ed buffer owned by the caller and returns the
    // uncompressed length from its header; -1 (and *out null) on any failure. A "RFZp" buffer is
    // deciphered in place.
    static ssize_t inflateRFZBuffer(unsigned char* buffer, ssize_t bufferLength, unsigned char** out);

    // Cap on the output of one inflate or RFZ unpack (and on zip members read by the file utilities).
    static void setMaxOutputSize(size_t bytes);
    static size_t getMaxOutputSize();
};

}  // namespace reef
