/*
 * Keeps one lazily created dispatcher whose motion sensor callback feeds accelerometer(). That
 * method copies each sample into a reused Acceleration, swaps and negates x and y to match the
 * status bar orientation, and dispatches an acceleration event through the director's event
 * dispatcher.
 */
#include "platform/ios/AccelerometerDispatcher.h"

#include "2d/EventDispatcher.h"
#include "base/Acceleration.h"
#include "base/EventAcceleration.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/linux/DisplayInfo.h"

namespace reef {

namespace {
AccelerometerDispatcher* s_sharedAccelerometerDispatcher = nullptr;
}

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispather()
{
    if (s_sharedAccelerometerDispatcher == nullptr) {
        s_sharedAccelerometerDispatcher = new AccelerometerDispatcher();
    }
    return s_sharedAccelerometerDispatcher;
}

AccelerometerDispatcher::AccelerometerDispatcher() : _acceleration(std::make_unique<Acceleration>()) {}

AccelerometerDispatcher::~AccelerometerDispatcher()
{
    // Clears the shared pointer only when this object is the shared instance, so the next call
    // builds a new one.
    if (s_sharedAccelerometerDispatcher == this) {
        s_sharedAccelerometerDispatcher = nullptr;
    }
}

void AccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled)
{
    if (isEnabled) {
        // The callback captures this and runs accelerometer() once for each sample until updates
        // are stopped.
        _motionManager.startAccelerometerUpdates([this](const MotionSensor::Sample& data) { accelerometer(data); });
    } else {
        _motionManager.stopAccelerometerUpdates();
    }
}

void AccelerometerDispatcher::setAccelerometerInterval(float interval)
{
    _motionManager.setAccelerometerUpdateInterval(static_cast<double>(interval));
}

void AccelerometerDispatcher::accelerometer(const MotionSensor::Sample& data)
{
    _acceleration->x = data.x;
    _acceleration->y = data.y;
    _acceleration->z = data.z;
    _acceleration->timestamp = data.timestamp;

    // Copies are taken first because x is overwritten before y is computed from it. E.g. in
    // LANDSCAPE_RIGHT a sample (0.2, 0.5) becomes (-0.5, 0.2).
    const double x0 = _acceleration->x;
    const double y0 = _acceleration->y;
    switch (DisplayInfo::getStatusBarOrientation()) {
    case DisplayInfo::PORTRAIT:
        break;
    case DisplayInfo::PORTRAIT_UPSIDE_DOWN:
        _acceleration->x = -y0;
        _acceleration->y = -x0;
        break;
    case DisplayInfo::LANDSCAPE_RIGHT:
        _acceleration->x = -y0;
        _acceleration->y = x0;
        break;
    case DisplayInfo::LANDSCAPE_LEFT:
        _acceleration->x = y0;
        _acceleration->y = -x0;
        break;
    // For an unknown orientation the problem is logged and the axes are sent as they arrived.
    default:
        log("Assert failed in engine/platform/ios/Device-ios: unknow orientation");
        break;
    }

    EventAcceleration event(*_acceleration);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace reef
