// The GL context of the engine on Linux: an SDL2 window with an OpenGL ES 2.0 context where a
// display exists, otherwise SDL's offscreen video driver, which gives the same context headless.
#pragma once

#include <string>

namespace reef {

class GLContext {
public:
    // Colour, depth and stencil bits asked of the default framebuffer.
    static constexpr int kColorChannelBits = 8;
    static constexpr int kDepthBits = 24;
    static constexpr int kStencilBits = 8;

    // Opens a window (or an offscreen surface) of width x height pixels, makes its context current,
    // loads the GL extension entry points and gives the configuration's GPU probe its driver query.
    // Null on failure, which is logged.
    static GLContext* create(const std::string& title, int width, int height);

    ~GLContext();

    void makeCurrent();
    void swapBuffers();
    // Re-reads the drawable's size after the window changed size.
    void refreshSize();

    // Whether windows made afterwards can be resized by the user (off by default).
    static void setWindowResizable(bool resizable);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // True when the context draws to SDL's offscreen driver rather than a visible window.
    bool isHeadless() const { return _headless; }
    // True when the context draws offscreen for want of a display: the environment names no video
    // driver of SDL's (SDL_VIDEODRIVER, which always wins) and no variable names a display (X11 or
    // Wayland), or no display server answers at the one named.
    bool foundNoDisplay() const { return _foundNoDisplay; }

    // Entry point of a GL function by name, or null.
    static void* getProcAddress(const char* name);

private:
    GLContext() = default;
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Headless presenting: submits the frame, waiting first for the oldest frame in flight when
    // there are already as many as kMaxFramesInFlight.
    void throttleOffscreenFrames();

    static constexpr int kMaxFramesInFlight = 3;

    void* _window = nullptr;   // SDL_Window
    void* _context = nullptr;  // SDL_GLContext
    int _width = 0;
    int _height = 0;
    bool _headless = false;
    bool _foundNoDisplay = false;
    void* _framesInFlight[kMaxFramesInFlight] = {};  // GLsync of each headless frame submitted, a ring
    int _nextFrameSlot = 0;
    // The fence entry points, looked up once for a headless context; null where the context has none.
    void* _fenceSync = nullptr;
    void* _clientWaitSync = nullptr;
    void* _deleteSync = nullptr;
};

}  // namespace reef
