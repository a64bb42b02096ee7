// A two-state toggle drawn from a background, a pressed background, a cross and disabled variants; each
// tap that ends on it flips the state and reports it.
#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace reef {

class Sprite;

namespace ui {

class CheckBox : public Widget {
public:
    // The values are fixed at 0 and 1, so code that stores or compares them as integers sees
    // SELECTED as 0 and UNSELECTED as 1.
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    static CheckBox* create();
    // Builds a check box from five image names at once: normal background, pressed background,
    // cross, disabled background and disabled cross, all loaded with one texture kind.
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);

    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType);
    std::string getDescription() const override { return "CheckBox"; }

    // Loads all five images with a single texture kind; the per-image loaders below allow mixing
    // kinds.
    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);

    bool isSelected() const { return _isSelected; }
    // Only one listener is held: a second call replaces the first rather than adding to it.
    void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Sprite* getBackGroundRenderer() const { return _backGroundBoxRenderer; }
    Sprite* getBackGroundSelectedRenderer() const { return _backGroundSelectedBoxRenderer; }
    Sprite* getFrontCrossRenderer() const { return _frontCrossRenderer; }
    Sprite* getBackGroundDisabledRenderer() const { return _backGroundBoxDisabledRenderer; }
    Sprite* getFrontCrossDisabledRenderer() const { return _frontCrossDisabledRenderer; }

protected:
    // Instances come from the create factories rather than direct construction.
    CheckBox();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void releaseUpEvent() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void setSelected(bool selected);
    void dispatchSelectChangedEvent(bool selected);
    // Loads one image into one renderer; false when nothing changed.
    bool loadInto(Sprite* renderer, const std::string& name, TextureResType texType, std::string& storedName,
                  TextureResType& storedType);
    void fit(Sprite* renderer, bool background);

    // One sprite per image, each starting as null; the getters above hand out these same pointers.
    Sprite* _backGroundBoxRenderer = nullptr;
    Sprite* _backGroundSelectedBoxRenderer = nullptr;
    Sprite* _frontCrossRenderer = nullptr;
    Sprite* _backGroundBoxDisabledRenderer = nullptr;
    Sprite* _frontCrossDisabledRenderer = nullptr;
    // Starts true, before any image is loaded or any tap happens.
    bool _isSelected = true;
    ccCheckBoxCallback _checkBoxEventCallback;
    // Each texture kind sits beside the file name below for the same image; loadInto receives both
    // members of a pair by reference, so it can compare a request with what is loaded and record
    // the new values.
    TextureResType _backGroundTexType = TextureResType::LOCAL;
    TextureResType _backGroundSelectedTexType = TextureResType::LOCAL;
    TextureResType _frontCrossTexType = TextureResType::LOCAL;
    TextureResType _backGroundDisabledTexType = TextureResType::LOCAL;
    TextureResType _frontCrossDisabledTexType = TextureResType::LOCAL;
    float _zoomScale = 0.1f;
    // Background scale factors start at 1, which leaves the background unscaled until they are
    // set.
    float _backgroundTextureScaleX = 1.0f;
    float _backgroundTextureScaleY = 1.0f;
    std::string _backGroundFileName;
    std::string _backGroundSelectedFileName;
    std::string _frontCrossFileName;
    std::string _backGroundDisabledFileName;
    std::string _frontCrossDisabledFileName;
    // One flag per renderer, all starting set, so every image counts as needing adaptation before
    // first use.
    bool _backGroundBoxRendererAdaptDirty = true;
    bool _backGroundSelectedBoxRendererAdaptDirty = true;
    bool _frontCrossRendererAdaptDirty = true;
    bool _backGroundBoxDisabledRendererAdaptDirty = true;
    bool _frontCrossDisabledRendererAdaptDirty = true;
};

}  // namespace ui
}  // namespace reef
