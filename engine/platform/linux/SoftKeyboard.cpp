/*
 * Stands in for an on-screen keyboard that only signals. open and close flip a shared open flag,
 * turn SDL text input on or off when SDL video is up, and send the observer a will-notice and a
 * did-notice back to back. The keyboard frame is computed from the view size passed in.
 */
#include "platform/linux/SoftKeyboard.h"

#include <SDL2/SDL.h>

namespace reef {

namespace {

// This file keeps the observer and the open flag for the whole process.
SoftKeyboard::Observer s_observer;
bool s_open = false;

void notify(KeyboardNotice::Name name, const Rect& begin, const Rect& end)
{
    // A copy: the observer may replace itself while it runs.
    SoftKeyboard::Observer observer = s_observer;
    if (observer) {
        observer(KeyboardNotice{name, begin, end, SoftKeyboard::kAnimationSeconds});
    }
}

}  // namespace

void SoftKeyboard::setObserver(const Observer& observer) { s_observer = observer; }

void SoftKeyboard::reset()
{
    s_open = false;
    // The SDL_WasInit guard lets the keyboard run without an SDL window, for example in tests.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_StopTextInput();
    }
}

void SoftKeyboard::open(float viewWidth, float viewHeight)
{
    // Opening twice sends no second pair of notices.
    if (s_open) {
        return;
    }
    s_open = true;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_StartTextInput();
    }
    const Rect hidden(0.0f, viewHeight, viewWidth, kHeightPoints);
    // The shown frame sits kHeightPoints higher than the hidden one. For a view 480 points high,
    // that is 264 instead of 480.
    const Rect shown(0.0f, viewHeight - kHeightPoints, viewWidth, kHeightPoints);
    notify(KeyboardNotice::Name::WILL_SHOW, hidden, shown);
    notify(KeyboardNotice::Name::DID_SHOW, hidden, shown);
}

void SoftKeyboard::close(float viewWidth, float viewHeight)
{
    if (!s_open) {
        return;
    }
    s_open = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_StopTextInput();
    }
    const Rect hidden(0.0f, viewHeight, viewWidth, kHeightPoints);
    const Rect shown(0.0f, viewHeight - kHeightPoints, viewWidth, kHeightPoints);
    // Hiding uses the same frames as opening, with begin and end swapped.
    notify(KeyboardNotice::Name::WILL_HIDE, shown, hidden);
    notify(KeyboardNotice::Name::DID_HIDE, shown, hidden);
}

bool SoftKeyboard::isOpen() { return s_open; }

}  // namespace reef
