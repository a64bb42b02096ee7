/*
 * Builds texture files in memory for the image tests. The block helpers return single 8-byte
 * blocks, and concat and repeat join them. Each make function fills a zeroed header of fixed size
 * at fixed offsets and then appends the payload. Fields are little-endian except in PKM, whose
 * fields are big-endian. containerSamples combines these into one valid file per case, with
 * payload sizes that match the declared dimensions and mip counts.
 */
#include "ContainerFixtures.h"

namespace reef::test {

Bytes pvrtcBlock(uint32_t modulation, uint32_t colors)
{
    Bytes b(8);
    putLE32(b, 0, modulation);
    putLE32(b, 4, colors);
    return b;
}

Bytes etc1SolidBlock(uint8_t r4, uint8_t g4, uint8_t b4)
{
    // Each 4-bit value fills both nibbles, giving both halves of the block one base colour. An
    // argument above 15 would spill into the high nibble.
    return Bytes{static_cast<unsigned char>(r4 << 4 | r4), static_cast<unsigned char>(g4 << 4 | g4),
                 static_cast<unsigned char>(b4 << 4 | b4), 0, 0, 0, 0, 0};
}

Bytes dxt1SolidBlock(uint16_t color565)
{
    Bytes b(8, 0);
    // c0 equals c1 and every index is 0, so every pixel is that colour in whichever palette mode
    // c0 <= c1 selects.
    putLE16(b, 0, color565);
    putLE16(b, 2, color565);
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes repeat(const Bytes& part, size_t times)
{
    // A times of 0 gives an empty result.
    Bytes out;
    for (size_t i = 0; i < times; ++i) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Bytes makePVRv2(uint32_t width, uint32_t height, uint32_t typeCode, const Bytes& payload, uint32_t dataLength)
{
    Bytes b(52, 0);
    // The first field holds 52, the header's own length, and height is stored before width.
    // dataLength is written as given rather than taken from payload, so a header can declare a
    // length that differs from the bytes that follow.
    putLE32(b, 0, 52);
    putLE32(b, 4, height);
    putLE32(b, 8, width);
    putLE32(b, 16, typeCode);
    putLE32(b, 20, dataLength);
    putText(b, 44, "PVR!");
    putLE32(b, 48, 1);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes makePVRv3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t flags, uint32_t mipmaps,
                const Bytes& metadata, const Bytes& payload)
{
    Bytes b(52, 0);
    b[0] = 0x50;
    b[1] = 0x56;
    b[2] = 0x52;
    b[3] = 0x03;
    putLE32(b, 4, flags);
    putLE64(b, 8, pixelFormat);
    putLE32(b, 24, height);
    putLE32(b, 28, width);
    // Offsets 32, 36 and 40 are each set to 1. The metadata size at 48 comes from metadata itself,
    // so the payload always starts right after it.
    putLE32(b, 32, 1);
    putLE32(b, 36, 1);
    putLE32(b, 40, 1);
    putLE32(b, 44, mipmaps);
    putLE32(b, 48, static_cast<uint32_t>(metadata.size()));
    b.insert(b.end(), metadata.begin(), metadata.end());
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes makePKM(uint16_t format, uint16_t encodedWidth, uint16_t encodedHeight, uint16_t width, uint16_t height,
              const Bytes& blocks)
{
    Bytes b(16, 0);
    putText(b, 0, "PKM 10");
    putBE16(b, 6, format);
    putBE16(b, 8, encodedWidth);
    putBE16(b, 10, encodedHeight);
    putBE16(b, 12, width);
    putBE16(b, 14, height);
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

Bytes makeDDS(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCC, const Bytes& levels)
{
    Bytes b(128, 0);
    putText(b, 0, "DDS ");
    // 124 is the header length without the 4-byte "DDS " tag.
    putLE32(b, 4, 124);
    putLE32(b, 12, height);
    putLE32(b, 16, width);
    putLE32(b, 28, mipmaps);
    putLE32(b, 76, 32);
    putText(b, 84, fourCC);
    b.insert(b.end(), levels.begin(), levels.end());
    return b;
}

Bytes makeKTX(uint32_t width, uint32_t height, uint32_t internalFormat, uint32_t levels, const Bytes& keyValue,
              const std::vector<Bytes>& levelData)
{
    static const unsigned char kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes b(64, 0);
    for (size_t i = 0; i < sizeof(kIdentifier); ++i) {
        b[i] = kIdentifier[i];
    }
    putLE32(b, 12, 0x04030201);
    putLE32(b, 28, internalFormat);
    putLE32(b, 36, width);
    putLE32(b, 40, height);
    putLE32(b, 52, 1);
    putLE32(b, 56, levels);
    putLE32(b, 60, static_cast<uint32_t>(keyValue.size()));
    b.insert(b.end(), keyValue.begin(), keyValue.end());
    for (const Bytes& level : levelData) {
        Bytes size(4);
        // Each size prefix is taken from the level itself, so a prefix always matches the bytes
        // after it.
        putLE32(size, 0, static_cast<uint32_t>(level.size()));
        b.insert(b.end(), size.begin(), size.end());
        b.insert(b.end(), level.begin(), level.end());
    }
    return b;
}

std::vector<Bytes> containerSamples()
{
    const Bytes pvrtc = concat({pvrtcBlock(0, kPVRTCWhite), pvrtcBlock(0, kPVRTCRed), pvrtcBlock(0, kPVRTCBlue),
                                pvrtcBlock(0, kPVRTCBlack)});
    const Bytes etc = concat({etc1SolidBlock(15, 0, 0), etc1SolidBlock(0, 15, 0), etc1SolidBlock(0, 0, 15),
                              etc1SolidBlock(15, 15, 15)});
    Bytes dxt5(16, 0);
    dxt5[0] = 200;
    dxt5[1] = 60;
    // The alpha endpoints are 200 and 60 and every alpha code is 0. The colour half has c0 0xF800
    // with c1 and all indices 0, so each pixel is c0 with alpha 200.
    putLE16(dxt5, 8, 0xF800);
    // The 8 x 8 PVRTC data is four blocks, 32 bytes, as the v2 header declares. The second v2 file
    // has 16 bytes for 2 x 2 pixels, 4 per pixel. The second v3 file and the first DDS each hold
    // two levels: four blocks, then one for 4 x 4. The PKM declares 8 x 8 encoded for a 7 x 5
    // image.
    return {
        makePVRv2(8, 8, 0x19, pvrtc, 32),
        makePVRv2(2, 2, 0x12, Bytes(16, 0x7F), 16),
        makePVRv3(8, 8, 2, 0, 1, Bytes(8, 0), pvrtc),
        makePVRv3(8, 8, 6, 0, 2, Bytes(), concat({etc, etc1SolidBlock(1, 2, 3)})),
        makePKM(0, 8, 8, 7, 5, etc),
        makeDDS(8, 8, 2, "DXT1", concat({repeat(dxt1SolidBlock(0x07E0), 4), dxt1SolidBlock(0x001F)})),
        makeDDS(4, 4, 1, "DXT5", dxt5),
        makeKTX(4, 4, 0x8C92, 1, Bytes(8, 1), {dxt1SolidBlock(0xFFFF)}),
        makeKTX(4, 4, 0x87EE, 1, Bytes(), {dxt5}),
    };
}

}  // namespace reef::test
