// The GL view of the phone build: wraps the platform view and supplies what the portable GL view
// leaves to the platform (presenting, the soft keyboard, the content scale factor, ending the view).
#pragma once

#include <string>

#include "platform/GLView.h"
#include "renderer/GL.h"

namespace reef {

class GLViewImpl : public GLView {
public:
    // Frame size and design size both become the platform view's pixel size; the result belongs to
    // the autorelease pool. Null when it cannot be allocated.
    static GLViewImpl* createWithEAGLView(EAGLView* eaglView);

    // Turns the context attributes into the colour and depth formats of the platform view.
    static void convertAttrs();
    static const std::string& getPixelFormat();
    static GLenum getDepthFormat();

    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    bool setContentScaleFactor(float contentScaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override;
    EAGLView* getEAGLView() const override { return _eaglview; }

protected:
    GLViewImpl() = default;

    EAGLView* _eaglview = nullptr;  // not owned: the window's
};

}  // namespace reef
