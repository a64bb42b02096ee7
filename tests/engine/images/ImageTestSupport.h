// Shared set-up of the image tests: fixtures made by Pillow in a private temporary folder, byte
// helpers, and the GPU answers the configuration gives the image loaders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace reef {
class Image;
}

namespace reef::test {

using Bytes = std::vector<unsigned char>;

// Owns an image made with new (which holds one reference).
struct ImageDeleter {
    void operator()(Image* image) const;
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// The image decoded from the bytes of an image file in memory; null when they do not decode.
ImagePtr decode(const Bytes& bytes);

// A private folder for this test process (removed at exit), ending in "/".
const std::string& imagesTempDir();
// The folder of fixtures made by tests/data/images/make_fixtures.py; empty when it could not run.
const std::string& pillowFixturesDir();
// Every fixture file name made by the script.
std::vector<std::string> pillowFixtureNames();

Bytes readBytes(const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);
// Runs a command line built by the test; true when it exited with 0.
bool runCommand(const std::string& commandLine);

// Makes the configuration report exactly the given GL extension list (NPOT is on after any probe).
void setGPUExtensions(const char* extensions);

// Little-endian and big-endian writers for building container headers.
void putLE16(Bytes& b, size_t at, uint16_t v);
void putLE32(Bytes& b, size_t at, uint32_t v);
void putLE64(Bytes& b, size_t at, uint64_t v);
void putBE16(Bytes& b, size_t at, uint16_t v);
void putText(Bytes& b, size_t at, const char* text);

}  // namespace reef::test
