// A window-sized node that receives input: on request it registers touch, keyboard and accelerometer
// listeners at scene-graph priority, bound to handlers that subclasses override.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/EventKeyboard.h"

namespace reef {

class Acceleration;
class Event;
class EventListener;
class Touch;

class Layer : public Node {
public:
    // Touch modes: every touch of an event at once, or one touch at a time.
    enum TouchMode {
        kTouchesAllAtOnce = 0,
        kTouchesOneByOne = 1,
    };

    static Layer* create();

    ~Layer() override;

    bool init() override;
    std::string getDescription() const override;

    // Handlers of input; the defaults do nothing, except that onTouchBegan claims every touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    // Registers (or removes) the touch listener that the touch mode asks for.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A change while touch is enabled replaces the listener with one built from the new settings.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Seconds between accelerometer samples; only acts while the accelerometer is on and the layer runs.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled);

    EventListener* getTouchListener() const { return _touchListener; }
    EventListener* getKeyboardListener() const { return _keyboardListener; }
    EventListener* getAccelerationListener() const { return _accelerationListener; }

protected:
    Layer();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;         // held by the dispatcher
    EventListener* _keyboardListener = nullptr;      // held by the dispatcher
    EventListener* _accelerationListener = nullptr;  // held by the dispatcher
    int _touchMode = kTouchesAllAtOnce;
    bool _swallowsTouches = true;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Layer)
};

}  // namespace reef
