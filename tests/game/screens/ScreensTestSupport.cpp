#include "ScreensTestSupport.h"

#include "2d/ActionManager.h"
#include "2d/EventDispatcher.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "support/PictureFolder.h"

namespace screens_test {

using namespace reef;

Color4B spinnerColour(int frame)
{
    return Color4B(static_cast<uint8_t>(frame * 20), static_cast<uint8_t>(255 - frame * 20), 60, 255);
}

Color4B digitColour(int digit)
{
    return Color4B(static_cast<uint8_t>(digit * 25 + 5), static_cast<uint8_t>(200 - digit * 20), 100, 255);
}

const std::string& resourceRoot()
{
    static const std::string root =
        test::makePictureFolder(std::string(REEF_TEST_DATA_DIR) + "/screens/make_pictures.py", "reef-screens");
    // Every time: a director that ended takes the file utilities and their search paths with it.
    test::addSearchPath(root);
    return root;
}

GameDesignSize::GameDesignSize()
{
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                                      ResolutionPolicy::STRETCH);
}

GameDesignSize::~GameDesignSize()
{
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setDesignResolutionSize(static_cast<float>(test::kWindowWidth), static_cast<float>(test::kWindowHeight),
                                      ResolutionPolicy::STRETCH);
    }
}

void sendTouch(EventTouch::EventCode code, float x, float y)
{
    static Touch* touch = new Touch();
    const Size design = Director::getInstance()->getOpenGLView()->getDesignResolutionSize();
    // Touches travel in design points with the origin top left.
    touch->setTouchInfo(0, x, design.height - y);
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void stepActions(float dt) { Director::getInstance()->getActionManager()->update(dt); }

}  // namespace screens_test

// Fontconfig keeps its font lists and caches for the life of the process (they are freed only by a
// library shutdown that nothing calls while Pango may still use them); they are not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
