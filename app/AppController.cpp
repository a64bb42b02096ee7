#include "AppController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "2d/EventDispatcher.h"
#include "RootViewController.h"
#include "2d/Label.h"
#include "2d/LabelAtlas.h"
#include "2d/ProtectedNode.h"
#include "2d/TextFieldTTF.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "director/Director.h"
#include "extension/Downloader.h"
#include "game/GameClock.h"
#include "network/HttpClient.h"
#include "platform/Application.h"
#include "platform/PngWriter.h"
#include "platform/ios/DirectorCaller.h"
#include "platform/ios/EAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/linux/DisplayInfo.h"
#include "platform/linux/FramePacer.h"
#include "platform/linux/GLContext.h"
#include "platform/linux/InputTranslator.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/RunLoop.h"
#include "renderer/GL.h"
#include "ui/AlipayBridge.h"
#include "ui/StandInPaySdk.h"
#include "ui/StartupFailure.h"

namespace {

constexpr float kDesignWidth = 1280.0f;
constexpr float kDesignHeight = 720.0f;
// The window takes at most this share of the screen's usable width and height, leaving room for
// its frame; it is never made larger than the design size.
constexpr float kScreenShare = 0.9f;
// The app's own pacer ticks at the game's frame rate: every second display refresh.
constexpr int kTickRefreshes = 2;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kMicrosecondsPerMillisecond = 1000;
// The fixed time step: one frame at 30 frames per second.
constexpr int64_t kFixedStepMicroseconds = kMicrosecondsPerSecond / 30;

// The display variables as set, for a message that no display answered there.
std::string displayVariables()
{
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            named += (named.empty() ? "no display server answers at " : " or ") + std::string(name) + "=" + value;
        }
    }
    return named.empty() ? "DISPLAY and WAYLAND_DISPLAY are not set" : named;
}

}  // namespace

AppController::AppController(const AppOptions& options) : _options(options) {}

void AppController::applyHttpTimeout()
{
    const char* text = std::getenv(kHttpTimeoutVariable);
    if (text == nullptr || *text == '\0') {
        return;
    }
    int seconds = 0;
    if (!AppOptions::parseHttpTimeout(text, seconds)) {
        reef::log("AppController: ignoring %s, not a whole number of seconds from 1 to %u", kHttpTimeoutVariable,
                  AppOptions::kMaxHttpTimeoutSeconds);
        return;
    }
    if (reef::network::HttpClient* http = reef::network::HttpClient::getInstance()) {
        http->setTimeoutForRead(seconds);
    }
    reef::extension::Downloader::setDefaultFileTimeout(seconds);
}

reef::Size AppController::windowSize() const
{
    // The design size, scaled down with its aspect kept when the screen is smaller.
    float scale = 1.0f;
    int screenWidth = 0;
    int screenHeight = 0;
    if (!_options.headless && reef::DisplayInfo::usableScreenSize(screenWidth, screenHeight)) {
        scale = std::min({1.0f, screenWidth * kScreenShare / kDesignWidth, screenHeight * kScreenShare / kDesignHeight});
    }
    if (_options.headless) {
        scale = _options.headlessScale;
    }
    return reef::Size(std::floor(kDesignWidth * scale), std::floor(kDesignHeight * scale));
}

AppController::~AppController() { shutdown(); }

bool AppController::didFinishLaunching()
{
    // A script that cannot be used stops the run before anything is made.
    if (!_options.scriptPath.empty()) {
        _script = std::make_unique<ScriptPlayer>();
        std::string error;
        if (!_script->load(_options.scriptPath, error)) {
            reef::log("AppController: %s", error.c_str());
            _runFailed = true;
            return false;
        }
        _script->setWorldLog(_options.worldLogPath);
    }
    if (_options.lockstepPort != 0) {
        _lockstep = std::make_unique<Lockstep>();
        std::string error;
        if (!_lockstep->connect(_options.lockstepPort, error)) {
            reef::log("AppController: %s", error.c_str());
            _runFailed = true;
            return false;
        }
        // Frames come as fast as they are made: the world waits for them, not the wall clock.
        reef::RunLoop::main().setVirtualTime(true);
    }
    if (_options.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    reef::GLContext::setWindowResizable(true);
    reef::Application* application = reef::Application::getInstance();
    application->initGLContextAttrs();
    reef::GLViewImpl::convertAttrs();

    std::unique_ptr<reef::EAGLView> view =
        reef::EAGLView::viewWithFrame(reef::Rect(reef::Vec2::ZERO, windowSize()),
                                      reef::GLViewImpl::getPixelFormat(), reef::GLViewImpl::getDepthFormat(),
                                      false, false, 0);
    if (!view) {
        reef::log("AppController: no OpenGL ES 2.0 view could be made");
        return false;
    }
    // A window run with no display would quietly draw offscreen and never be seen.
    if (!_options.headless && view->context() && view->context()->foundNoDisplay()) {
        reef::log("AppController: no display to open a window on (%s); run with --headless to draw offscreen",
                  displayVariables().c_str());
        return false;
    }
    // The game takes one touch at a time.
    view->setMultipleTouchEnabled(false);
    _viewController = std::make_unique<RootViewController>();
    _viewController->setView(std::move(view));

    reef::Director* director = reef::Director::getInstance();
    reef::GLViewImpl* glView = reef::GLViewImpl::createWithEAGLView(_viewController->view());
    if (glView == nullptr) {
        reef::log("AppController: the engine's GL view could not be made");
        return false;
    }
    director->setOpenGLView(glView);
    // Replies of the HTTP client reach the game through the director's scheduler.
    reef::network::HttpClient::getInstance()->setScheduler(director->getScheduler());
    applyHttpTimeout();
    // The stand-in payment SDK finishes as the wallet app does: by reopening this app with its
    // return URL, so the result takes the same open-URL path as a URL from the desktop.
    _standInPaySdk = dynamic_cast<StandInPaySdk*>(IPaySdk::defaultService());
    if (_standInPaySdk != nullptr) {
        _standInPaySdk->setOpenUrlHandler([this](const std::string& url) { openURL(url); });
    }
    if (_options.fixedStep) {
        auto now = std::make_shared<reef::Director::TimeOfDay>();
        director->setClock([now](reef::Director::TimeOfDay* out) {
            int64_t micro = now->microseconds + kFixedStepMicroseconds;
            now->seconds += micro / kMicrosecondsPerSecond;
            now->microseconds = static_cast<int32_t>(micro % kMicrosecondsPerSecond);
            *out = *now;
            return true;
        });
        // The game's own clock (shot pacing, formation and group timelines, idle time) follows the
        // same steps, so a scripted run sees the same game however fast the machine draws.
        GameClock::setSource([now]() {
            return now->seconds * kMillisecondsPerSecond + now->microseconds / kMicrosecondsPerMillisecond;
        });
    }
    _afterDraw = director->getEventDispatcher()->addCustomEventListener(reef::Director::EVENT_AFTER_DRAW,
                                                                        [this](reef::EventCustom*) { onFrameDrawn(); });
    _afterDraw->retain();

    reef::InputTranslator::setLifecycleObserver([this](bool background) { setBackground(background); });
    // The socket of this settings folder: a client of another folder listens at its own.
    const std::string socket = reef::UrlHandoff::socketPath(reef::LinuxPaths::configDirectory());
    if (!socket.empty()) {
        _handoff.listen(socket);
    }

    _engineRunning = true;
    application->run();
    _pacer = std::make_unique<reef::FramePacer>([this]() { onTick(); });
    _pacer->setFrameInterval(kTickRefreshes);
    _pacer->addToRunLoop(reef::RunLoop::main());
    // The first frame is drawn in step too (a failure ends the run at the first tick).
    if (_lockstep && !_lockstep->sync(_framesDrawn + 1)) {
        _runFailed = true;
        _lockstepFailed = true;
    }
    return true;
}

bool AppController::openURL(const std::string& url)
{
    // Only a payment return of the app's scheme, while a payment is awaited, changes anything.
    const bool taken = applyPayReturnUrl(url);
    reef::log("open URL (%zu characters): %s", url.size(), taken ? "payment result taken" : "not taken");
    return false;
}

void AppController::applicationDidEnterBackground()
{
    if (reef::Application* application = reef::Application::getInstance()) {
        application->applicationDidEnterBackground();
    }
}

void AppController::applicationWillEnterForeground()
{
    if (reef::Application* application = reef::Application::getInstance()) {
        application->applicationWillEnterForeground();
    }
}

void AppController::setBackground(bool background)
{
    if (background == _background || !_engineRunning) {
        return;
    }
    _background = background;
    if (background) {
        applicationDidEnterBackground();
    } else {
        applicationWillEnterForeground();
    }
}

bool AppController::engineEnded() const
{
    // Ending the director ends its view, which destroys the display link.
    return reef::DirectorCaller::sharedDirectorCaller()->displayLink() == nullptr;
}

void AppController::onTick()
{
    if (_engineRunning && engineEnded()) {
        _engineRunning = false;
        reef::RunLoop::main().stop();
        return;
    }
    if (_lockstepFailed) {
        reef::RunLoop::main().stop();
        return;
    }
    for (const std::string& url : _handoff.poll()) {
        openURL(url);
    }
    // The world has handled what the last frame sent (and logged it) before the script's waits look.
    if (_lockstep && !_lockstep->sync(_framesDrawn + 1)) {
        _runFailed = true;
        reef::RunLoop::main().stop();
        return;
    }
    if (_script) {
        switch (_script->tick(*this)) {
        case ScriptPlayer::State::FAILED:
            _runFailed = true;
            reef::RunLoop::main().stop();
            break;
        case ScriptPlayer::State::QUIT:
            reef::RunLoop::main().stop();
            break;
        case ScriptPlayer::State::RUNNING:
        case ScriptPlayer::State::DONE:
            break;
        }
    }
    // After the script's input (which may start a connect or a request), before the next frame.
    if (_lockstep && !_lockstep->sync(_framesDrawn + 1)) {
        _runFailed = true;
        reef::RunLoop::main().stop();
    }
}

void AppController::onFrameDrawn()
{
    ++_framesDrawn;
    // Each new screen is logged with its first frame: scripts and the launch benchmark watch for it.
    reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
    if (scene != nullptr && scene != _lastDrawnScene) {
        _lastDrawnScene = scene;
        reef::log("scene %s shown at frame %u", scene->getName().c_str(), _framesDrawn);
    }
    if (!_options.screenshotPath.empty() && _framesDrawn == _options.screenshotFrame) {
        captureFrame(_options.screenshotPath);
    }
    for (const std::string& path : _pendingScreenshots) {
        captureFrame(path);
    }
    _pendingScreenshots.clear();
    if (_options.frames != 0 && _framesDrawn >= _options.frames) {
        reef::RunLoop::main().stop();
    }
}

void AppController::captureFrame(const std::string& path)
{
    // Read before the frame is presented: the back buffer holds it until then.
    reef::EAGLView* view = _viewController ? _viewController->view() : nullptr;
    if (view == nullptr) {
        return;
    }
    const int width = view->getWidth();
    const int height = view->getHeight();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (reef::PngWriter::write(path, width, height, pixels)) {
        reef::log("screenshot of frame %u written to %s", _framesDrawn, path.c_str());
    } else {
        reef::log("AppController: cannot write the screenshot %s", path.c_str());
        _runFailed = true;
    }
}

void AppController::requestScreenshot(const std::string& path) { _pendingScreenshots.push_back(path); }

void AppController::touch(TouchPhase phase, float designX, float designY)
{
    reef::EAGLView* view = _viewController ? _viewController->view() : nullptr;
    if (view == nullptr) {
        return;
    }
    // Design points have their origin bottom left; the view's points top left.
    const reef::Size size = view->bounds().size;
    const float x = designX * size.width / kDesignWidth;
    const float y = (kDesignHeight - designY) * size.height / kDesignHeight;
    switch (phase) {
    case TouchPhase::DOWN:
        reef::InputTranslator::postMouseButton(x, y, true);
        break;
    case TouchPhase::MOVE:
        reef::InputTranslator::postMouseMotion(x, y);
        break;
    case TouchPhase::UP:
        reef::InputTranslator::postMouseButton(x, y, false);
        break;
    }
}

void AppController::typeText(const std::string& text) { reef::InputTranslator::postText(text); }

void AppController::pressKey(const std::string& name)
{
    using Key = reef::InputTranslator::Key;
    const Key key = name == "escape" ? Key::ESCAPE : (name == "return" ? Key::RETURN : Key::BACKSPACE);
    reef::InputTranslator::postKey(key, true);
    reef::InputTranslator::postKey(key, false);
}

std::string AppController::runningSceneName()
{
    if (!_engineRunning) {
        return std::string();
    }
    reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
    return scene != nullptr ? scene->getName() : std::string();
}

namespace {

void collectShownTexts(reef::Node* node, std::vector<std::string>& out)
{
    // An input field's string is what was typed, not what it draws: a password stays out.
    if (node == nullptr || !node->isVisible() || dynamic_cast<reef::TextFieldTTF*>(node) != nullptr) {
        return;
    }
    if (auto* label = dynamic_cast<reef::Label*>(node)) {
        if (!label->getString().empty()) {
            out.push_back(label->getString());
        }
    } else if (auto* atlas = dynamic_cast<reef::LabelAtlas*>(node)) {
        if (!atlas->getString().empty()) {
            out.push_back(atlas->getString());
        }
    }
    if (auto* holder = dynamic_cast<reef::ProtectedNode*>(node)) {
        for (reef::Node* child : holder->getProtectedChildren()) {
            collectShownTexts(child, out);
        }
    }
    for (reef::Node* child : node->getChildren()) {
        collectShownTexts(child, out);
    }
}

}  // namespace

std::vector<std::string> AppController::shownTexts()
{
    std::vector<std::string> texts;
    if (_engineRunning) {
        collectShownTexts(reef::Director::getInstance()->getRunningScene(), texts);
    }
    return texts;
}

int AppController::runMainLoop()
{
    if (_engineRunning) {
        reef::RunLoop::main().run();
    }
    shutdown();
    if (_runFailed) {
        return kRunFailedStatus;
    }
    return StartupFailure::exitStatus();
}

void AppController::shutdown()
{
    reef::InputTranslator::setLifecycleObserver(nullptr);
    _handoff.close();
    if (_pacer) {
        _pacer->invalidate();
        _pacer.reset();
    }
    _lockstep.reset();
    // The threads that post into the scheduler stop first; then the engine may go.
    reef::network::HttpClient::destroyInstance();
    if (_standInPaySdk != nullptr) {
        // The stand-in outlives this controller: it must not call back into it (its results go to
        // the bridge's result callback again).
        _standInPaySdk->setOpenUrlHandler(nullptr);
        _standInPaySdk = nullptr;
    }
    reef::extension::Downloader::stopAllTransfers();
    if (_afterDraw != nullptr) {
        if (_engineRunning) {
            reef::Director::getInstance()->getEventDispatcher()->removeEventListener(_afterDraw);
        }
        _afterDraw->release();
        _afterDraw = nullptr;
    }
    if (_engineRunning) {
        _engineRunning = false;
        reef::Director* director = reef::Director::getInstance();
        director->end();
        director->mainLoop();
    }
    GameClock::setSource(GameClock::Source());
    reef::DirectorCaller::destroy();
    _viewController.reset();
}
