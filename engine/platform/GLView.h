// The surface the director draws into: its design resolution, visible area and viewport, and the
// per-frame hooks (poll input, present). Only what the director needs is here; the platform view
// that owns a real window and routes touches builds on it.
#pragma once

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace reef {

class GLView : public Ref {
public:
    ~GLView() override;

    // Stops the view and gives up the reference the director held on it.
    virtual void end();
    virtual bool isOpenGLReady();
    // Presents the frame that was drawn.
    virtual void swapBuffers();
    // Lets the view take in pending input; nothing when the platform delivers input by itself.
    virtual void pollEvents();

    virtual const Size& getFrameSize() const { return _screenSize; }
    virtual void setFrameSize(float width, float height);
    // Stores the design size; a zero width or height changes nothing.
    virtual void setDesignResolutionSize(float width, float height);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    // The viewport in design points (GL orientation); the platform view hands it to GL.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    const Rect& getViewPortInPoints() const { return _viewPortInPoints; }

protected:
    GLView();

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortInPoints;
};

}  // namespace reef
