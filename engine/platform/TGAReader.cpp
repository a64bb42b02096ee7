/*
 * Parses a TGA image held in memory into a calloc'd TGAImageInfo. loadTGAFromBuffer reads the
 * header, rejects indexed, unknown-type, odd-depth or over-cap images, allocates zeroed pixels,
 * fills them by straight copy or run-length decoding, and reverses row order when the header marks
 * rows top first. Pixels keep the file's depth, red and blue swapped at 24 and 32 bits. Later
 * failures leave the struct returned with a status, so the caller frees it and any imageData;
 * nullptr means a null buffer or failed struct allocation.
 */
#include "platform/TGAReader.h"

#include <cstdlib>
#include <cstring>

#include "platform/Image.h"

namespace reef {

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr size_t kIdLengthOffset = 0;
constexpr size_t kColorMapTypeOffset = 1;
constexpr size_t kTypeOffset = 2;
constexpr size_t kColorMapLengthOffset = 5;
constexpr size_t kColorMapEntryBitsOffset = 7;
constexpr size_t kWidthOffset = 12;
constexpr size_t kHeightOffset = 14;
constexpr size_t kDepthOffset = 16;
constexpr size_t kDescriptorOffset = 17;
constexpr uint8_t kTopToBottomBit = 0x20;
// Packet byte: the high bit marks a run, the low seven bits are the count minus one, so 0x83
// repeats one pixel 4 times and 0x00 is one raw pixel.
constexpr uint8_t kRunPacketBit = 0x80;
constexpr uint8_t kPacketCountMask = 0x7F;

uint16_t readLE16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool isSupportedDepth(uint8_t depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// 24- and 32-bit pixels are stored blue first.
void swapRedBlue(unsigned char* pixel, size_t pixelBytes)
{
    // 8- and 16-bit pixels are left as stored.
    if (pixelBytes >= 3) {
        const unsigned char t = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = t;
    }
}

void loadRLEImageData(const unsigned char* buffer, size_t bufSize, TGAImageInfo* info)
{
    // The caller allows only depths 8 to 32, so a pixel is 1 to 4 bytes and fits runPixel.
    const size_t pixelBytes = info->pixelDepth / 8;
    const size_t total = static_cast<size_t>(info->width) * info->height;
    size_t pos = info->dataOffset;
    size_t packetLeft = 0;
    bool run = false;
    unsigned char runPixel[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < total; ++i) {
        unsigned char* out = info->imageData + i * pixelBytes;
        if (packetLeft == 0) {
            // A stream that ends early just stops here, and the caller still reports TGA_OK.
            if (pos >= bufSize) {
                return;
            }
            const uint8_t packet = buffer[pos++];
            run = (packet & kRunPacketBit) != 0;
            packetLeft = (packet & kPacketCountMask) + 1u;
            if (run) {
                // pos never exceeds bufSize when this runs, so the subtraction cannot wrap.
                if (bufSize - pos < pixelBytes) {
                    return;
                }
                memcpy(runPixel, buffer + pos, pixelBytes);
                // Swapped once here, then copied for every pixel of the run.
                swapRedBlue(runPixel, pixelBytes);
                pos += pixelBytes;
            }
        }
        if (run) {
            memcpy(out, runPixel, pixelBytes);
        } else {
            if (bufSize - pos < pixelBytes) {
                return;
            }
            memcpy(out, buffer + pos, pixelBytes);
            swapRedBlue(out, pixelBytes);
            pos += pixelBytes;
        }
        // Packets may cross row ends; decoding runs over the flat pixel count.
        --packetLeft;
    }
}

}  // namespace

bool loadTGAHeader(const unsigned char* buffer, size_t bufSize, TGAImageInfo* info)
{
    // Fails before reading any field; only status is set.
    if (bufSize < kHeaderBytes) {
        info->status = TGA_ERROR_MEMORY;
        return false;
    }
    info->type = buffer[kTypeOffset];
    info->width = readLE16(buffer + kWidthOffset);
    info->height = readLE16(buffer + kHeightOffset);
    info->pixelDepth = buffer[kDepthOffset];
    info->flipped = (buffer[kDescriptorOffset] & kTopToBottomBit) ? 1 : 0;

    // The image ID and a colour map (present even in true-colour files) sit between the header and
    // the pixels.
    size_t offset = kHeaderBytes + buffer[kIdLengthOffset];
    if (buffer[kColorMapTypeOffset] != 0) {
        const size_t entries = readLE16(buffer + kColorMapLengthOffset);
        const size_t entryBytes = (buffer[kColorMapEntryBitsOffset] + 7u) / 8u;
        // Entry sizes round up to whole bytes. Example: ID length 5 and 256 entries of 24 bits
        // give 18 + 5 + 768 = 791.
        offset += entries * entryBytes;
    }
    // Checked against bufSize later, by loadTGAImageData and the run-length loop.
    info->dataOffset = static_cast<uint32_t>(offset);
    return true;
}

bool loadTGAImageData(const unsigned char* buffer, size_t bufSize, TGAImageInfo* info)
{
    const size_t pixelBytes = info->pixelDepth / 8;
    const size_t total = static_cast<size_t>(info->width) * info->height * pixelBytes;
    // Testing dataOffset first keeps bufSize - dataOffset from wrapping.
    if (info->dataOffset > bufSize || bufSize - info->dataOffset < total) {
        return false;
    }
    memcpy(info->imageData, buffer + info->dataOffset, total);
    if (pixelBytes >= 3) {
        for (size_t i = 0; i < total; i += pixelBytes) {
            swapRedBlue(info->imageData + i, pixelBytes);
        }
    }
    return true;
}

bool flipTGAImage(TGAImageInfo* info)
{
    const size_t rowBytes = static_cast<size_t>(info->width) * (info->pixelDepth / 8);
    // A zero-width row still gets one byte, so null here means allocation failed.
    auto* row = static_cast<unsigned char*>(malloc(rowBytes > 0 ? rowBytes : 1));
    if (!row) {
        return false;
    }
    // Swaps row y with row height - 1 - y; the middle row of an odd height stays put.
    for (size_t y = 0; y < info->height / 2u; ++y) {
        unsigned char* top = info->imageData + y * rowBytes;
        unsigned char* bottom = info->imageData + (info->height - 1u - y) * rowBytes;
        memcpy(row, top, rowBytes);
        memcpy(top, bottom, rowBytes);
        memcpy(bottom, row, rowBytes);
    }
    free(row);
    info->flipped = 0;
    return true;
}

TGAImageInfo* loadTGAFromBuffer(const unsigned char* buffer, ssize_t length)
{
    if (!buffer) {
        return nullptr;
    }
    auto* info = static_cast<TGAImageInfo*>(calloc(1, sizeof(TGAImageInfo)));
    if (!info) {
        return nullptr;
    }
    // Zero or negative length becomes 0, failing the header check with TGA_ERROR_MEMORY.
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    if (!loadTGAHeader(buffer, size, info)) {
        return info;
    }
    if (info->type == kTGATypeIndexed) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != kTGATypeTrueColor && info->type != kTGATypeGray && info->type != kTGATypeTrueColorRLE) {
        info->status = TGA_ERROR_UNSUPPORTED;
        return info;
    }
    // The area cap of every decoder, before the header's size is trusted for an allocation.
    if (!isSupportedDepth(info->pixelDepth) || !Image::isAcceptedSize(info->width, info->height)) {
        info->status = TGA_ERROR_UNSUPPORTED;
        return info;
    }

    const size_t pixelBytes = info->pixelDepth / 8;
    // Zero-filled, so that pixels a short run-length stream never reaches are black, not old heap.
    info->imageData =
        static_cast<unsigned char*>(calloc(static_cast<size_t>(info->width) * info->height, pixelBytes));
    if (!info->imageData) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }

    if (info->type == kTGATypeTrueColorRLE) {
        // No failure return, so run-length input never yields TGA_ERROR_READING_FILE.
        loadRLEImageData(buffer, size, info);
    } else if (!loadTGAImageData(buffer, size, info)) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }

    info->status = TGA_OK;
    // On a failed flip the pixels are loaded but rows stay in file order.
    if (info->flipped && !flipTGAImage(info)) {
        info->status = TGA_ERROR_MEMORY;
    }
    return info;
}

}  // namespace reef
