/*
 * Shared set-up for the image tests: a per-process temporary folder made once with mkdtemp and
 * removed by an atexit hook, fixtures written into it by a Python script on first request,
 * byte-level file and header writers, and a way to set the GPU extension list the configuration
 * reports. imagesTempDir and pillowFixturesDir cache their results in function-local statics, so
 * the folder is made and the script is run at most once per process. pillowFixturesDir calls
 * imagesTempDir itself, so the folder always exists before the script writes into it.
 */
#include "ImageTestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Configuration.h"
#include "platform/Image.h"

namespace reef::test {

namespace {

// File names the fixture script is expected to write. pillowFixtureNames returns them in this
// order, and callers read each one from pillowFixturesDir.
const char* const kFixtureNames[] = {
    "rgba.png",     "rgb.png",      "palette.png",   "palette_trns.png", "gray1.png",      "gray_alpha.png",
    "gray16.png",   "gray.jpg",     "color.jpg",     "rgba.tif",         "rgba.webp",      "rgb24.tga",
    "rgb24_top.tga", "rgba32.tga",  "gray8.tga",     "rgb24_rle.tga",    "rgb24_id.tga",
};

void removeTempDir()
{
    std::error_code ignored;
    // Runs at process exit. The error_code overload keeps a failed removal from throwing during
    // shutdown.
    std::filesystem::remove_all(imagesTempDir(), ignored);
}

}  // namespace

// Drops the one reference a new Image holds instead of deleting it, so ImagePtr ends the image
// through its own reference count.
void ImageDeleter::operator()(Image* image) const { image->release(); }

ImagePtr decode(const Bytes& bytes)
{
    ImagePtr image(new Image());
    // On failure, the unique_ptr goes out of scope and releases the half-built image, so the
    // caller sees only null.
    if (!image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()))) {
        return nullptr;
    }
    return image;
}

const std::string& imagesTempDir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "reef-images-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated
        // copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        // An empty string means the folder could not be made. Otherwise the trailing slash lets
        // callers append file names directly.
        std::string result = made ? std::string(made) + "/" : std::string();
        return result;
    }();
    // Registered only once, because a static's initialiser runs on the first call alone.
    static const bool cleanupRegistered = [] { return atexit(removeTempDir) == 0; }();
    (void)cleanupRegistered;
    return dir;
}

const std::string& pillowFixturesDir()
{
    static const std::string dir = [] {
        const std::string out = imagesTempDir() + "pillow/";
        const std::string script = std::string(REEF_TEST_DATA_DIR) + "/images/make_fixtures.py";
        // The output folder is passed as the script's argument. A non-zero exit caches an empty
        // string, which the tests check before reading any fixture.
        return runCommand("/usr/bin/python3 '" + script + "' '" + out + "'") ? out : std::string();
    }();
    return dir;
}

std::vector<std::string> pillowFixtureNames()
{
    return std::vector<std::string>(std::begin(kFixtureNames), std::end(kFixtureNames));
}

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads to end of stream. A file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    // Creates any missing parent folders first, so tests can write into fresh subfolders of
    // imagesTempDir.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool runCommand(const std::string& commandLine)
{
    const int status = std::system(commandLine.c_str());
    // std::system returns -1 when no child could be started. Otherwise the wait status is decoded,
    // so only a normal exit with code 0 counts, and a command ended by a signal fails.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void setGPUExtensions(const char* extensions)
{
    GLDriverInfo info;
    info.vendor = "test";
    info.renderer = "test";
    info.version = "OpenGL ES 2.0";
    info.extensions = extensions;
    info.maxTextureSize = 4096;
    // The image loaders consult this configuration for compressed-format support, so the
    // extensions recorded here decide whether compressed data is kept or decoded.
    Configuration::getInstance()->recordGPUInfo(info);
}

void putLE16(Bytes& b, size_t at, uint16_t v)
{
    // Low byte first: putLE16(b, 12, 0x1234) sets b[12] = 0x34 and b[13] = 0x12. b must already
    // hold at + 2 bytes.
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void putLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        // Byte i takes bits 8*i to 8*i+7, so 0x11223344 is stored as 44 33 22 11.
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

void putLE64(Bytes& b, size_t at, uint64_t v)
{
    // The low 32 bits go first and the high 32 bits after, so the whole value stays little-endian.
    putLE32(b, at, static_cast<uint32_t>(v));
    putLE32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

void putBE16(Bytes& b, size_t at, uint16_t v)
{
    // High byte first: 0x1234 is stored as 12 34.
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

void putText(Bytes& b, size_t at, const char* text)
{
    // Copies the characters without the terminating NUL, overlaying bytes already in the buffer. b
    // must hold at + strlen(text) bytes.
    memcpy(b.data() + at, text, strlen(text));
}

}  // namespace reef::test
