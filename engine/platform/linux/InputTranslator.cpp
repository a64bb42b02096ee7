/*
 * Polls SDL's queue and hands each event to the one sink the owner set. The mouse's press state is
 * kept in this file so that only one mouse touch is open at a time. Window close and lifecycle
 * events are handled before the sink is checked, so they work with no sink set; touches, text and
 * keys are dropped without one. Text, composition and paste reach the sink only while the soft
 * keyboard is open. The post functions build SDL events and push them onto the same queue, so they
 * are translated on a later pumpEvents like real input.
 */
#include "platform/linux/InputTranslator.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/linux/RunLoop.h"
#include "platform/linux/SoftKeyboard.h"

namespace reef {

namespace {

InputSink* s_sink = nullptr;
InputTranslator::LifecycleObserver s_lifecycleObserver;
// Whether the mouse's touch is down.
bool s_mouseDown = false;

// Before SDL's event subsystem is started, pumping and posting do nothing, and posting answers
// false.
bool eventsAvailable() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

PlatformTouch mouseTouch(int x, int y)
{
    // The fixed identity lets began, moved and ended pair up as one touch; the window coordinates
    // are passed on unchanged as points.
    return PlatformTouch{InputTranslator::kMouseTouchIdentity, static_cast<float>(x), static_cast<float>(y)};
}

// Finger positions arrive normalised; the view wants points.
PlatformTouch fingerTouch(const SDL_TouchFingerEvent& finger)
{
    // With no current GL window the size stays 0 by 0, so every finger lands at (0, 0); in a 320
    // by 480 window, a finger at (0.5, 0.25) lands at (160, 120).
    int width = 0;
    int height = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        SDL_GetWindowSize(window, &width, &height);
    }
    return PlatformTouch{static_cast<intptr_t>(finger.fingerId), finger.x * static_cast<float>(width),
                         finger.y * static_cast<float>(height)};
}

// The most bytes one paste delivers; a longer clipboard text is cut on a character boundary.
constexpr size_t kMaxPasteBytes = 4096;

// A UTF-8 continuation byte has its top two bits set to 10; for example, 0xA9 & 0xC0 is 0x80.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Plain text from the clipboard arrives as typed text: its first line only, so that a paste never
// acts as Return, and only while the keyboard is open, like typing.
void paste()
{
    if (!SoftKeyboard::isOpen() || SDL_HasClipboardText() != SDL_TRUE) {
        return;
    }
    char* clipboard = SDL_GetClipboardText();
    if (clipboard == nullptr) {
        return;
    }
    // Reading at most one byte past the limit is enough to tell that a text is too long, and it
    // leaves a byte at index kMaxPasteBytes for the cut loop to inspect.
    std::string text(clipboard, strnlen(clipboard, kMaxPasteBytes + 1));
    SDL_free(clipboard);
    // The text is cut at the first line break before the length check, so a short first line is
    // never shortened.
    const size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string::npos) {
        text.resize(lineEnd);
    }
    if (text.size() > kMaxPasteBytes) {
        size_t cut = kMaxPasteBytes;
        // If the byte just past the limit continues a character, that character began earlier, so
        // the cut moves back to its lead byte. For example, a two-byte character at 4095 and 4096
        // gives a cut of 4095.
        while (cut > 0 && isContinuationByte(text[cut])) {
            --cut;
        }
        text.resize(cut);
    }
    if (!text.empty()) {
        // This is reached only from translate, after it checks the sink for null.
        s_sink->insertText(text);
    }
}

bool isPasteChord(const SDL_Keysym& keysym)
{
    return (keysym.sym == SDLK_v && (keysym.mod & KMOD_CTRL) != 0) ||
           (keysym.sym == SDLK_INSERT && (keysym.mod & KMOD_SHIFT) != 0);
}

void translateKey(const SDL_KeyboardEvent& key, bool pressed)
{
    // The chord's release is swallowed, and each key-repeat press pastes again.
    if (isPasteChord(key.keysym)) {
        if (pressed) {
            paste();
        }
        return;
    }
    switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
        // Held Backspace deletes once per repeat press, and its release is ignored.
        if (pressed) {
            s_sink->deleteBackward();
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (pressed) {
            s_sink->insertText("\n");
        }
        break;
    case SDLK_ESCAPE:
        // Repeats are skipped, so the back key sees exactly one press and one release.
        if (key.repeat == 0) {
            s_sink->backKey(pressed);
        }
        break;
    default:
        break;
    }
}

void translate(const SDL_Event& event)
{
    // The window event leaves this switch with break rather than return, so its size changes still
    // reach the sink below.
    switch (event.type) {
    case SDL_QUIT:
        RunLoop::main().stop();
        return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        if (s_lifecycleObserver) {
            // The argument is true for entering the background and false for returning to the
            // foreground.
            s_lifecycleObserver(event.type == SDL_APP_WILLENTERBACKGROUND);
        }
        return;
    case SDL_WINDOWEVENT:
        if (s_lifecycleObserver &&
            (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_RESTORED)) {
            s_lifecycleObserver(event.window.event == SDL_WINDOWEVENT_MINIMIZED);
        }
        break;
    default:
        break;
    }
    if (s_sink == nullptr) {
        return;
    }
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Touches that SDL also reports as mouse events arrive once, as fingers.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && !s_mouseDown) {
            s_mouseDown = true;
            const PlatformTouch touch = mouseTouch(event.button.x, event.button.y);
            s_sink->touchesBegan(&touch, 1);
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion without a press, which is hovering, is ignored.
        if (event.motion.which != SDL_TOUCH_MOUSEID && s_mouseDown) {
            const PlatformTouch touch = mouseTouch(event.motion.x, event.motion.y);
            s_sink->touchesMoved(&touch, 1);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && s_mouseDown) {
            s_mouseDown = false;
            const PlatformTouch touch = mouseTouch(event.button.x, event.button.y);
            s_sink->touchesEnded(&touch, 1);
        }
        break;
    case SDL_FINGERDOWN: {
        const PlatformTouch touch = fingerTouch(event.tfinger);
        s_sink->touchesBegan(&touch, 1);
        break;
    }
    case SDL_FINGERMOTION: {
        const PlatformTouch touch = fingerTouch(event.tfinger);
        s_sink->touchesMoved(&touch, 1);
        break;
    }
    case SDL_FINGERUP: {
        const PlatformTouch touch = fingerTouch(event.tfinger);
        s_sink->touchesEnded(&touch, 1);
        break;
    }
    // Typed text reaches the view only while the keyboard is open, as on the phone.
    case SDL_TEXTINPUT:
        if (!SoftKeyboard::isOpen()) {
            break;
        }
        // The text field is a fixed array, so its length is bounded by the array's size.
        s_sink->insertText(std::string(event.text.text, strnlen(event.text.text, sizeof(event.text.text))));
        break;
    case SDL_TEXTEDITING:
        if (!SoftKeyboard::isOpen()) {
            break;
        }
        s_sink->setMarkedText(std::string(event.edit.text, strnlen(event.edit.text, sizeof(event.edit.text))));
        break;
    case SDL_KEYDOWN:
        translateKey(event.key, true);
        break;
    case SDL_KEYUP:
        translateKey(event.key, false);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            s_sink->layoutChanged();
        }
        break;
    default:
        break;
    }
}

bool push(SDL_Event& event)
{
    if (!eventsAvailable()) {
        return false;
    }
    event.common.timestamp = SDL_GetTicks();
    // SDL_PushEvent returns 1 when the event was queued and a lower value when it was filtered out
    // or failed.
    return SDL_PushEvent(&event) == 1;
}

}  // namespace

void InputTranslator::setSink(InputSink* sink)
{
    s_sink = sink;
    // Clearing the press keeps a new sink from getting moves or an end for a touch whose beginning
    // it never saw.
    s_mouseDown = false;
}

InputSink* InputTranslator::getSink() { return s_sink; }

void InputTranslator::setLifecycleObserver(const LifecycleObserver& observer) { s_lifecycleObserver = observer; }

void InputTranslator::pumpEvents()
{
    if (!eventsAvailable()) {
        return;
    }
    SDL_Event event;
    // The loop drains the whole queue, including events pushed while earlier ones were being
    // translated.
    while (SDL_PollEvent(&event) == 1) {
        translate(event);
    }
}

bool InputTranslator::postMouseButton(float x, float y, bool pressed)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    // The fractions are dropped, so 10.7 becomes 10.
    event.button.x = static_cast<Sint32>(x);
    event.button.y = static_cast<Sint32>(y);
    return push(event);
}

bool InputTranslator::postMouseMotion(float x, float y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Sint32>(x);
    event.motion.y = static_cast<Sint32>(y);
    return push(event);
}

bool InputTranslator::postFinger(int64_t fingerId, float normalizedX, float normalizedY, Phase phase)
{
    SDL_Event event;
    SDL_zero(event);
    // Only MOTION is left for the last branch.
    event.type = phase == Phase::DOWN ? SDL_FINGERDOWN : (phase == Phase::UP ? SDL_FINGERUP : SDL_FINGERMOTION);
    event.tfinger.fingerId = static_cast<SDL_FingerID>(fingerId);
    event.tfinger.x = normalizedX;
    event.tfinger.y = normalizedY;
    return push(event);
}

bool InputTranslator::postText(const std::string& utf8)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    // Room is kept for the terminating zero that SDL_zero left, so a buffer of N bytes takes at
    // most N - 1 bytes of text.
    if (utf8.size() >= sizeof(event.text.text)) {
        return false;
    }
    std::memcpy(event.text.text, utf8.data(), utf8.size());
    return push(event);
}

bool InputTranslator::postKey(Key key, bool pressed)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    switch (key) {
    case Key::BACKSPACE:
        event.key.keysym.sym = SDLK_BACKSPACE;
        break;
    case Key::RETURN:
        event.key.keysym.sym = SDLK_RETURN;
        break;
    case Key::ESCAPE:
        event.key.keysym.sym = SDLK_ESCAPE;
        break;
    case Key::PASTE:
        event.key.keysym.sym = SDLK_v;
        // KMOD_LCTRL lies within KMOD_CTRL, so isPasteChord recognises this event.
        event.key.keysym.mod = KMOD_LCTRL;
        break;
    }
    return push(event);
}

bool InputTranslator::setClipboardText(const std::string& utf8)
{
    // SDL's clipboard works only once the video subsystem is started.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool InputTranslator::postQuit()
{
    SDL_Event event;
    SDL_zero(event);
    // When translated, this stops the main run loop, as a window close does.
    event.type = SDL_QUIT;
    return push(event);
}

}  // namespace reef
