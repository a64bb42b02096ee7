// The push button: normal, pressed and disabled images, each through its own nine-slice sprite, and an
// optional title. Without a pressed image the normal image and the title grow by the zoom scale while
// pressed; without a disabled image the normal image turns gray when disabled.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace reef {

class Label;

namespace ui {

class Scale9Sprite;

class Button : public Widget {
public:
    static constexpr const char* kDefaultTitleFontName = "Thonburi";
    static constexpr int kDefaultTitleFontSize = 10;
    static constexpr float kDefaultZoomScale = 0.1f;

    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);

    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType);
    std::string getDescription() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return _fontName; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    Label* getTitleRenderer() const { return _titleRenderer; }

    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    // The larger of the title's and the normal image's widths and heights.
    virtual Size getNormalSize() const;

    void ignoreContentAdaptWithSize(bool ignore) override;
    // A button without area (its image could not be loaded) takes no touch, not even on its position.
    bool hitTest(const Vec2& worldPoint) const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisableRenderer; }

protected:
    Button();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void updateContentSize();
    // One image into one renderer: false when nothing changed. The texture size is the renderer's size,
    // or the missing-image size when the image could not be loaded.
    bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType, std::string& storedName,
                  TextureResType& storedType, Size& textureSize);
    // Fits one renderer to the content size; scaleX and scaleY (may be null) remember the scale.
    void fit(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY);
    void applyCapInsets(Scale9Sprite* renderer, const Rect& capInsets, const Size& textureSize, Rect& stored);
    void resetScales();

    Scale9Sprite* _buttonNormalRenderer = nullptr;
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisableRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    float _zoomScale = kDefaultZoomScale;
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    float _normalTextureScaleXInSize = 1.0f;
    float _normalTextureScaleYInSize = 1.0f;
    float _pressedTextureScaleXInSize = 1.0f;
    float _pressedTextureScaleYInSize = 1.0f;
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    std::string _fontName = kDefaultTitleFontName;
    int _fontSize = kDefaultTitleFontSize;
    bool _titleIsTrueType = false;
};

}  // namespace ui
}  // namespace reef
