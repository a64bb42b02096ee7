// The modal message box of the lobby side: a background, a title, a content text and a few buttons.
// It pops in with a short bounce, withholds every touch that does not hit one of its buttons, reports
// the pressed button to a callback and then removes itself.
#pragma once

#include <string>

#include "2d/ActionInstant.h"
#include "2d/Layer.h"

namespace reef {
class LabelTTF;
class Menu;
class Sprite;
namespace ui {
class Scale9Sprite;
}
}  // namespace reef

class PopupLayer : public reef::Layer {
public:
    // The button tags of the standard look.
    static constexpr int kTagOk = 0;
    static constexpr int kTagCancel = 1;
    // The window the dialog is laid out in, in design points.
    static constexpr float kWindowWidth = 1280.0f;
    static constexpr float kWindowHeight = 720.0f;
    static constexpr float kStandardWidth = 340.0f;
    static constexpr float kStandardHeight = 200.0f;
    static constexpr float kFontSize = 20.0f;

    static PopupLayer* create();
    ~PopupLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(reef::Touch* touch, reef::Event* event) override;

    // Background, size, title, empty content and the two buttons "确定" (tag 0) and "取消" (tag 1).
    void setupStandardDialog();
    void setTitle(const std::string& title, float fontSize);
    void setContentText(const std::string& text, float fontSize, int paddingX, int paddingY);
    // A button of the two images with a title; its tag tells the callback which one was pressed.
    bool addButton(const std::string& normalImage, const std::string& selectedImage, const std::string& title,
                   int tag);
    // The target is not retained; the callback receives the pressed button.
    void setCallbackFunc(reef::Ref* target, reef::SEL_CallFuncN callback);

    virtual reef::Menu* getMenuButton() const { return _menu; }
    virtual void setMenuButton(reef::Menu* menu);
    virtual reef::Sprite* getSprBackGround() const { return _sprBackGround; }
    virtual void setSprBackGround(reef::Sprite* sprite);
    virtual reef::ui::Scale9Sprite* getS9BackGround() const { return _s9BackGround; }
    virtual void setS9BackGround(reef::ui::Scale9Sprite* sprite);
    virtual reef::LabelTTF* getLabelTitle() const { return _labelTitle; }
    virtual void setLabelTitle(reef::LabelTTF* label);
    virtual reef::LabelTTF* getLabelContentText() const { return _labelContentText; }
    virtual void setLabelContentText(reef::LabelTTF* label);

    int getContentPaddingX() const { return _contentPaddingX; }
    int getContentPaddingY() const { return _contentPaddingY; }

protected:
    PopupLayer() = default;

    void buttonCallback(reef::Ref* sender);
    // A label of the dialog's font, centred horizontally and aligned to the top.
    static reef::LabelTTF* makeLabel(const std::string& text, float fontSize);

    int _contentPaddingX = 0;
    int _contentPaddingY = 0;
    reef::Ref* _callbackListener = nullptr;  // not retained
    reef::SEL_CallFuncN _callback = nullptr;
    reef::Menu* _menu = nullptr;
    reef::Sprite* _sprBackGround = nullptr;
    reef::ui::Scale9Sprite* _s9BackGround = nullptr;
    reef::LabelTTF* _labelTitle = nullptr;
    reef::LabelTTF* _labelContentText = nullptr;
};
