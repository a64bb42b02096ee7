/*
 * Wraps one framebuffer object, made at construction and deleted at destruction. grab attaches a
 * texture as its colour target and checks that it is complete. beforeRender and afterRender must
 * bracket each capture in that order, since _oldFBO and _oldClearColor carry the previous binding
 * and clear colour from one to the other.
 */
#include "2d/Grabber.h"

#include "base/Log.h"

namespace reef {

Grabber::Grabber() { glGenFramebuffers(1, &_FBO); }

Grabber::~Grabber()
{
    if (_FBO != 0) {
        glDeleteFramebuffers(1, &_FBO);
    }
}

bool Grabber::grab(GLuint textureName)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Rebinds the previous framebuffer, so grab changes no drawing target.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("Grabber: the grid texture cannot be rendered to (framebuffer status 0x%x)", status);
        return false;
    }
    return true;
}

void Grabber::beforeRender()
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::afterRender()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

}  // namespace reef
