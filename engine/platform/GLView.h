// The engine's picture of the drawable surface: frame size in pixels, design resolution and the
// policy that maps one onto the other, the GL viewport and scissor boxes derived from them, and the
// entry point of touches, which it numbers in 15 slots and converts to design coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace reef {

class EAGLView;

// How design points map onto the surface.
enum class ResolutionPolicy : int32_t {
    // X and Y scale independently; the design area fills the surface.
    STRETCH = 0,
    // One scale, the larger: the design area covers the surface and overflows one axis.
    CROP = 1,
    // One scale, the smaller: the whole design area shows, with equal bands on one axis.
    LETTERBOX = 2,
    // The height fits; the design width follows the surface's aspect.
    MATCH_HEIGHT = 3,
    // The width fits; the design height follows the surface's aspect.
    MATCH_WIDTH = 4,
    // The value before a design resolution is set; acts like STRETCH.
    UNSET = 5,
};

// Bit counts of the surface the application asks for.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

class GLView : public Ref {
public:
    // The most fingers that can be down at once: one per touch slot.
    static constexpr int kMaxTouches = 15;

    ~GLView() override;

    // The surface the application asks for; 8-bit RGBA with depth 24 and stencil 8 unless changed
    // before the view is made.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Stops the view and gives up the reference the director held on it.
    virtual void end();
    virtual bool isOpenGLReady();
    // Presents the frame that was drawn.
    virtual void swapBuffers();
    // Opens or closes the soft keyboard.
    virtual void setIMEKeyboardState(bool open);
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    // Lets the view take in pending input; nothing when the platform delivers input by itself.
    virtual void pollEvents();

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Sets both the frame size and the design size; recomputes nothing.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float /*zoomFactor*/) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The platform view behind this GL view, or null.
    virtual EAGLView* getEAGLView() const { return nullptr; }

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Stores the design size and policy and recomputes scales and viewport; a zero width or height
    // changes nothing at all.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // Design points (GL orientation) to the GL viewport and scissor boxes in pixels.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The current GL scissor box, in design points.
    virtual Rect getScissorRect();

    virtual void setViewName(const std::string& viewName) { _viewName = viewName; }
    const std::string& getViewName() const { return _viewName; }

    // Raw touches from the platform: identities and positions in surface pixels, origin top left.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

protected:
    GLView();

    void updateDesignResolutionSize();
    // The shared path of ended and cancelled touches; eventCode is ENDED (2) or CANCELLED (3).
    void handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[],
                                    const float ys[]);
    // A raw surface position in design points, view orientation.
    Vec2 toDesignPoint(float x, float y) const;

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;
};

}  // namespace reef
