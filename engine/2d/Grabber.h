// A framebuffer object that redirects rendering into a texture, so that a grid can capture the
// drawing of its node's subtree.
#pragma once

#include "base/Ref.h"
#include "renderer/GL.h"

namespace reef {

class Grabber : public Ref {
public:
    Grabber();
    ~Grabber() override;

    // Attaches the texture as the colour buffer of the grabber's framebuffer; false when GL does
    // not accept the result as a complete framebuffer.
    bool grab(GLuint textureName);
    // Redirects rendering to the texture and clears it to transparent black.
    void beforeRender();
    // Restores the framebuffer and clear colour found by beforeRender.
    void afterRender();

private:
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    GLuint _FBO = 0;
    GLint _oldFBO = 0;
    GLfloat _oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace reef
