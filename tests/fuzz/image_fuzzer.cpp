// Feeds arbitrary bytes to image loading the way hot-updated assets reach it: through
// Image::initWithImageData (format detection, every decoder and texture container), after the
// ".start" unscrambler, and straight into the gzip and RFZ unpackers.
//
// Input layout: byte 0 picks the path (low 2 bits) and which compressed texture formats the GPU
// claims (the next 4 bits), so that both the kept-compressed and the software-decoded paths run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Configuration.h"
#include "base/ZipUtils.h"
#include "platform/AssetScrambler.h"
#include "platform/Image.h"

namespace {

// Keeps one run's memory modest: a compressed bomb stops here instead of at the default cap.
constexpr size_t kMaxUnpackedBytes = 64u * 1024u * 1024u;

enum Path : uint8_t {
    kDecode = 0,
    kUnscrambleThenDecode = 1,
    kInflate = 2,
    kRFZ = 3,
};

void claimGPUFormats(uint8_t bits)
{
    std::string extensions;
    if (bits & 1) {
        extensions += "GL_IMG_texture_compression_pvrtc ";
    }
    if (bits & 2) {
        extensions += "GL_EXT_texture_compression_s3tc ";
    }
    if (bits & 4) {
        extensions += "GL_AMD_compressed_ATC_texture ";
    }
    if (bits & 8) {
        extensions += "GL_IMG_texture_format_BGRA888 ";
    }
    reef::GLDriverInfo info;
    info.extensions = extensions.c_str();
    reef::Configuration::getInstance()->recordGPUInfo(info);
}

void decode(const unsigned char* data, size_t size)
{
    auto* image = new reef::Image();
    if (image->initWithImageData(data, static_cast<ssize_t>(size))) {
        // Touch the first and last byte of every buffer the image claims, so that a length that
        // runs past its allocation shows up; reading every byte of a large image is too slow here.
        volatile unsigned char sink = 0;
        if (image->getDataLen() > 0) {
            sink = sink ^ image->getData()[0] ^ image->getData()[image->getDataLen() - 1];
        }
        for (int m = 0; m < image->getNumberOfMipmaps(); ++m) {
            const reef::MipmapInfo& level = image->getMipmaps()[m];
            if (level.len > 0) {
                sink = sink ^ level.address[0] ^ level.address[level.len - 1];
            }
        }
    }
    image->release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reef::ZipUtils::setMaxOutputSize(kMaxUnpackedBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint8_t selector = data[0];
    claimGPUFormats(static_cast<uint8_t>(selector >> 2));
    // Exact-size copy: a read past the input is a read past this buffer.
    std::vector<unsigned char> bytes(data + 1, data + size);

    switch (selector & 3) {
    case kDecode:
        decode(bytes.data(), bytes.size());
        break;
    case kUnscrambleThenDecode:
        reef::AssetScrambler::unscramble(bytes.data(), bytes.size());
        decode(bytes.data(), bytes.size());
        break;
    case kInflate: {
        unsigned char* out = nullptr;
        reef::ZipUtils::inflateMemory(bytes.data(), static_cast<ssize_t>(bytes.size()), &out);
        free(out);
        break;
    }
    case kRFZ: {
        if (reef::ZipUtils::isRFZBuffer(bytes.data(), static_cast<ssize_t>(bytes.size()))) {
            unsigned char* out = nullptr;
            reef::ZipUtils::inflateRFZBuffer(bytes.data(), static_cast<ssize_t>(bytes.size()), &out);
            free(out);
        }
        break;
    }
    }
    return 0;
}
