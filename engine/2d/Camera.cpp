/*
 * Keeps a camera node's projection and view matrices and keeps the camera in its scene's camera
 * list. initDefault builds an orthographic or perspective projection from the director's window
 * size and mode. The view is the inverse of the node's world transform, recomputed lazily, and the
 * view-projection product is cached behind a dirty flag. setScene keeps the scene's _cameras list
 * in step; onEnter, onExit and the destructor call it.
 */
#include "2d/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "2d/Scene.h"
#include "director/Director.h"
#include "math/Quaternion.h"

namespace reef {

namespace {
constexpr float kOrthoNear = -1024.0f;
constexpr float kOrthoFar = 1024.0f;
constexpr float kPerspectiveFieldOfView = 60.0f;
constexpr float kPerspectiveNear = 10.0f;
constexpr float kRadiansToDegrees = 57.29577951f;
}  // namespace

// The camera now visiting; the destructor clears it when it points at this camera.
const Camera* Camera::s_visitingCamera = nullptr;

Camera::Camera() = default;

Camera::~Camera()
{
    // Removes this camera from its scene's list, so the scene keeps no pointer to a destroyed
    // camera.
    setScene(nullptr);
    if (s_visitingCamera == this) {
        s_visitingCamera = nullptr;
    }
}

Camera* Camera::create()
{
    auto* camera = new (std::nothrow) Camera();
    if (camera == nullptr) {
        return nullptr;
    }
    camera->initDefault();
    camera->autorelease();
    return camera;
}

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_2D:
        // Orthographic over the window in points: a 960x640 window maps x 0..960 and y 0..640,
        // with depth -1024..1024 and the camera at the origin, unrotated.
        _zoom[0] = size.width;
        _zoom[1] = size.height;
        _nearPlane = kOrthoNear;
        _farPlane = kOrthoFar;
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, kOrthoNear, kOrthoFar, &_projection);
        _viewProjectionDirty = true;
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    case Director::Projection::_3D: {
        const float zEye = director->getZEye();
        _fieldOfView = kPerspectiveFieldOfView;
        _aspectRatio = size.width / size.height;
        _nearPlane = kPerspectiveNear;
        // The far plane lies half the window height beyond the eye distance: an eye distance of
        // 554 with height 640 gives 874.
        _farPlane = zEye + size.height / 2.0f;
        Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
        _viewProjectionDirty = true;
        // The eye sits centred over the window at zEye and looks down -z at the centre, with +y
        // up.
        setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zEye));
        lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    default:
        break;
    }
    return true;
}

const Mat4& Camera::getViewMatrix() const
{
    const Mat4 world = getNodeToWorldTransform();
    // Compared bytewise: the view is recomputed only when the camera or an ancestor really moved.
    if (std::memcmp(world.m, _viewInv.m, sizeof(world.m)) != 0) {
        // The world transform is stored so the next call can compare against it, and the
        // view-projection is marked stale.
        _viewProjectionDirty = true;
        _viewInv = world;
        _view = world.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Called for its side effect: it refreshes _view and may set the dirty flag before the flag is
    // checked.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

float Camera::getDepthInView(const Mat4& transform) const
{
    const Mat4 view = getNodeToWorldTransform().getInversed();
    const float x = transform.m[12];
    const float y = transform.m[13];
    const float z = transform.m[14];
    // The depth is the negated view-space z of the transform's translation, so points in front of
    // the camera give positive values.
    return -(view.m[2] * x + view.m[6] * y + view.m[10] * z + view.m[14]);
}

void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    const Vec3 upAxis = up.getNormalized();
    const Vec3 zAxis = (getPosition3D() - target).getNormalized();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    Mat4 rotation;
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[3] = 0.0f;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[7] = 0.0f;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;
    rotation.m[11] = 0.0f;
    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);

    // Turns the quaternion into Euler angles in degrees for setRotation3D; the asin argument is
    // clamped to -1..1 because rounding can push it just outside.
    const float angleX = std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const float angleY = std::asin(std::clamp(2.0f * (q.w * q.y - q.z * q.x), -1.0f, 1.0f));
    const float angleZ = -std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    setRotation3D(Vec3(angleX * kRadiansToDegrees, angleY * kRadiansToDegrees, angleZ * kRadiansToDegrees));
}

void Camera::setScene(Scene* scene)
{
    if (_scene == scene) {
        return;
    }
    if (_scene != nullptr) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) {
            cameras.erase(it);
        }
        _scene = nullptr;
    }
    if (scene != nullptr) {
        _scene = scene;
        std::vector<Camera*>& cameras = _scene->_cameras;
        // Keeps the camera from being listed twice in the scene.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
        }
    }
}

void Camera::onEnter()
{
    // A camera that is already attached keeps its scene; otherwise it joins the scene it has just
    // entered, if there is one.
    if (_scene == nullptr) {
        Scene* scene = getScene();
        if (scene != nullptr) {
            setScene(scene);
        }
    }
    Node::onEnter();
}

void Camera::onExit()
{
    setScene(nullptr);
    Node::onExit();
}

}  // namespace reef
