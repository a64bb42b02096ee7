// A node that looks at the scene: its view matrix is the inverse of its world transform, and it adds a
// projection. A scene renders its tree once per camera; nodes draw only through cameras whose flag
// shares a bit with their camera mask.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

namespace reef {

class Scene;

class Camera : public Node {
public:
    // A camera that follows the director's projection (initDefault).
    static Camera* create();

    // The camera the scene is rendering through, or null outside a scene's render.
    static const Camera* getVisitingCamera() { return s_visitingCamera; }
    static void setVisitingCamera(const Camera* camera) { s_visitingCamera = camera; }

    ~Camera() override;

    // Takes the director's projection: orthographic over the window in 2D, 60-degree perspective in 3D.
    bool initDefault();

    const Mat4& getProjectionMatrix() const { return _projection; }
    // The inverse of the camera's world transform, recomputed only when the camera or an ancestor moved.
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // Distance in front of the camera of the transform's origin.
    float getDepthInView(const Mat4& transform) const;
    // Turns the camera so that it looks from its position at the target, with the given up direction.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    uint16_t getCameraFlag() const { return _cameraFlag; }
    // The bits a node's camera mask must share to be drawn through this camera; the default camera has 1.
    void setCameraFlag(uint16_t flag) { _cameraFlag = flag; }

    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }
    Scene* getCameraScene() const { return _scene; }
    // Leaves the camera list of the old scene and joins the new one's (null joins none).
    void setScene(Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    Camera();

    Scene* _scene = nullptr;  // not retained
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    uint16_t _cameraFlag = 1;

    static const Camera* s_visitingCamera;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Camera)
};

}  // namespace reef
