#include "platform/linux/GLContext.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include <GLES3/gl3.h>

#include "base/Configuration.h"
#include "base/Log.h"
#include "renderer/GLExtensions.h"

namespace reef {

namespace {

constexpr int kGLESMajorVersion = 2;
constexpr int kGLESMinorVersion = 0;
// How long a headless frame waits at most for the oldest frame in flight to be drawn.
constexpr uint64_t kFrameWaitNanoseconds = 2000000000;

bool s_windowResizable = false;

bool displayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool videoDriverRequested()
{
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested && *requested;
}

// Not part of core GLES 2.0; a driver without the multisample extension answers with an error.
constexpr GLenum kMaxSamplesApple = 0x8D57;

// The GPU probe's questions to the current context's driver.
bool queryGLDriver(GLDriverInfo& info)
{
    info.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    info.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    info.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    info.extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &info.maxTextureUnits);
    glGetIntegerv(kMaxSamplesApple, &info.maxSamplesAllowed);
    // The errors of unsupported queries must not be reported later against unrelated GL calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    return info.version != nullptr;
}

}  // namespace

GLContext* GLContext::create(const std::string& title, int width, int height)
{
    // Without a display (CI, tools) the offscreen driver gives a GLES context on Mesa's software
    // rasteriser; an explicit SDL_VIDEODRIVER from the environment always wins.
    // SDL also goes offscreen on its own when no display server answers at the display named.
    const bool driverRequested = videoDriverRequested();
    if (!driverRequested && !displayAvailable()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("GLContext: SDL video init failed: %s", SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver && SDL_strcmp(driver, "offscreen") == 0;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGLESMajorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGLESMinorVersion);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, kColorChannelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, kColorChannelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, kColorChannelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, kColorChannelBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kStencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (s_windowResizable && !headless) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    if (!window) {
        log("GLContext: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        log("GLContext: cannot create an OpenGL ES %d.%d context: %s", kGLESMajorVersion,
            kGLESMinorVersion, SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }

    auto* result = new GLContext();
    result->_window = window;
    result->_context = context;
    result->_width = width;
    result->_height = height;
    result->_headless = headless;
    result->_foundNoDisplay = headless && !driverRequested;
    result->makeCurrent();
    if (headless) {
        result->_fenceSync = getProcAddress("glFenceSync");
        result->_clientWaitSync = getProcAddress("glClientWaitSync");
        result->_deleteSync = getProcAddress("glDeleteSync");
    }
    GLExtensions::load(&GLContext::getProcAddress);
    Configuration::setGLDriverQuery(queryGLDriver);
    return result;
}

GLContext::~GLContext()
{
    if (auto* deleteSync = reinterpret_cast<void (*)(GLsync)>(_deleteSync)) {
        for (void* frame : _framesInFlight) {
            if (frame != nullptr) {
                deleteSync(static_cast<GLsync>(frame));
            }
        }
    }
    GLExtensions::unload();
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLContext::makeCurrent()
{
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context));
}

void GLContext::refreshSize()
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &width, &height);
    if (width > 0 && height > 0) {
        _width = width;
        _height = height;
    }
}

void GLContext::setWindowResizable(bool resizable) { s_windowResizable = resizable; }

void GLContext::swapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    if (_headless) {
        throttleOffscreenFrames();
    }
}

void GLContext::throttleOffscreenFrames()
{
    // The offscreen surface is a pbuffer, whose swap neither hands the frame to the rasteriser nor
    // waits for it. The software driver would then keep binning frame after frame into pending
    // scenes while its raster threads fall behind, tens of MB of commands resident. Here each frame
    // is submitted and fenced, and a new frame starts only once the oldest of the frames in flight
    // is drawn: a few frames queued at most, as behind a window's swap chain, while the CPU keeps
    // preparing frames as the rasteriser draws.
    auto* fenceSync = reinterpret_cast<GLsync (*)(GLenum, GLbitfield)>(_fenceSync);
    auto* clientWaitSync = reinterpret_cast<GLenum (*)(GLsync, GLbitfield, GLuint64)>(_clientWaitSync);
    auto* deleteSync = reinterpret_cast<void (*)(GLsync)>(_deleteSync);
    if (fenceSync == nullptr || clientWaitSync == nullptr || deleteSync == nullptr) {
        glFinish();  // a context without fences: one frame in flight
        return;
    }
    void*& slot = _framesInFlight[_nextFrameSlot];
    _nextFrameSlot = (_nextFrameSlot + 1) % kMaxFramesInFlight;
    if (slot != nullptr) {
        clientWaitSync(static_cast<GLsync>(slot), GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNanoseconds);
        deleteSync(static_cast<GLsync>(slot));
    }
    slot = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void* GLContext::getProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

}  // namespace reef
