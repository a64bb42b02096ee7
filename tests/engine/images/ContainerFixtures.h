// Texture containers built byte by byte from their header layouts, with hand-computed blocks.
#pragma once

#include <cstdint>

#include "ImageTestSupport.h"

namespace reef::test {

// PVRTC colour words (the second half of a block): opaque white, red, blue and black.
constexpr uint32_t kPVRTCWhite = 0xFFFFFFFEu;
constexpr uint32_t kPVRTCRed = 0xFC00FC00u;
constexpr uint32_t kPVRTCBlue = 0x801F801Eu;
constexpr uint32_t kPVRTCBlack = 0x80008000u;

// One 8-byte PVRTC block.
Bytes pvrtcBlock(uint32_t modulation, uint32_t colors);
// An ETC1 block in individual mode with codeword 0 and every pixel index 0 (modifier +2):
// 4-bit base colour r, g, b for both halves.
Bytes etc1SolidBlock(uint8_t r4, uint8_t g4, uint8_t b4);
// A DXT1 block of one 5:6:5 colour (every index 0).
Bytes dxt1SolidBlock(uint16_t color565);

// PVR version 2: 52-byte header, then the payload; dataLength is what the header declares.
Bytes makePVRv2(uint32_t width, uint32_t height, uint32_t typeCode, const Bytes& payload, uint32_t dataLength);
// PVR version 3: 52-byte header, metadata, then the payload.
Bytes makePVRv3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t flags, uint32_t mipmaps,
                const Bytes& metadata, const Bytes& payload);
// PKM: 16-byte header, then the blocks.
Bytes makePKM(uint16_t format, uint16_t encodedWidth, uint16_t encodedHeight, uint16_t width, uint16_t height,
              const Bytes& blocks);
// DDS: 128-byte header, then the levels.
Bytes makeDDS(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCC, const Bytes& levels);
// KTX: 64-byte header, key/value data, then each level preceded by its size field.
Bytes makeKTX(uint32_t width, uint32_t height, uint32_t internalFormat, uint32_t levels, const Bytes& keyValue,
              const std::vector<Bytes>& levelData);

// A sample of each container (valid files), for the corruption tests.
std::vector<Bytes> containerSamples();

Bytes concat(std::initializer_list<Bytes> parts);
Bytes repeat(const Bytes& part, size_t times);

}  // namespace reef::test
