#include "support/HeadlessDirector.h"

#include <cstdlib>

#include "2d/Scene.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "platform/GLView.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"

namespace reef {
namespace test {

namespace {

// A view over the offscreen surface: presenting is skipped so that the drawn frame stays in the
// buffer the tests read. The viewport goes to GL through the base view, scaled from design points
// to pixels (a design size other than the surface's, like the game's 1280 x 720, draws whole).
class PixelView : public GLView {
public:
    PixelView()
    {
        setFrameSize(kWindowWidth, kWindowHeight);
        setDesignResolutionSize(kWindowWidth, kWindowHeight, ResolutionPolicy::STRETCH);
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

}  // namespace

Director* headlessDirector()
{
    static GLContext* context = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        context = GLContext::create("reef drawing tests", kWindowWidth, kWindowHeight);
    }
    if (context == nullptr) {
        return nullptr;
    }
    context->makeCurrent();
    Director* director = Director::getInstance();
    // Also after a test ended the director: the next one gets a fresh director on the same surface.
    if (director->getOpenGLView() == nullptr) {
        auto* view = new PixelView();
        director->setOpenGLView(view);
        view->release();
    }
    if (director->getProjection() != Director::Projection::_2D) {
        director->setProjection(Director::Projection::_2D);
    }
    return director;
}

void drawFrame(Scene* scene)
{
    Director* director = Director::getInstance();
    if (director->getRunningScene() != scene) {
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(scene);
        } else {
            director->replaceScene(scene);
        }
    }
    drawFrame();
}

void drawFrame() { static_cast<DisplayLinkDirector*>(Director::getInstance())->mainLoop(); }

Color4B pixel(int x, int y)
{
    uint8_t rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

}  // namespace test
}  // namespace reef
