/*
 * Builds the first screen after launch. init centres the background and places the bar with an
 * empty texture rect. It then runs a delay-then-callback action on the layer. After kShowSeconds,
 * onLoadingDone widens the bar's rect to its full size and asks the scene manager for the update
 * scene. A missing picture is only logged, so the timer still runs and start-up goes on.
 */
#include "ui/LoadingScene.h"

#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "director/Director.h"
#include "handle/GameAssetConstants.h"
#include "ui/SceneFactory.h"
#include "ui/SceneManager.h"

namespace {

constexpr const char* kBackgroundFile = "ui/progress_bar_bg.start";
constexpr const char* kBarFile = "ui/progress_bar.start";
constexpr int kBackgroundZOrder = 0;
constexpr int kBarZOrder = 1;

// A missing picture leaves a gap on the screen, not a stopped start-up.
reef::Sprite* pictureOrNull(const char* file)
{
    // The path joins kAssetPrefix with the relative file name, so for example the bar is looked up
    // as the prefix followed by "ui/progress_bar.start".
    const std::string path = std::string(kAssetPrefix) + file;
    reef::Sprite* sprite = reef::Sprite::create(path);
    if (sprite == nullptr) {
        reef::log("CLoadingScene: picture %s is missing", path.c_str());
    }
    return sprite;
}

}  // namespace

reef::Scene* CLoadingScene::scene()
{
    // This one screen names its layer with a lower-case l.
    return SceneFactory::holding<CLoadingScene>("CLoadingScene", "mainlayer");
}

bool CLoadingScene::init()
{
    if (!Layer::init()) {
        return false;
    }
    const reef::Size win = reef::Director::getInstance()->getWinSize();
    _background = pictureOrNull(kBackgroundFile);
    _bar = pictureOrNull(kBarFile);
    if (_background != nullptr) {
        _background->setPosition(reef::Vec2(win.width / 2, win.height / 2));
        addChild(_background, kBackgroundZOrder, "load_bg");
    }
    if (_bar != nullptr) {
        // The zero-sized rect makes the bar draw nothing until onLoadingDone gives it its full
        // width and height.
        _bar->setTextureRect(reef::Rect(0.0f, 0.0f, 0.0f, 0.0f));
        // Anchoring at the lower-left makes the offsets place the bar's corner. In a window 960
        // points wide, x = 480 − 159 = 321, and the full bar spans 321 to 639, centred.
        _bar->setAnchorPoint(reef::Vec2(0.0f, 0.0f));
        _bar->setPosition(reef::Vec2(win.width / 2 + kBarOffsetX, win.height / 2 + kBarOffsetY));
        addChild(_bar, kBarZOrder, "load_bar");
    }
    // The callback is an action of this layer, so it fires once, kShowSeconds after init, on the
    // main thread.
    runAction(reef::Sequence::create(reef::DelayTime::create(kShowSeconds),
                                     reef::CallFunc::create([this]() { onLoadingDone(); }), nullptr));
    return true;
}

void CLoadingScene::onLoadingDone()
{
    if (_bar != nullptr) {
        _bar->setTextureRect(reef::Rect(0.0f, 0.0f, kBarWidth, kBarHeight));
    }
    CSceneManager::getInstance()->gotoUpdateScene();
}
