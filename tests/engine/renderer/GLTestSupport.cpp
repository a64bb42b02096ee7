/*
 * Test support for the renderer tests: it counts and records the GL calls the engine makes, owns
 * one shared offscreen GL context and builds textures, quads and a render host for drawing into
 * it. Each __wrap_ function bumps a counter or records its arguments in the shared GLCallCounts
 * and then forwards to its __real_ counterpart, so GL still does the work. glBindBuffer and the
 * buffer-data wrappers also keep a byte copy of every GL_ARRAY_BUFFER, keyed by the array buffer
 * last bound through the wrapper, which tests read back with vertexBufferContents. ensureGLContext
 * must run before any of the GL helpers, and it also installs a counting hook for the vertex array
 * extension.
 */
#include "GLTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "base/Configuration.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"
#include "renderer/GLStateCache.h"

// Every engine call to these functions goes through the wrappers below (see tests.cmake).
extern "C" {
void __real_glUseProgram(GLuint program);
void __real_glBlendFunc(GLenum sfactor, GLenum dfactor);
void __real_glEnable(GLenum cap);
void __real_glDisable(GLenum cap);
void __real_glActiveTexture(GLenum texture);
void __real_glBindTexture(GLenum target, GLuint texture);
void __real_glEnableVertexAttribArray(GLuint index);
void __real_glDisableVertexAttribArray(GLuint index);
void __real_glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
void __real_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void __real_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void __real_glBindBuffer(GLenum target, GLuint buffer);
}

namespace {

// The vertex buffers' contents, by buffer name, as the wrappers below saw them written.
std::map<GLuint, std::vector<uint8_t>>& vertexBuffers()
{
    static std::map<GLuint, std::vector<uint8_t>> buffers;
    return buffers;
}

// The GL_ARRAY_BUFFER name last bound through the wrapped glBindBuffer; the buffer-data wrappers
// file their copies under it.
GLuint& boundArrayBuffer()
{
    static GLuint buffer = 0;
    return buffer;
}

}  // namespace

extern "C" {
void __wrap_glBindBuffer(GLenum target, GLuint buffer)
{
    if (target == GL_ARRAY_BUFFER) {
        boundArrayBuffer() = buffer;
    }
    __real_glBindBuffer(target, buffer);
}

void __wrap_glUseProgram(GLuint program)
{
    ++reef::test::glCalls().useProgram;
    __real_glUseProgram(program);
}
void __wrap_glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    ++reef::test::glCalls().blendFunc;
    __real_glBlendFunc(sfactor, dfactor);
}
void __wrap_glEnable(GLenum cap)
{
    ++reef::test::glCalls().enable;
    reef::test::glCalls().enabledCaps.push_back(cap);
    __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap)
{
    ++reef::test::glCalls().disable;
    reef::test::glCalls().disabledCaps.push_back(cap);
    __real_glDisable(cap);
}
void __wrap_glActiveTexture(GLenum texture)
{
    ++reef::test::glCalls().activeTexture;
    __real_glActiveTexture(texture);
}
void __wrap_glBindTexture(GLenum target, GLuint texture)
{
    ++reef::test::glCalls().bindTexture;
    __real_glBindTexture(target, texture);
}
void __wrap_glEnableVertexAttribArray(GLuint index)
{
    ++reef::test::glCalls().enableVertexAttribArray;
    reef::test::glCalls().enabledAttribs.push_back(index);
    __real_glEnableVertexAttribArray(index);
}
void __wrap_glDisableVertexAttribArray(GLuint index)
{
    ++reef::test::glCalls().disableVertexAttribArray;
    __real_glDisableVertexAttribArray(index);
}
void __wrap_glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)
{
    ++reef::test::glCalls().uniform4f;
    __real_glUniform4f(location, v0, v1, v2, v3);
}
void __wrap_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    ++reef::test::glCalls().uniformMatrix4fv;
    __real_glUniformMatrix4fv(location, count, transpose, value);
}
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++reef::test::glCalls().drawElements;
    reef::test::glCalls().draws.emplace_back(count, reinterpret_cast<uintptr_t>(indices));
    GLint positions = 0;
    // Records which buffer feeds attribute 0 at the moment of the draw, so a test can find the
    // vertex buffer that was actually drawn from and read its copy.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &positions);
    reef::test::glCalls().drawVertexBuffers.push_back(static_cast<GLuint>(positions));
    __real_glDrawElements(mode, count, type, indices);
}
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    reef::test::GLCallCounts& calls = reef::test::glCalls();
    ++calls.bufferData;
    if (target == GL_ARRAY_BUFFER && size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // operator[] creates an empty copy the first time a buffer is written, so an unseen buffer
        // is simply added.
        std::vector<uint8_t>& contents = vertexBuffers()[boundArrayBuffer()];
        if (bytes != nullptr) {
            // Only uploads that carry data replace lastArrayBufferData; a null upload resizes the
            // copy to zeros and leaves the last recorded bytes as they were.
            calls.lastArrayBufferData.assign(bytes, bytes + size);
            contents.assign(bytes, bytes + size);
        } else {
            contents.assign(static_cast<size_t>(size), 0);
        }
    }
    __real_glBufferData(target, size, data, usage);
}
void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    ++reef::test::glCalls().bufferSubData;
    if (target == GL_ARRAY_BUFFER && data != nullptr && offset >= 0 && size > 0) {
        std::vector<uint8_t>& contents = vertexBuffers()[boundArrayBuffer()];
        // A write reaching past the copied size is not mirrored, but it is still passed on to GL
        // below.
        if (static_cast<size_t>(offset) + static_cast<size_t>(size) <= contents.size()) {
            std::memcpy(contents.data() + offset, data, static_cast<size_t>(size));
        }
    }
    __real_glBufferSubData(target, offset, size, data);
}
}

// Allocations the GL driver keeps for the life of the process are not the engine's leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libEGL\nleak:libGLES\nleak:libglapi\n"
           "leak:libSDL2\nleak:libX11\nleak:libdrm\n";
}

namespace reef {
namespace test {

namespace {

// The extension's own function, kept so the counting hook can forward to it; set once, by
// ensureGLContext.
PFNGLBINDVERTEXARRAYOESPROC s_realBindVertexArray = nullptr;

void GL_APIENTRY countingBindVertexArray(GLuint array)
{
    ++glCalls().bindVertexArray;
    s_realBindVertexArray(array);
}

}  // namespace

GLCallCounts& glCalls()
{
    static GLCallCounts counts;
    return counts;
}

void resetGLCalls()
{
    // Resets only the counts and recorded calls; the vertex buffer copies survive, so contents
    // uploaded before a reset can still be read.
    glCalls() = GLCallCounts();
}

const std::vector<uint8_t>& vertexBufferContents(GLuint buffer)
{
    // Returns an empty vector for a buffer never written, since operator[] inserts one.
    return vertexBuffers()[buffer];
}

bool ensureGLContext()
{
    // Lives for the whole test program and is never closed, so that the driver's libraries stay
    // loaded for the leak report at exit. Tests always draw offscreen so that they never depend on
    // a display, and read back what they drew.
    static GLContext* context = nullptr;
    static bool tried = false;
    // Only one attempt is ever made: if creation fails, every later call returns false without
    // retrying.
    if (!tried) {
        tried = true;
        // Set before the context is created so SDL chooses its offscreen driver; the final 1
        // overwrites any value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        context = GLContext::create("reef renderer tests", kSurfaceWidth, kSurfaceHeight);
        if (context) {
            Configuration::getInstance()->gatherGPUInfo();
        }
        // Checked after gatherGPUInfo, so it sees whatever that call left in the extension
        // pointer; the hook is installed only when a context exists and the extension is present.
        if (context && GLExtensions::bindVertexArrayOES) {
            s_realBindVertexArray = GLExtensions::bindVertexArrayOES;
            GLExtensions::bindVertexArrayOES = countingBindVertexArray;
        }
    }
    if (context) {
        // Made current on every call, not only the first.
        context->makeCurrent();
    }
    return context != nullptr;
}

std::array<uint8_t, 4> readPixel(int x, int y)
{
    std::array<uint8_t, 4> rgba{};
    // Reads from the current framebuffer with the origin at the bottom-left.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Bound through the state cache so it records the binding; a raw glBindTexture would leave it
    // believing the old texture is still bound.
    GL::bindTexture2D(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // rgba must hold width * height * 4 bytes; its first row becomes the texture's bottom row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

TestRenderHost::TestRenderHost()
{
    // Maps 0..64 in x and y onto the surface, so one unit is one pixel; eye z from -1024 to 1024
    // stays within the depth range.
    Mat4::createOrthographicOffCenter(0, kSurfaceWidth, 0, kSurfaceHeight, -1024, 1024, &projection);
    // Registers this object as the global render host; the destructor unregisters it, so the host
    // must outlive any rendering that uses it.
    RenderHost::set(this);
}

TestRenderHost::~TestRenderHost()
{
    RenderHost::set(nullptr);
}

V3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1, Color4B color)
{
    V3F_C4B_T2F_Quad quad;
    // Top vertices take v = 1 and bottom ones v = 0, matching makeTexture's bottom-row-first
    // layout.
    quad.tl = {Vec3(x0, y1, 0), color, Tex2F(0, 1)};
    quad.bl = {Vec3(x0, y0, 0), color, Tex2F(0, 0)};
    quad.tr = {Vec3(x1, y1, 0), color, Tex2F(1, 1)};
    quad.br = {Vec3(x1, y0, 0), color, Tex2F(1, 0)};
    return quad;
}

GLuint makeSolidTexture(Color4B color)
{
    return makeTexture(1, 1, {color.r, color.g, color.b, color.a});
}

}  // namespace test
}  // namespace reef
