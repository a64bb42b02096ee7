// The single-line text input widget: a touch on it opens the keyboard, a touch elsewhere closes it;
// typed text goes to its editable label with an optional character limit and password mask, and the
// label's attach, detach, insert and delete steps come back as widget events in the next frame.
#pragma once

#include <functional>
#include <string>

#include "2d/FontDefinition.h"
#include "ui/Widget.h"

namespace reef {
namespace ui {

class UITextFieldTTF;

class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    static constexpr const char* kDefaultFontName = "Thonburi";
    static constexpr int kDefaultFontSize = 10;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);

    bool init() override;
    std::string getDescription() const override { return "TextField"; }

    // The typed text, never the mask or the placeholder.
    void setString(const std::string& text);
    const std::string& getString() const;
    void setPlaceHolder(const std::string& value);
    const std::string& getPlaceHolder() const;
    void setPlaceHolderColor(const Color4B& color);
    void setTextColor(const Color4B& color);
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);

    void setMaxLengthEnabled(bool enable);
    bool isMaxLengthEnabled() const;
    void setMaxLength(int length);
    int getMaxLength() const;
    // Switching the mask on hides the text already in the field at once; switching it off shows it.
    void setPasswordEnabled(bool enable);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const { return _passwordStyleText.c_str(); }

    void addEventListener(const ccTextFieldCallback& callback) { _textFieldEventCallback = callback; }
    void setTouchSize(const Size& size);
    Size getTouchSize() const { return Size(_touchWidth, _touchHeight); }

    bool hitTest(const Vec2& worldPoint) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onEnter() override;
    void update(float dt) override;

    virtual void detachFromIME();
    virtual Size getNaturalSize();

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    UITextFieldTTF* getTextFieldRenderer() const { return _textFieldRenderer; }

protected:
    TextField() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The widget size follows the renderer; the renderer is re-fitted before the next visit.
    void rendererChanged();
    void dispatchEvent(EventType type);

    UITextFieldTTF* _textFieldRenderer = nullptr;
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    ccTextFieldCallback _textFieldEventCallback;
    std::string _passwordStyleText;
    bool _textFieldRendererAdaptDirty = true;
    std::string _fontName = kDefaultFontName;
    int _fontSize = kDefaultFontSize;
    bool _fontIsTrueType = false;
};

}  // namespace ui
}  // namespace reef
