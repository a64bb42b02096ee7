// Holds the OpenGL ES 2 context and the framebuffer the view draws into, and reads the drawable's
// size back after each layout. On Linux the context is the desktop stand-in's, whose window (or
// offscreen surface) provides the default framebuffer and its colour, depth and stencil storage.
#pragma once

#include <memory>
#include <string>

#include "math/Size.h"
#include "renderer/GL.h"

namespace reef {

class GLContext;

class ES2Renderer {
public:
    // Null when no OpenGL ES 2 context could be made. width and height: the surface in pixels.
    static std::unique_ptr<ES2Renderer> create(GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
                                               unsigned int requestedSamples, int width, int height);
    ~ES2Renderer();

    // Reads the drawable's size; true when the bound framebuffer is complete.
    bool resizeFromLayer();
    Size backingSize() const;
    std::string description() const;

    GLContext* context() const { return _context.get(); }
    GLuint defaultFrameBuffer() const { return _defaultFramebuffer; }
    GLuint colorRenderBuffer() const { return _colorRenderbuffer; }
    GLuint msaaFrameBuffer() const { return _msaaFramebuffer; }
    GLuint msaaColorBuffer() const { return _msaaColorbuffer; }
    GLenum depthFormat() const { return _depthFormat; }
    GLenum pixelFormat() const { return _pixelFormat; }
    bool isMultiSampling() const { return _multiSampling; }

private:
    ES2Renderer() = default;
    ES2Renderer(const ES2Renderer&) = delete;
    ES2Renderer& operator=(const ES2Renderer&) = delete;

    int _backingWidth = 0;
    int _backingHeight = 0;
    // Stays 0: the desktop surface is drawn single-sampled.
    [[maybe_unused]] unsigned int _samplesToUse = 0;
    bool _multiSampling = false;
    GLenum _depthFormat = 0;
    GLenum _pixelFormat = 0;
    // The desktop surface is framebuffer 0 with its own storage: no objects of our own are made.
    GLuint _defaultFramebuffer = 0;
    GLuint _colorRenderbuffer = 0;
    [[maybe_unused]] GLuint _depthBuffer = 0;
    GLuint _msaaFramebuffer = 0;
    GLuint _msaaColorbuffer = 0;
    std::unique_ptr<GLContext> _context;
};

// Logs any pending GL error with the operation's name and line.
void checkGLError(const char* operation, int line);

}  // namespace reef
