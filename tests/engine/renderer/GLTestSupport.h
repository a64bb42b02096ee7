// Shared support of the renderer tests: one headless GL context for the whole test program, counts
// of the GL calls the engine makes (through the linker's wrapping of those functions), and pixel
// read-back.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "renderer/GL.h"
#include "renderer/RenderHost.h"
#include "renderer/SceneLight.h"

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
    // The bytes of the last glBufferData with data on GL_ARRAY_BUFFER.
    std::vector<uint8_t> lastArrayBufferData;
    // The buffer of vertex attribute 0 (the position) at each glDrawElements.
    std::vector<GLuint> drawVertexBuffers;
};

GLCallCounts& glCalls();
void resetGLCalls();

// What glBufferData and glBufferSubData wrote into a vertex buffer (zeros where glBufferData was
// given no data); kept across resets of the counts.
const std::vector<uint8_t>& vertexBufferContents(GLuint buffer);

// Ensures the shared context is current; false when none could be made.
bool ensureGLContext();

// RGBA of the pixel at (x, y), origin bottom-left.
std::array<uint8_t, 4> readPixel(int x, int y);

// A GL texture of width x height RGBA pixels (row-major, bottom row first), nearest filtering.
GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba);

// The frame owner of the tests: a pixel-exact orthographic projection of the test surface.
class TestRenderHost : public RenderHost {
public:
    TestRenderHost();
    ~TestRenderHost() override;

    const Mat4& getMatrix(int kind) const override { return kind == kProjection ? projection : modelView; }
    void resetMatrixStack() override { ++matrixResets; }
    unsigned int getTotalFrames() const override { return totalFrames; }
    double getAnimationInterval() const override { return interval; }
    Size getWinSize() const override { return Size(kSurfaceWidth, kSurfaceHeight); }
    bool isDefaultCameraVisiting() const override { return defaultCameraVisiting; }
    float getDepthInVisitingCamera(const Mat4& transform) const override { return -transform.m[14]; }
    Renderer* getRenderer() const override { return renderer; }
    const std::vector<SceneLight>& getSceneLights() const override { return lights; }

    Mat4 projection;
    Mat4 modelView;
    unsigned int totalFrames = 0;
    double interval = 1.0 / 60.0;
    bool defaultCameraVisiting = true;
    int matrixResets = 0;
    Renderer* renderer = nullptr;
    std::vector<SceneLight> lights;
};

// A quad covering [x0, x1] x [y0, y1] in pixels with one colour and the whole texture.
V3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1, Color4B color = Color4B::WHITE);

// A 1x1 texture of one colour.
GLuint makeSolidTexture(Color4B color);

}  // namespace test
}  // namespace reef
