// A horizontal slider: a track, a progress image filling it from the left up to the percentage, and a
// ball the user drags. The value is a whole percentage from 0 to 100.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace reef {

class Sprite;

namespace ui {

class Scale9Sprite;

// Derives from Widget, which drives it through the overridden renderer, size, touch, press-state
// and clone hooks.
class Slider : public Widget {
public:
    // The only event; percentChangedEvent sends it to the member-function listener and, as the int
    // 0, to the Widget callback.
    enum class EventType { ON_PERCENTAGE_CHANGED = 0 };
    using SEL_SlidPercentChangedEvent = void (Ref::*)(Ref*, EventType);

    // Returns an autoreleased slider, or null if allocation or init fails.
    static Slider* create();
    std::string getDescription() const override { return "Slider"; }

    void loadBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // Clamped to 0..100; sends no event.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // One target and selector at a time; a second call replaces the first.
    void addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsetsBarRenderer(const Rect& capInsets);
    void setCapInsetProgressBarRenderer(const Rect& capInsets);
    // The amount added to the ball's scale while pressed, used only when no pressed texture is
    // loaded.
    void setZoomScale(float scale) { _zoomScale = scale; }

    // Only the normal ball sprite's rectangle counts, not the track.
    bool hitTest(const Vec2& worldPoint) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }

protected:
    // Protected so instances come from create, which runs init.
    Slider();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    // Re-fits only the renderers whose dirty flags are set.
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The whole percentage a point of the slider's node space stands for, within 0..100.
    int percentAt(const Vec2& worldPoint) const;
    void percentChangedEvent();
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    void loadBall(Sprite* renderer, const std::string& name, TextureResType texType);

    Scale9Sprite* _barRenderer = nullptr;
    Scale9Sprite* _progressBarRenderer = nullptr;
    // Bar texture size at load, used to scale the bar without scale-9.
    Size _barTextureSize;
    Size _progressBarTextureSize;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;
    // The content width, set on each bar re-fit; 0 until the first one.
    float _barLength = 0.0f;
    int _percent = 0;
    bool _scale9Enabled = false;
    // The ignore-size choice to restore when scale-9 is turned off.
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    // Base scale the press-state hooks give the normal ball sprite, and zoom from when pressed.
    float _sliderBallNormalTextureScaleX = 1.0f;
    float _sliderBallNormalTextureScaleY = 1.0f;
    // Recorded texture names; an empty name means none loaded, which the press-state hooks and
    // cloning rely on.
    std::string _textureFile;
    std::string _progressBarTextureFile;
    std::string _slidBallNormalTextureFile;
    std::string _slidBallPressedTextureFile;
    std::string _slidBallDisabledTextureFile;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    Ref* _sliderEventListener = nullptr;  // not retained
    SEL_SlidPercentChangedEvent _sliderEventSelector = nullptr;
    TextureResType _barTexType = TextureResType::LOCAL;
    TextureResType _progressBarTexType = TextureResType::LOCAL;
    TextureResType _ballNTexType = TextureResType::LOCAL;
    TextureResType _ballPTexType = TextureResType::LOCAL;
    TextureResType _ballDTexType = TextureResType::LOCAL;
    // Both start set so the first adaptRenderers fits the bars.
    bool _barRendererAdaptDirty = true;
    bool _progressBarRendererDirty = true;
};

}  // namespace ui
}  // namespace reef
