// The on-screen keyboard stand-in: opening it starts the desktop's text input and raises the will-show
// and did-show notifications, closing it stops text input and raises will-hide and did-hide. The
// keyboard rectangle is fixed: the full view width, kHeightPoints high, sliding in from below.
#pragma once

#include <functional>

#include "math/Rect.h"

namespace reef {

struct KeyboardNotice {
    enum class Name { WILL_SHOW, DID_SHOW, WILL_HIDE, DID_HIDE };
    Name name;
    // The keyboard's frame before and after its animation, in view points (origin top left).
    Rect begin;
    Rect end;
    double duration;  // seconds
};

class SoftKeyboard {
public:
    static constexpr float kHeightPoints = 216.0f;
    static constexpr double kAnimationSeconds = 0.25;

    using Observer = std::function<void(const KeyboardNotice&)>;

    // The one receiver of the notifications (the platform view); empty drops them.
    static void setObserver(const Observer& observer);

    // Text input stays off until the keyboard is opened.
    static void reset();
    // viewWidth and viewHeight: the view's size in points, for the keyboard frames.
    static void open(float viewWidth, float viewHeight);
    static void close(float viewWidth, float viewHeight);
    static bool isOpen();
};

}  // namespace reef
