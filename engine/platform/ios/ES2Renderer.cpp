/*
 * Makes an OpenGL ES 2 context through GLContext and records the requested formats, then draws
 * into framebuffer 0, whose storage comes with the desktop surface, so no framebuffer or
 * renderbuffer objects are created. resizeFromLayer re-reads the surface size from the context
 * after each layout and reports whether the bound framebuffer is complete. create calls it once,
 * so the backing size is known before the first frame.
 */
#include "platform/ios/ES2Renderer.h"

#include <cstdio>

#include "base/Log.h"
#include "platform/linux/GLContext.h"

namespace reef {

namespace {
// Window title of the desktop surface.
constexpr const char* kSurfaceTitle = "reef2d";
}  // namespace

void checkGLError(const char* operation, int line)
{
    const GLenum error = glGetError();
    // glGetError hands back one recorded error per call, so a single check logs at most one of
    // them.
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %d", static_cast<unsigned>(error), operation, line);
    }
}

std::unique_ptr<ES2Renderer> ES2Renderer::create(GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
                                                 unsigned int requestedSamples, int width, int height)
{
    std::unique_ptr<GLContext> context(GLContext::create(kSurfaceTitle, width, height));
    if (!context) {
        return nullptr;
    }
    std::unique_ptr<ES2Renderer> renderer(new ES2Renderer());
    renderer->_context = std::move(context);
    renderer->_depthFormat = depthFormat;
    renderer->_pixelFormat = pixelFormat;
    // The desktop surface has no multisampled renderbuffers to resolve from: a request for
    // multisampling is drawn single-sampled.
    if (multiSampling && requestedSamples > 0) {
        log("ES2Renderer: multisampling is not available; drawing single-sampled");
    }
    // Binds the surface's own framebuffer, 0, before the first size check reads its completeness.
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->_defaultFramebuffer);
    checkGLError("ES2Renderer::create", __LINE__);
    renderer->resizeFromLayer();
    return renderer;
}

ES2Renderer::~ES2Renderer() = default;

bool ES2Renderer::resizeFromLayer()
{
    _context->refreshSize();
    _backingWidth = _context->getWidth();
    _backingHeight = _context->getHeight();
    checkGLError("ES2Renderer::resizeFromLayer", __LINE__);
    // Checks whichever framebuffer is bound at this moment; create binds 0 before calling here.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

Size ES2Renderer::backingSize() const
{
    return Size(static_cast<float>(_backingWidth), static_cast<float>(_backingHeight));
}

std::string ES2Renderer::description() const
{
    char text[96];
    std::snprintf(text, sizeof(text), "<ES2Renderer = %08X | size = %ix%i>",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), _backingWidth, _backingHeight);
    return text;
}

}  // namespace reef
