// Shared support of the renderer tests: one headless GL context for the whole test program, counts
// of the GL calls the engine makes (through the linker's wrapping of those functions), and pixel
// read-back.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace reef {
namespace test {

constexpr int kSurfaceWidth = 64;
constexpr int kSurfaceHeight = 64;

// Number of calls to each wrapped GL function since the last reset.
struct GLCallCounts {
    int useProgram = 0;
    int blendFunc = 0;
    int enable = 0;
    int disable = 0;
    int activeTexture = 0;
    int bindTexture = 0;
    int enableVertexAttribArray = 0;
    int disableVertexAttribArray = 0;
    int uniform4f = 0;
    int uniformMatrix4fv = 0;
    int drawElements = 0;
    int bufferData = 0;
    int bufferSubData = 0;
    int bindVertexArray = 0;
    std::vector<GLenum> enabledCaps;
    std::vector<GLenum> disabledCaps;
    std::vector<GLuint> enabledAttribs;
    // (index count, byte offset) of every glDrawElements.
    std::vector<std::pair<GLsizei, uintptr_t>> draws;
};

GLCallCounts& glCalls();
void resetGLCalls();

// Ensures the shared context is current; false when none could be made.
bool ensureGLContext();

// RGBA of the pixel at (x, y), origin bottom-left.
std::array<uint8_t, 4> readPixel(int x, int y);

// A GL texture of width x height RGBA pixels (row-major, bottom row first), nearest filtering.
GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace test
}  // namespace reef
