/*
 * Runs the engine's frame loop and owns its core subsystems. One shared director, created on first
 * request, builds the scheduler, action manager, event dispatcher, renderer and console, and keeps
 * three matrix stacks: model-view, projection and texture. Each drawScene measures the time step,
 * updates the scheduler unless paused, switches to a pending scene, renders the running scene and
 * the optional statistics labels, then swaps buffers, sending a custom event after update, visit
 * and draw. Scene requests only record a pending scene, which drawScene applies on a later frame.
 * reset, purgeDirector and restartDirector release the scenes and destroy the engine's caches and
 * singletons.
 */
#include "director/Director.h"


#include <sys/time.h>

#include <cstdio>
#include <new>
#include <string>

#include "2d/ActionManager.h"
#include "2d/AnimationCache.h"
#include "2d/Camera.h"
#include "2d/DrawingPrimitives.h"
#include "2d/EventDispatcher.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/EventCustom.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "director/Console.h"
#include "director/DisplayLinkDirector.h"
#include "director/FPSImage.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/UserDefault.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {

namespace {

// The one director of the process; published before its init runs.
Director* s_sharedDirector = nullptr;

// Read through the "reef2d.fps" setting in setDefaultValues, so 60 gives an animation interval of
// 1/60, about 0.0167 seconds.
constexpr int kDefaultFramesPerSecond = 60;
constexpr int kSceneStackCapacity = 15;
// Time between frames while paused: 4 frames per second.
constexpr double kPausedAnimationInterval = 1.0 / 4;
// Eye distance of the 3D projection: window height / 1.1566 puts the z = 0 plane at 1:1 with 60 degrees.
constexpr float kZEyeDivisor = 1.1566f;
constexpr float kFieldOfViewDegrees = 60.0f;
constexpr float kNearClip3D = 10.0f;
constexpr float kOrthoDepth = 1024.0f;
constexpr float kMicrosecondsPerSecond = 1000000.0f;
// Smoothing of the statistics: weight of the new sample.
constexpr float kStatsSmoothing = 0.1f;
// Script event kind that tells a script engine the director restarted.
constexpr int kScriptEventDirectorRestart = 11;

// Statistics smoothing state, process-wide.
float s_prevSecondsPerFrame = 0.0f;
float s_prevDeltaTime = 0.016f;
unsigned long s_prevCalls = 0;
unsigned long s_prevVerts = 0;

// The statistics labels: the texture cache key of their character map, how often the frame-rate text
// is refreshed, and the spacing of the three lines (points, at content scale 1).
constexpr const char* kFPSImageKey = "/rf_fps_images";
constexpr float kStatsRefreshSeconds = 0.1f;
constexpr float kStatsLineSpacing = 22.0f;

// Fills now from gettimeofday and returns false on failure. calculateDeltaTime then uses a zero
// step, and calculateMPF skips its sample.
bool readSystemClock(Director::TimeOfDay* now)
{
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) {
        return false;
    }
    now->seconds = static_cast<int64_t>(tv.tv_sec);
    now->microseconds = static_cast<int32_t>(tv.tv_usec);
    return true;
}

}  // namespace

const char* engineVersionString() { return "reef2d 3.4"; }

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";

namespace {
// Touches keep the view's points; the director, which knows the view, turns them into GL points for
// them. Registered when the program starts, so a touch asked for its location brings the director up
// on first use, as before.
Vec2 touchPointToGL(const Vec2& viewPoint) { return Director::getInstance()->convertToGL(viewPoint); }
// The comma expression runs the registration during static initialization and stores true. No
// director is built until a touch first converts a point.
[[maybe_unused]] const bool touchConversionRegistered = (Touch::setViewToGL(&touchPointToGL), true);
}  // namespace

Director* Director::getInstance()
{
    if (s_sharedDirector == nullptr) {
        // The concrete director is always a DisplayLinkDirector. Its allocation failure returns
        // null and leaves nothing published, so a later call tries again.
        auto* director = new (std::nothrow) DisplayLinkDirector();
        if (director == nullptr) {
            return nullptr;
        }
        // Published first: code reached from init may ask for the director.
        s_sharedDirector = director;
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

Director::Director() = default;

bool Director::init()
{
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    // Reserving space is only a capacity hint. The stack still grows past 15 scenes.
    _scenesStack.reserve(kSceneStackCapacity);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    _lastUpdate = new TimeOfDay();
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;

    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    // The action manager ticks through the scheduler at system priority, so actions advance only
    // when the scheduler is updated, and so not while paused.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new (std::nothrow) EventDispatcher();

    // These four events are built once here and reused every frame through dispatchFrameEvent.
    // Each carries the director as user data for listeners.
    _eventAfterDraw = new (std::nothrow) EventCustom(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventAfterVisit = new (std::nothrow) EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventAfterUpdate = new (std::nothrow) EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new (std::nothrow) EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);

    initMatrixStack();

    _renderer = new (std::nothrow) Renderer();
    // Registers this director as the render host. The destructor unregisters it only if it is
    // still the registered one.
    RenderHost::set(this);

    _console = new (std::nothrow) Console();
    return true;
}

Director::~Director()
{
    // The labels go first, while the texture cache and renderer they draw with still exist.
    releaseStatsLabels();
    REEF_SAFE_RELEASE(_runningScene);
    REEF_SAFE_RELEASE(_scheduler);
    REEF_SAFE_RELEASE(_actionManager);

    delete _eventAfterUpdate;
    delete _eventAfterDraw;
    delete _eventAfterVisit;
    delete _eventProjectionChanged;

    if (RenderHost::get() == this) {
        RenderHost::set(nullptr);
    }
    delete _renderer;
    REEF_SAFE_RELEASE(_console);

    REEF_SAFE_RELEASE(_eventDispatcher);

    delete _lastUpdate;

    Configuration::destroyInstance();

    // The shared pointer is cleared only when it points at this object, so destroying some other
    // director leaves the published one in place.
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
}

void Director::setClock(const Clock& clock) { _clock = clock; }

// A clock set through setClock takes over from the system clock for both the frame step and the
// per-frame time.
bool Director::readClock(TimeOfDay* now) const { return _clock ? _clock(now) : readSystemClock(now); }

void Director::setDefaultValues()
{
    Configuration* config = Configuration::getInstance();

    const double fps = config->getValue("reef2d.fps", Value(kDefaultFramesPerSecond)).asInt();
    // The same interval is saved as the old one, so resume() without a prior pause() restores the
    // configured rate.
    _oldAnimationInterval = _animationInterval = 1.0 / fps;

    _displayStats = config->getValue("reef2d.display_fps", Value(false)).asBool();

    // Any value other than "3d", "2d" or "custom" leaves _projection unchanged.
    const std::string projection = config->getValue("reef2d.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }
}

void Director::setOpenGLView(GLView* openGLView)
{
    // Setting the current view again does nothing, so GPU info is not gathered twice and the stats
    // labels are not rebuilt.
    if (_openGLView == openGLView) {
        return;
    }
    Configuration::getInstance()->gatherGPUInfo();

    // Retaining the new view before releasing the old keeps the ownership count right whenever the
    // two share a reference.
    REEF_SAFE_RETAIN(openGLView);
    REEF_SAFE_RELEASE(_openGLView);
    _openGLView = openGLView;

    if (_openGLView != nullptr) {
        // The window size in points is the view's design resolution. With no view it keeps its
        // previous value.
        _winSizeInPoints = _openGLView->getDesignResolutionSize();
    }
    // The statistics labels are rebuilt on every view change, because their scale and position
    // depend on the content scale and the visible origin.
    createStatsLabel();
    if (_openGLView != nullptr) {
        setGLDefaultValues();
    }
    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);
}

void Director::setGLDefaultValues()
{
    // GL_ONE with GL_ONE_MINUS_SRC_ALPHA is blending for premultiplied-alpha colors.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _renderer->setDepthTest(false);
    setProjection(_projection);
}

void Director::setProjection(Projection projection)
{
    const Size size = _winSizeInPoints;
    if (_openGLView != nullptr) {
        _openGLView->setViewPortInPoints(0.0f, 0.0f, size.width, size.height);
    }

    switch (projection) {
    case Projection::_3D: {
        // Example: a 480x320 window gives zEye = 320 / 1.1566, about 276.7, and a far plane of
        // 276.7 + 160 = 436.7. So the z = 0 plane lies well inside the frustum.
        const float zEye = getZEye();
        loadIdentityMatrix(MATRIX_STACK_PROJECTION);
        Mat4 perspective;
        Mat4::createPerspective(kFieldOfViewDegrees, size.width / size.height, kNearClip3D, zEye + size.height / 2.0f,
                                &perspective);
        multiplyMatrix(MATRIX_STACK_PROJECTION, perspective);
        Mat4 lookAt;
        // The camera sits on the window's center axis, looking at the z = 0 plane, with +y up.
        Mat4::createLookAt(Vec3(size.width / 2.0f, size.height / 2.0f, zEye),
                           Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), &lookAt);
        multiplyMatrix(MATRIX_STACK_PROJECTION, lookAt);
        loadIdentityMatrix(MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_2D: {
        loadIdentityMatrix(MATRIX_STACK_PROJECTION);
        Mat4 orthographic;
        // A point maps 1:1 onto window points, with depth -1024 to 1024 still visible.
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, -kOrthoDepth, kOrthoDepth,
                                          &orthographic);
        multiplyMatrix(MATRIX_STACK_PROJECTION, orthographic);
        loadIdentityMatrix(MATRIX_STACK_MODELVIEW);
        break;
    }
    default:
        // A custom projection keeps whatever matrices the application loaded.
        break;
    }

    // _projection is stored before the event is sent, so listeners reading it see the new value.
    _projection = projection;
    GL::setProjectionMatrixDirty();
    dispatchFrameEvent(_eventProjectionChanged);
}

void Director::dispatchFrameEvent(EventCustom* event)
{
    // The same event object is sent again and again: a stop from an earlier dispatch must not carry over.
    event->setStopped(false);
    _eventDispatcher->dispatchEvent(event);
}

float Director::getZEye() const { return _winSizeInPoints.height / kZEyeDivisor; }

Size Director::getWinSizeInPixels() const
{
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

Vec2 Director::convertToGL(const Vec2& point) const
{
    // Undoes projection times model-view. zClip is the clip-space depth the model-view origin
    // projects to, so the unprojected point lands on the z = 0 plane.
    const Mat4 transform = getMatrix(MATRIX_STACK_PROJECTION) * getMatrix(MATRIX_STACK_MODELVIEW);
    const Mat4 inverse = transform.getInversed();
    const float zClip = transform.m[14] / transform.m[15];

    const Size designSize = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    // A zero design size would divide by zero, so the point is returned unconverted.
    if (designSize.width == 0.0f || designSize.height == 0.0f) {
        return point;
    }
    // The y axis flips: view y grows downward, GL y upward. Example: with a 480x320 design size,
    // (0,0) becomes clip (-1, 1), the top left, and (240,160) becomes (0, 0), the center.
    Vec4 clipCoord(2.0f * point.x / designSize.width - 1.0f, 1.0f - 2.0f * point.y / designSize.height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clipCoord, &glCoord);
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// ---- the frame ----

void Director::drawScene()
{
    // The step is measured first, so the scheduler below advances by the time since the previous
    // frame.
    calculateDeltaTime();

    if (_openGLView != nullptr) {
        _openGLView->pollEvents();
    }

    if (!_paused) {
        // While paused the scheduler and its after-update event are skipped, but the scene is
        // still drawn.
        _scheduler->update(_deltaTime);
        dispatchFrameEvent(_eventAfterUpdate);
    }

    _renderer->clear();

    if (_nextScene != nullptr) {
        // The pending scene is applied after the update and before rendering, so the new scene's
        // first frame is drawn without an update.
        setNextScene();
    }

    // The model-view push and pop bracket the frame, so matrix changes made while rendering do not
    // carry into the next frame.
    pushMatrix(MATRIX_STACK_MODELVIEW);

    if (_runningScene != nullptr) {
        _renderer->clearDrawStats();
        _runningScene->render(_renderer);
        dispatchFrameEvent(_eventAfterVisit);
    }

    if (_displayStats) {
        showStats();
    }

    _renderer->render();
    dispatchFrameEvent(_eventAfterDraw);

    popMatrix(MATRIX_STACK_MODELVIEW);

    ++_totalFrames;

    if (_openGLView != nullptr) {
        _openGLView->swapBuffers();
    }

    if (_displayStats) {
        // Measured after the swap, so the sample covers this frame's update, render and swap.
        calculateMPF();
    }
}

void Director::calculateDeltaTime()
{
    TimeOfDay now;
    if (!readClock(&now)) {
        _deltaTime = 0.0f;
        return;
    }

    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        // Seconds and microseconds are subtracted separately, and a negative microsecond part is
        // absorbed. Example: from 5 s 900000 us to 6 s 100000 us gives 1 + (-800000 / 1000000) =
        // 0.2 s.
        _deltaTime = static_cast<float>(now.seconds - _lastUpdate->seconds) +
                     static_cast<float>(now.microseconds - _lastUpdate->microseconds) / kMicrosecondsPerSecond;
        // A clock that went backwards gives no step rather than a negative one.
        if (_deltaTime < 0.0f) {
            _deltaTime = 0.0f;
        }
    }

    *_lastUpdate = now;
}

void Director::setNextScene()
{
    if (_runningScene != nullptr) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        // Cleanup of the outgoing scene happens only after replaceScene or popScene. runWithScene
        // clears the flag.
        if (_sendCleanupToScene) {
            _runningScene->cleanup();
        }
        // Gives up the reference taken when this scene became the running one, below.
        _runningScene->release();
    }

    _runningScene = _nextScene;
    REEF_SAFE_RETAIN(_runningScene);
    _nextScene = nullptr;

    if (_runningScene != nullptr) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// ---- scenes ----

void Director::runWithScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::runWithScene: the scene is null");
        return;
    }
    _sendCleanupToScene = false;
    // The scene goes onto the stack now, but becomes the running scene only at the next drawScene.
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    // With nothing running yet, a replace behaves as runWithScene.
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) {
        return;
    }
    // A different pending scene that never ran is dropped: it is exited if it has started running,
    // then cleaned up.
    if (_nextScene != nullptr) {
        if (_nextScene->isRunning()) {
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // Replaces the top of the stack instead of pushing, so the stack depth stays the same.
    const ssize_t index = _scenesStack.size() - 1;
    _scenesStack.replace(index, scene);
    _nextScene = scene;
}

void Director::popScene()
{
    if (_scenesStack.empty()) {
        log("Director::popScene: there is no scene to pop");
        return;
    }
    _scenesStack.popBack();
    // Popping the last scene ends the director rather than leaving nothing to run.
    if (_scenesStack.empty()) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back();
    }
}

// Only sets a flag. Nothing is torn down in this call.
void Director::end() { _purgeDirectorInNextLoop = true; }

void Director::pause()
{
    if (_paused) {
        return;
    }
    // The running interval is saved so resume() can restore it. Example: 1/60 is saved and the
    // loop drops to 0.25 s per frame.
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume()
{
    if (!_paused) {
        return;
    }
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    // The time spent paused is not handed to the scheduler: the next calculateDeltaTime reports a
    // step of zero.
    _nextDeltaTimeZero = true;
}

// ---- statistics ----

void Director::createStatsLabel()
{
    // The text the labels start with. When they are rebuilt, the current texts are carried over
    // instead.
    std::string fpsText = "00.0";
    std::string callsText = "000";
    std::string vertsText = "00000";
    if (_FPSLabel != nullptr) {
        fpsText = _FPSLabel->getString();
        callsText = _drawnBatchesLabel->getString();
        vertsText = _drawnVerticesLabel->getString();
        releaseStatsLabels();
        // The old character-map texture is dropped so the image is decoded again under the current
        // settings.
        TextureCache::getInstance()->removeTextureForKey(kFPSImageKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The labels' texture is created in RGBA4444. The previous default format is restored on every
    // path below.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new (std::nothrow) Image();
    const bool decoded =
        image != nullptr && image->initWithImageData(fpsImageData(), static_cast<ssize_t>(fpsImageDataLength()));
    Texture2D* texture = decoded ? TextureCache::getInstance()->addImageWithKey(image, kFPSImageKey) : nullptr;
    REEF_SAFE_RELEASE(image);
    if (texture == nullptr) {
        log("Director: the statistics image cannot be decoded; no statistics are shown");
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }

    auto makeLabel = [&](const std::string& text) -> LabelAtlas* {
        LabelAtlas* label = LabelAtlas::create();
        // The director keeps its own reference to each label, which releaseStatsLabels gives up.
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        label->initWithString(text, texture, kFPSImageCellWidth, kFPSImageCellHeight, kFPSImageFirstChar);
        // Cancels the content scale, so the labels keep one size. Example: a scale factor of 2
        // gives a label scale of 0.5.
        label->setScale(1.0f / _contentScaleFactor);
        return label;
    };
    _FPSLabel = makeLabel(fpsText);
    _drawnBatchesLabel = makeLabel(callsText);
    _drawnVerticesLabel = makeLabel(vertsText);
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);

    // The spacing is truncated to whole points. Example: 22 / 2 = 11, while 22 / 3 = 7.33 becomes
    // 7.
    const float spacing = static_cast<float>(static_cast<int>(kStatsLineSpacing / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(origin + Vec2(0.0f, spacing * 2.0f));
    _drawnBatchesLabel->setPosition(origin + Vec2(0.0f, spacing));
    _FPSLabel->setPosition(origin);
}

void Director::releaseStatsLabels()
{
    REEF_SAFE_RELEASE_NULL(_FPSLabel);
    REEF_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    REEF_SAFE_RELEASE_NULL(_drawnVerticesLabel);
}

void Director::showStats()
{
    // The refresh timer accumulates even when the labels are missing.
    _accumDt += _deltaTime;
    if (_FPSLabel == nullptr || _drawnBatchesLabel == nullptr || _drawnVerticesLabel == nullptr) {
        return;
    }
    // An exponential average keeps 10% of the new step. Example: a previous 0.016 and a new 0.026
    // give 0.0026 + 0.0144 = 0.017, a frame rate of about 58.8.
    const float smoothed = _deltaTime * kStatsSmoothing + s_prevDeltaTime * (1.0f - kStatsSmoothing);
    s_prevDeltaTime = smoothed;
    _frameRate = smoothed > 0.0f ? 1.0f / smoothed : 0.0f;

    char text[64];
    // The frame-rate text is rewritten only after more than 0.1 s has built up, so it stays
    // readable.
    if (_accumDt > kStatsRefreshSeconds) {
        std::snprintf(text, sizeof(text), "%.1f / %.3f", static_cast<double>(_frameRate),
                      static_cast<double>(_secondsPerFrame));
        _FPSLabel->setString(text);
        _accumDt = 0.0f;
    }
    const auto calls = static_cast<unsigned long>(_renderer->getDrawnBatches());
    const auto verts = static_cast<unsigned long>(_renderer->getDrawnVertices());
    // The call and vertex labels are rebuilt only when their counts change from the previous
    // frame.
    if (calls != s_prevCalls) {
        std::snprintf(text, sizeof(text), "GL calls:%6lu", calls);
        _drawnBatchesLabel->setString(text);
        s_prevCalls = calls;
    }
    if (verts != s_prevVerts) {
        std::snprintf(text, sizeof(text), "GL verts:%6lu", verts);
        _drawnVerticesLabel->setString(text);
        s_prevVerts = verts;
    }
    const Mat4& identity = Mat4::IDENTITY;
    // Drawn with the identity transform rather than the scene's, so the labels keep their place on
    // screen.
    _drawnVerticesLabel->visit(_renderer, identity, 0);
    _drawnBatchesLabel->visit(_renderer, identity, 0);
    _FPSLabel->visit(_renderer, identity, 0);
}

void Director::calculateMPF()
{
    TimeOfDay now;
    if (!readClock(&now)) {
        return;
    }
    const float frameSeconds = static_cast<float>(now.seconds - _lastUpdate->seconds) +
                               static_cast<float>(now.microseconds - _lastUpdate->microseconds) / kMicrosecondsPerSecond;
    // Uses the same 10% smoothing as the frame rate, against a process-wide previous value
    // starting at 0.
    _secondsPerFrame = s_prevSecondsPerFrame * (1.0f - kStatsSmoothing) + frameSeconds * kStatsSmoothing;
    s_prevSecondsPerFrame = _secondsPerFrame;
}

// ---- teardown ----

void Director::reset()
{
    // Teardown order: schedules and listeners go first, so no callback fires while the scene and
    // caches below are taken apart.
    _scheduler->unscheduleAll();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeAllEventListeners();
    }

    if (_runningScene != nullptr) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    _scenesStack.clear();

    stopAnimation();
    releaseStatsLabels();

    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    AsyncTaskPool::destroyInstance();
    UserDefault::destroyInstance();
    GL::invalidateStateCache();
    // The texture cache goes last, after the caches and labels that hold textures from it.
    destroyTextureCache();
}

void Director::destroyTextureCache()
{
    // Stops and joins the cache's loader thread before the textures go.
    TextureCache::destroyInstance();
}

void Director::purgeDirector()
{
    reset();
    if (_openGLView != nullptr) {
        // end() gives up the reference this director held.
        _openGLView->end();
        _openGLView = nullptr;
    }
    // Gives up the director's own reference. If that was the last one, the destructor runs and
    // clears the shared pointer.
    release();
}

void Director::restartDirector()
{
    reset();
    // reset() unscheduled everything, so the action manager is scheduled again to keep actions
    // running.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        // Script engines learn about the restart through this event kind. Without a script engine
        // nothing is sent.
        ScriptEvent event{kScriptEventDirectorRestart, nullptr};
        engine->sendEvent(&event);
    }
}

TextureCache* Director::getTextureCache() const
{
    return TextureCache::getInstance();
}

void Director::purgeCachedData()
{
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    // Unused sprite frames and textures are removed only while a view exists, and the texture
    // cache's state is then logged.
    if (_openGLView != nullptr) {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        TextureCache* textureCache = TextureCache::getInstance();
        textureCache->removeUnusedTextures();
        log("%s\n", textureCache->dumpDebugInfo().c_str());
    }
    FileUtils::getInstance()->purgeCachedEntries();
}

// ---- matrix stacks ----

namespace {

// Maps a stack kind to its deque. An unknown kind gives null, which the matrix methods below treat
// as a no-op.
std::deque<Mat4>* stackOfKind(int type, std::deque<Mat4>& modelView, std::deque<Mat4>& projection,
                              std::deque<Mat4>& texture)
{
    switch (type) {
    case Director::MATRIX_STACK_MODELVIEW:
        return &modelView;
    case Director::MATRIX_STACK_PROJECTION:
        return &projection;
    case Director::MATRIX_STACK_TEXTURE:
        return &texture;
    default:
        return nullptr;
    }
}

}  // namespace

void Director::pushMatrix(int type)
{
    if (auto* stack = stackOfKind(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack)) {
        // Copies the top entry, so later loads and multiplies change the copy and a pop brings
        // back the earlier matrix.
        stack->push_back(stack->back());
    }
}

void Director::popMatrix(int type)
{
    auto* stack = stackOfKind(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
    // The bottom entry stays: the stacks are never empty while the director lives.
    if (stack != nullptr && stack->size() > 1) {
        stack->pop_back();
    }
}

void Director::loadIdentityMatrix(int type)
{
    if (auto* stack = stackOfKind(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack)) {
        stack->back() = Mat4::IDENTITY;
    }
}

void Director::loadMatrix(int type, const Mat4& mat)
{
    if (auto* stack = stackOfKind(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack)) {
        stack->back() = mat;
    }
}

void Director::multiplyMatrix(int type, const Mat4& mat)
{
    if (auto* stack = stackOfKind(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack)) {
        // Multiplies on the right, so the newest transform applies to points first.
        stack->back() = stack->back() * mat;
    }
}

const Mat4& Director::getMatrix(int type) const
{
    switch (type) {
    case MATRIX_STACK_PROJECTION:
        return _projectionMatrixStack.back();
    case MATRIX_STACK_TEXTURE:
        return _textureMatrixStack.back();
    // Any kind other than projection or texture reads the model-view stack.
    default:
        return _modelViewMatrixStack.back();
    }
}

void Director::initMatrixStack()
{
    _modelViewMatrixStack.clear();
    _projectionMatrixStack.clear();
    _textureMatrixStack.clear();
    // Each stack starts with exactly one identity entry, which popMatrix never removes.
    _modelViewMatrixStack.push_back(Mat4::IDENTITY);
    _projectionMatrixStack.push_back(Mat4::IDENTITY);
    _textureMatrixStack.push_back(Mat4::IDENTITY);
}

void Director::resetMatrixStack() { initMatrixStack(); }

bool Director::isDefaultCameraVisiting() const
{
    // With no camera visiting, the default camera counts as the visiting one. The default camera's
    // flag is 1.
    const Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr || camera->getCameraFlag() == 1;
}

float Director::getDepthInVisitingCamera(const Mat4& transform) const
{
    const Camera* camera = Camera::getVisitingCamera();
    // Returns depth 0 when no camera is visiting.
    return camera ? camera->getDepthInView(transform) : 0.0f;
}

}  // namespace reef
