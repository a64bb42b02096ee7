// The platform view everything is drawn in: owns the renderer with the GL context and surface,
// presents each frame, hands touches to the GL view, is the keyboard's text-input client (typed text
// and backspace go to the input-method dispatcher) and turns keyboard notifications into records in
// design coordinates.
#pragma once

#include <memory>
#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "platform/linux/InputTranslator.h"
#include "platform/linux/SoftKeyboard.h"
#include "renderer/GL.h"

namespace reef {

class ES2Renderer;
class GLContext;

class EAGLView : public InputSink {
public:
    // Colour formats of the drawable.
    static const char* const kColorFormatRGBA8;
    static const char* const kColorFormatRGB565;
    // The most touches one touch callback carries; further ones are dropped.
    static constexpr int kMaxTouchesPerCallback = 10;
    // Size of the platform's small system font, in points; the caret sits this far above the keyboard.
    static constexpr float kSmallSystemFontSize = 12.0f;

    // Makes the view, its surface and context, or null when OpenGL ES 2.0 is not available.
    // frame: in points. pixelFormat: one of the two colour formats. depthFormat: 0 for none.
    static std::unique_ptr<EAGLView> viewWithFrame(const Rect& frame, const std::string& pixelFormat,
                                                   GLenum depthFormat, bool preserveBackbuffer,
                                                   bool multiSampling, unsigned int numberOfSamples);
    static std::unique_ptr<EAGLView> viewWithFrame(const Rect& frame);

    ~EAGLView() override;

    // The surface size in pixels.
    int getWidth() const;
    int getHeight() const;
    float contentScaleFactor() const { return _contentScaleFactor; }
    const Rect& bounds() const { return _frame; }

    // Presents the finished frame.
    void swapBuffers();
    // Open and close the soft keyboard.
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // Re-reads the drawable's size and draws a frame at once.
    void layoutSubviews();
    // The view is put into a window: input and keyboard notifications reach it from now on.
    void didMoveToWindow();
    // The view leaves its window: no more input reaches it.
    void removeFromSuperview();

    GLContext* context() const;
    const Size& surfaceSize() const { return _size; }
    const std::string& pixelFormat() const { return _pixelformat; }
    GLenum depthFormat() const { return _depthFormat; }
    bool multiSampling() const { return _multiSampling; }
    bool isDiscardFramebufferSupported() const { return _discardFramebufferSupported; }
    bool isKeyboardShown() const { return _isKeyboardShown; }
    const Rect& caretRect() const { return _caretRect; }
    const std::string& markedText() const { return _markedText; }
    // The last keyboard will-show notification, when one arrived.
    const KeyboardNotice* keyboardShowNotification() const { return _keyboardShowNotification.get(); }

    // A colour format name to its GL internal format: the 565 format or RGBA8.
    static GLenum convertPixelFormat(const std::string& pixelFormat);

    // Input from the platform (InputSink).
    void touchesBegan(const PlatformTouch* touches, int count) override;
    void touchesMoved(const PlatformTouch* touches, int count) override;
    void touchesEnded(const PlatformTouch* touches, int count) override;
    void touchesCancelled(const PlatformTouch* touches, int count) override;
    void insertText(const std::string& utf8) override;
    void setMarkedText(const std::string& utf8) override;
    void deleteBackward() override;
    void backKey(bool pressed) override;
    void layoutChanged() override { layoutSubviews(); }
    // Commits composed text as typed text.
    void unmarkText();
    // With multiple touch off, only the first touch down reaches the game until it ends; touches
    // that begin meanwhile are dropped with all their phases. On by default.
    void setMultipleTouchEnabled(bool enabled);
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    bool hasText() const { return false; }

    // A keyboard notification of the platform (frames in view points).
    void onUIKeyboardNotification(const KeyboardNotice& notice);

private:
    EAGLView() = default;
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    bool setupSurface();
    void handleTouchesAfterKeyboardShow();
    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
    void forwardTouches(TouchPhase phase, const PlatformTouch* touches, int count);

    std::unique_ptr<ES2Renderer> _renderer;
    std::string _pixelformat;
    GLenum _depthFormat = 0;
    bool _preserveBackbuffer = false;
    Size _size;
    bool _discardFramebufferSupported = false;
    unsigned int _requestedSamples = 0;
    bool _isUseUITextField = true;
    std::string _markedText;
    Rect _caretRect;
    Rect _originalRect;
    std::unique_ptr<KeyboardNotice> _keyboardShowNotification;
    bool _isKeyboardShown = false;
    bool _multiSampling = false;
    Rect _frame;
    float _contentScaleFactor = 1.0f;
    bool _inWindow = false;
    bool _multipleTouchEnabled = true;
    // The one touch that reaches the game while multiple touch is off.
    bool _soleTouchDown = false;
    intptr_t _soleTouch = 0;
};

}  // namespace reef
