// Writes the compressed containers the engine reads: gzip streams and the "RFZ!" / "RFZp" files.
#pragma once

#include <cstdint>
#include <vector>

namespace reefassets {

class ContainerWriter {
public:
    using Bytes = std::vector<unsigned char>;

    // A gzip stream of the data; false when zlib fails.
    static bool gzip(const Bytes& data, Bytes& out);
    // "RFZ!": the 16-byte header (compression 0, version 2, big-endian uncompressed length) and a
    // zlib stream of the data.
    static bool rfz(const Bytes& data, Bytes& out);
    // "RFZp": the same with version 0, masked from byte 12 on with the keystream of the unset key,
    // so that a reader that knows no key can unpack it.
    static bool rfzMasked(const Bytes& data, Bytes& out);

private:
    static bool rfzWithSignature(const Bytes& data, char last, uint16_t version, Bytes& out);
    // XORs the masked words in place; the same call masks and unmasks.
    static void maskRFZ(Bytes& container);
};

}  // namespace reefassets
