// The process-wide owner of the frame: the running scene and the scene stack, the scheduler, the action
// manager, the event dispatcher and the renderer, the three matrix stacks, and the time between frames.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/RenderHost.h"
#include "renderer/SceneLight.h"

namespace reef {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Renderer;
class Scheduler;
class TextureCache;

// The engine's version text.
const char* engineVersionString();

class Director : public Ref, public RenderHost {
public:
    // Names of the custom events sent during every frame and on a projection change.
    static const char* const EVENT_PROJECTION_CHANGED;
    static const char* const EVENT_AFTER_DRAW;
    static const char* const EVENT_AFTER_VISIT;
    static const char* const EVENT_AFTER_UPDATE;

    // Matrix stack kinds.
    static constexpr int MATRIX_STACK_MODELVIEW = 0;
    static constexpr int MATRIX_STACK_PROJECTION = 1;
    static constexpr int MATRIX_STACK_TEXTURE = 2;

    enum class Projection {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    // A wall-clock reading: whole seconds and microseconds.
    struct TimeOfDay {
        int64_t seconds = 0;
        int32_t microseconds = 0;
    };
    // Reads the time of day into its argument; false when the clock could not be read.
    using Clock = std::function<bool(TimeOfDay*)>;

    // Creates the director on first use.
    static Director* getInstance();

    ~Director() override;

    virtual bool init();
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    // The one clock every time step is read from; an empty function restores the system's clock.
    void setClock(const Clock& clock);

    Scene* getRunningScene() const { return _runningScene; }
    double getAnimationInterval() const override { return _animationInterval; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    GLView* getOpenGLView() const { return _openGLView; }
    void setOpenGLView(GLView* openGLView);
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    bool isPaused() const { return _paused; }
    unsigned int getTotalFrames() const override { return _totalFrames; }
    Projection getProjection() const { return _projection; }
    void setProjection(Projection projection);
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    float getDeltaTime() const { return _deltaTime; }
    float getFrameRate() const { return _frameRate; }

    Size getWinSize() const override { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Converts a point in view coordinates (origin top left) to GL coordinates (origin bottom left).
    Vec2 convertToGL(const Vec2& point) const;
    float getZEye() const;

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    // Ends the director at the next main-loop pass.
    void end();
    void pause();
    void resume();
    void drawScene();
    void purgeCachedData();
    void setDefaultValues();
    void setGLDefaultValues();
    float getContentScaleFactor() const { return _contentScaleFactor; }

    Scheduler* getScheduler() const { return _scheduler; }
    // The process's texture cache (made on first use, dropped when the director ends).
    TextureCache* getTextureCache() const;
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const override { return _renderer; }

    // The matrix stacks: 0 model-view, 1 projection, 2 texture. Other kinds are ignored (getMatrix reads
    // the model-view stack for them).
    void pushMatrix(int type);
    void popMatrix(int type);
    void loadIdentityMatrix(int type);
    void loadMatrix(int type, const Mat4& mat);
    void multiplyMatrix(int type, const Mat4& mat);
    const Mat4& getMatrix(int type) const override;
    void initMatrixStack();
    void resetMatrixStack() override;

    // What the renderer asks of the camera the scene is rendering through (none outside a scene render).
    bool isDefaultCameraVisiting() const override;
    float getDepthInVisitingCamera(const Mat4& transform) const override;
    const std::vector<SceneLight>& getSceneLights() const override { return _sceneLights; }

    // The debug console, made at start-up; no listener reaches it in this system.
    Console* getConsole() const { return _console; }

protected:
    // The GL view hands its design size on as the window size and re-creates what depends on it.
    friend class GLView;

    Director();

    void reset();
    void purgeDirector();
    void restartDirector();
    void setNextScene();
    void calculateDeltaTime();
    bool readClock(TimeOfDay* now) const;
    void showStats();
    void calculateMPF();
    void createStatsLabel();
    void releaseStatsLabels();
    void destroyTextureCache();
    void dispatchFrameEvent(EventCustom* event);

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;
    std::deque<Mat4> _modelViewMatrixStack;
    std::deque<Mat4> _projectionMatrixStack;
    std::deque<Mat4> _textureMatrixStack;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    float _deltaTime = 0.0f;
    GLView* _openGLView = nullptr;
    double _animationInterval = 0.0;
    double _oldAnimationInterval = 0.0;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    // The statistics labels: frames per second, draw calls and vertices of the frame (retained).
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;  // its reference is the scene stack's
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
    TimeOfDay* _lastUpdate = nullptr;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Renderer* _renderer = nullptr;
    Console* _console = nullptr;
    Clock _clock;
    std::vector<SceneLight> _sceneLights;
};

}  // namespace reef
