/*
 * Starts the game: on launch it sets up the director's view and frame rate and the file search
 * paths, then runs the loading scene; it stops the director's animation when the app leaves the
 * foreground and restarts it on return.
 */
#include "AppDelegate.h"

#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "ui/LoadingScene.h"

const std::vector<std::string>& AppDelegate::searchPaths()
{
    static const std::vector<std::string> paths = {
        "assets/tarpo/game",  "assets/tarpo/ui",     "assets/tarpo/partcle",
        "assets/tarpo/scene", "assets/tarpo/effect", "assets/tarpo/music",
    };
    return paths;
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching()
{
    reef::Director* director = reef::Director::getInstance();
    if (reef::GLView* view = director->getOpenGLView()) {
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, reef::ResolutionPolicy::STRETCH);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    // The search paths are set before the loading scene is created, so any file that scene opens
    // is looked up in these folders.
    reef::FileUtils::getInstance()->setSearchPaths(searchPaths());
    director->runWithScene(CLoadingScene::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { reef::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { reef::Director::getInstance()->startAnimation(); }
