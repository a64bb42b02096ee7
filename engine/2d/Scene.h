// The root of a tree that the director runs: a window-sized node that renders its whole tree each frame.
#pragma once

#include <vector>

#include "2d/Node.h"

namespace reef {

class Camera;
class EventCustom;
class EventListenerCustom;
class Renderer;

class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override;

    bool init() override;
    std::string getDescription() const override;

    // Visits the tree once per visible camera that has entered the scene and lets the renderer draw each
    // pass at once: cameras with other flags first, in order of entry, the default camera (flag 1) last.
    void render(Renderer* renderer);

    // Cameras that have entered this scene, in order of entry (not retained).
    const std::vector<Camera*>& getCameras() const { return _cameras; }
    // The camera the scene made for itself; its child.
    Camera* getDefaultCamera() const { return _defaultCamera; }
    // The director's projection changed: the default camera takes the new one.
    void onProjectionChanged(EventCustom* event);

protected:
    Scene();

    friend class Camera;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;           // held as a child
    EventListenerCustom* _projectionListener = nullptr;  // retained
};

}  // namespace reef
