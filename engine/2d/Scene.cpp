/*
 * Builds a window-sized root node that makes a default camera as its own child and listens for the
 * director's projection-change event, which re-initialises that camera. render visits the whole
 * tree once per visible camera in _cameras, the default-flag camera last. _cameras is only read
 * here, never appended to, and Camera is a friend of Scene. The destructor detaches the cameras,
 * then removes and releases the listener.
 */
#include "2d/Scene.h"

#include <cstdio>
#include <new>

#include "2d/Camera.h"
#include "2d/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "director/Director.h"
#include "renderer/Renderer.h"

namespace reef {

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));

    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    // The callback captures this, so the listener must be removed before the scene is gone; the
    // retain keeps the pointer valid until the destructor releases it.
    _projectionListener = _eventDispatcher->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    REEF_SAFE_RETAIN(_projectionListener);
}

Scene::~Scene()
{
    // Cameras outlive this body as children: they must not reach back into the list afterwards.
    const std::vector<Camera*> cameras = _cameras;
    for (Camera* camera : cameras) {
        camera->setScene(nullptr);
    }
    // Removal comes before release, so the dispatcher no longer holds the listener when the scene
    // gives up its reference.
    if (_projectionListener != nullptr) {
        _eventDispatcher->removeEventListener(_projectionListener);
        _projectionListener->release();
        _projectionListener = nullptr;
    }
}

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    // When nothrow new fails, scene is null, init is skipped and the delete below does nothing.
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init()
{
    setContentSize(_director->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    // Room to spare: the fixed text is 16 characters and the widest int, "-2147483648", 11 more,
    // so 28 bytes with the terminator.
    char text[48];
    std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
    return text;
}

void Scene::onProjectionChanged(EventCustom* /*event*/)
{
    if (_defaultCamera != nullptr) {
        _defaultCamera->initDefault();
    }
}

void Scene::render(Renderer* renderer)
{
    // Computed once and shared by every camera pass.
    const Mat4& transform = getNodeToParentTransform();

    // One pass: the camera's view-projection on the projection stack, the whole tree visited and drawn.
    auto renderThrough = [this, renderer, &transform](Camera* camera) {
        Camera::setVisitingCamera(camera);
        // Pushed before loading and popped after drawing, so each pass leaves the director's
        // projection as it found it.
        _director->pushMatrix(Director::MATRIX_STACK_PROJECTION);
        _director->loadMatrix(Director::MATRIX_STACK_PROJECTION, camera->getViewProjectionMatrix());
        visit(renderer, transform, 0);
        if (renderer != nullptr) {
            renderer->render();
        }
        _director->popMatrix(Director::MATRIX_STACK_PROJECTION);
    };

    // A copy: a camera that enters or leaves during a pass does not disturb the walk.
    const std::vector<Camera*> cameras = _cameras;
    Camera* defaultCamera = nullptr;
    for (Camera* camera : cameras) {
        if (!camera->isVisible()) {
            continue;
        }
        // Example: visible cameras entered as A (flag 1), B (flag 2) and C (flag 4) are drawn B,
        // C, then A. With two visible flag-1 cameras, only the later one is drawn.
        if (camera->getCameraFlag() == 1) {
            defaultCamera = camera;
            continue;
        }
        renderThrough(camera);
    }
    if (defaultCamera != nullptr) {
        renderThrough(defaultCamera);
    }
    // Cleared so the last pass's camera is not left as the visiting camera once render returns.
    Camera::setVisitingCamera(nullptr);
}

}  // namespace reef
