// Turns the desktop's input events into what the phone's view receives: the left mouse button is one
// touch (began on press, moved while pressed, ended on release), touch-screen fingers are touches with
// their own ids, typed text and composition go to the text-input client, Backspace deletes backward,
// Return inserts "\n", Ctrl+V (or Shift+Insert) pastes the clipboard's first line as typed text and
// Escape is the back key. A window close request stops the main run loop; minimising and restoring
// the window are the app leaving and returning to the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace reef {

// One platform touch: its identity and its position in view points, origin top left, Y down.
struct PlatformTouch {
    intptr_t identity;
    float x;
    float y;
};

// What the platform view takes from the input translator.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void touchesBegan(const PlatformTouch* touches, int count) = 0;
    virtual void touchesMoved(const PlatformTouch* touches, int count) = 0;
    virtual void touchesEnded(const PlatformTouch* touches, int count) = 0;
    virtual void touchesCancelled(const PlatformTouch* touches, int count) = 0;
    virtual void insertText(const std::string& utf8) = 0;
    // Text being composed and not yet committed.
    virtual void setMarkedText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void backKey(bool pressed) = 0;
    // The surface changed size.
    virtual void layoutChanged() = 0;
};

class InputTranslator {
public:
    // The identity the mouse's touch travels with.
    static constexpr intptr_t kMouseTouchIdentity = -1;

    // The one receiver of input (the platform view); null drops events.
    static void setSink(InputSink* sink);
    static InputSink* getSink();

    // Takes every pending platform event and hands it to the sink.
    static void pumpEvents();

    // Told when the app leaves the screen (true: the window is minimised or the system sends the app
    // to the background) and when it comes back (false); null: nobody is told.
    using LifecycleObserver = std::function<void(bool enteringBackground)>;
    static void setLifecycleObserver(const LifecycleObserver& observer);

    // Synthetic input, queued like real events (tests and scripted runs). Positions in view points;
    // finger positions normalised to 0..1 of the window. False when the event queue refused it.
    // PASTE: the Ctrl+V chord.
    enum class Key { BACKSPACE, RETURN, ESCAPE, PASTE };
    enum class Phase { DOWN, MOTION, UP };
    static bool postMouseButton(float x, float y, bool pressed);
    static bool postMouseMotion(float x, float y);
    static bool postFinger(int64_t fingerId, float normalizedX, float normalizedY, Phase phase);
    static bool postText(const std::string& utf8);
    static bool postKey(Key key, bool pressed);
    static bool postQuit();
    // Puts plain text on the desktop's clipboard (for a paste); false without a video subsystem.
    static bool setClipboardText(const std::string& utf8);
};

}  // namespace reef
