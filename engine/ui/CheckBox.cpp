/*
 * Builds a check box from five Sprite renderers: background, selected background, cross, disabled
 * background and disabled cross. Releasing a touch flips the selection, shows or hides the cross
 * and fires both callbacks. Texture loads and size changes set per-renderer dirty flags, which
 * adaptRenderers clears through fit. The background's fitted scale is kept for the press-state
 * hooks, which apply it to the cross as well.
 */
#include "ui/CheckBox.h"

#include <new>

#include "2d/Sprite.h"

namespace reef {
namespace ui {

namespace {

constexpr int kRendererZOrder = -1;
constexpr int kRendererTag = -1;

}  // namespace

CheckBox::CheckBox() { setTouchEnabled(true); }

CheckBox* CheckBox::create()
{
    // A failed allocation or a failed init returns null; a failed init deletes the object first.
    auto* widget = new (std::nothrow) CheckBox();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType)
{
    auto* widget = new (std::nothrow) CheckBox();
    if (widget != nullptr &&
        widget->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool CheckBox::init()
{
    if (!Widget::init()) {
        return false;
    }
    setSelected(false);
    return true;
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                    const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                    TextureResType texType)
{
    // Runs the no-argument init first, so setSelected(false) has already run when the textures
    // load.
    if (!init()) {
        return false;
    }
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void CheckBox::initRenderer()
{
    _backGroundBoxRenderer = Sprite::create();
    _backGroundSelectedBoxRenderer = Sprite::create();
    _frontCrossRenderer = Sprite::create();
    _backGroundBoxDisabledRenderer = Sprite::create();
    _frontCrossDisabledRenderer = Sprite::create();
    for (Sprite* renderer : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                             _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer}) {
        addProtectedChild(renderer, kRendererZOrder, kRendererTag);
    }
}

void CheckBox::setSelected(bool selected)
{
    // The constructor's state is "selected", so this also hides the cross of a new check box.
    if (selected == _isSelected) {
        return;
    }
    _isSelected = selected;
    // Only the normal cross follows the selection here; the disabled cross is shown by the
    // disabled hook.
    _frontCrossRenderer->setVisible(_isSelected);
}

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType)
{
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

bool CheckBox::loadInto(Sprite* renderer, const std::string& name, TextureResType texType, std::string& storedName,
                        TextureResType& storedType)
{
    // An empty name, or a repeat of the stored name and type, loads nothing and returns false, so
    // no dirty flag is set.
    if (name.empty() || (storedName == name && storedType == texType)) {
        return false;
    }
    // Stored before loading, so even a type that loads nothing counts as loaded.
    storedName = name;
    storedType = texType;
    // Any type other than LOCAL or PLIST loads nothing but still returns true.
    switch (texType) {
    case TextureResType::LOCAL:
        renderer->setTexture(name);
        break;
    case TextureResType::PLIST:
        renderer->setSpriteFrame(name);
        break;
    }
    updateChildrenDisplayedRGBA();
    return true;
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType texType)
{
    if (loadInto(_backGroundBoxRenderer, name, texType, _backGroundFileName, _backGroundTexType)) {
        // Only the background image sets the widget's size; the other four are scaled to fit it.
        updateContentSizeWithTextureSize(_backGroundBoxRenderer->getContentSize());
        _backGroundBoxRendererAdaptDirty = true;
    }
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType texType)
{
    if (loadInto(_backGroundSelectedBoxRenderer, name, texType, _backGroundSelectedFileName,
                 _backGroundSelectedTexType)) {
        _backGroundSelectedBoxRendererAdaptDirty = true;
    }
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType texType)
{
    if (loadInto(_frontCrossRenderer, name, texType, _frontCrossFileName, _frontCrossTexType)) {
        _frontCrossRendererAdaptDirty = true;
    }
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType texType)
{
    if (loadInto(_backGroundBoxDisabledRenderer, name, texType, _backGroundDisabledFileName,
                 _backGroundDisabledTexType)) {
        _backGroundBoxDisabledRendererAdaptDirty = true;
    }
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType)
{
    if (loadInto(_frontCrossDisabledRenderer, name, texType, _frontCrossDisabledFileName,
                 _frontCrossDisabledTexType)) {
        _frontCrossDisabledRendererAdaptDirty = true;
    }
}

void CheckBox::releaseUpEvent()
{
    // The base handling runs first; then the selection flips, so a selected box becomes unselected
    // and dispatches UNSELECTED.
    Widget::releaseUpEvent();
    if (_isSelected) {
        setSelected(false);
        dispatchSelectChangedEvent(false);
    } else {
        setSelected(true);
        dispatchSelectChangedEvent(true);
    }
}

void CheckBox::dispatchSelectChangedEvent(bool selected)
{
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // The extra reference keeps the check box alive until both callbacks have returned, even if a
    // callback drops the last other reference.
    retain();
    // The typed callback runs before the generic one, which gets the event type as an int.
    if (_checkBoxEventCallback) {
        _checkBoxEventCallback(this, type);
    }
    if (_eventCallback) {
        _eventCallback(this, static_cast<int>(type));
    }
    release();
}

void CheckBox::onPressStateChangedToNormal()
{
    _backGroundBoxRenderer->setVisible(true);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    // The normal program state undoes the gray applied by the disabled hook.
    _backGroundBoxRenderer->setGLProgramState(getNormalGLProgramState());
    _frontCrossRenderer->setGLProgramState(getNormalGLProgramState());
    _backGroundBoxRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    // The cross takes the background's fitted scale, not the scale its own fit computed.
    _frontCrossRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    // The cross is only shown here, never hidden; hiding comes from setSelected or the disabled
    // hook.
    if (_isSelected) {
        _frontCrossRenderer->setVisible(true);
    }
}

void CheckBox::onPressStateChangedToPressed()
{
    _backGroundBoxRenderer->setGLProgramState(getNormalGLProgramState());
    _frontCrossRenderer->setGLProgramState(getNormalGLProgramState());
    // Without a selected background, both sprites grow by the zoom: a background scale of 1.5 with
    // zoom 0.1 gives 1.6 on each axis.
    if (_backGroundSelectedFileName.empty()) {
        _backGroundBoxRenderer->setScale(_backgroundTextureScaleX + _zoomScale, _backgroundTextureScaleY + _zoomScale);
        _frontCrossRenderer->setScale(_backgroundTextureScaleX + _zoomScale, _backgroundTextureScaleY + _zoomScale);
    } else {
        // With a selected background, it replaces the normal one, and the cross is left as it was.
        _backGroundBoxRenderer->setVisible(false);
        _backGroundSelectedBoxRenderer->setVisible(true);
        _backGroundBoxDisabledRenderer->setVisible(false);
        _frontCrossDisabledRenderer->setVisible(false);
    }
}

void CheckBox::onPressStateChangedToDisabled()
{
    // Gray is used unless both disabled images were given; a single disabled image is not enough
    // for the swap.
    if (_backGroundDisabledFileName.empty() || _frontCrossDisabledFileName.empty()) {
        _backGroundBoxRenderer->setGLProgramState(getGrayGLProgramState());
        _frontCrossRenderer->setGLProgramState(getGrayGLProgramState());
    } else {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundBoxDisabledRenderer->setVisible(true);
    }
    _backGroundSelectedBoxRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    // Any press zoom is undone by returning both to the background's fitted scale.
    _backGroundBoxRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    _frontCrossRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    // The disabled cross is shown for a selected box in either branch.
    if (_isSelected) {
        _frontCrossDisabledRenderer->setVisible(true);
    }
}

// The background always stands for the widget, whatever the state.
Node* CheckBox::getVirtualRenderer() { return _backGroundBoxRenderer; }

Size CheckBox::getVirtualRendererSize() const { return _backGroundBoxRenderer->getContentSize(); }

void CheckBox::onSizeChanged()
{
    Widget::onSizeChanged();
    // A new content size invalidates the fit of all five renderers.
    _backGroundBoxRendererAdaptDirty = true;
    _backGroundSelectedBoxRendererAdaptDirty = true;
    _frontCrossRendererAdaptDirty = true;
    _backGroundBoxDisabledRendererAdaptDirty = true;
    _frontCrossDisabledRendererAdaptDirty = true;
}

// With background true, the computed scale is also stored for the press-state hooks; an ignored
// size resets to scale 1. For example, content of 64 by 64 over a 32 by 32 texture gives 2 by 2.
void CheckBox::fit(Sprite* renderer, bool background)
{
    if (_ignoreSize) {
        renderer->setScale(1.0f);
        if (background) {
            _backgroundTextureScaleX = _backgroundTextureScaleY = 1.0f;
        }
    } else {
        const Size textureSize = renderer->getContentSize();
        // A texture with no area stays at scale 1 and is not positioned.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            if (background) {
                _backgroundTextureScaleX = _backgroundTextureScaleY = 1.0f;
            }
            return;
        }
        const float scaleX = _contentSize.width / textureSize.width;
        const float scaleY = _contentSize.height / textureSize.height;
        renderer->setScaleX(scaleX);
        renderer->setScaleY(scaleY);
        if (background) {
            _backgroundTextureScaleX = scaleX;
            _backgroundTextureScaleY = scaleY;
        }
    }
    renderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void CheckBox::adaptRenderers()
{
    // Each renderer is refitted only when dirty, and its flag is cleared afterwards.
    if (_backGroundBoxRendererAdaptDirty) {
        fit(_backGroundBoxRenderer, true);
        _backGroundBoxRendererAdaptDirty = false;
    }
    if (_backGroundSelectedBoxRendererAdaptDirty) {
        fit(_backGroundSelectedBoxRenderer, false);
        _backGroundSelectedBoxRendererAdaptDirty = false;
    }
    if (_frontCrossRendererAdaptDirty) {
        fit(_frontCrossRenderer, false);
        _frontCrossRendererAdaptDirty = false;
    }
    if (_backGroundBoxDisabledRendererAdaptDirty) {
        fit(_backGroundBoxDisabledRenderer, false);
        _backGroundBoxDisabledRendererAdaptDirty = false;
    }
    if (_frontCrossDisabledRendererAdaptDirty) {
        fit(_frontCrossDisabledRenderer, false);
        _frontCrossDisabledRendererAdaptDirty = false;
    }
}

Widget* CheckBox::createCloneInstance() { return CheckBox::create(); }

void CheckBox::copySpecialProperties(Widget* widget)
{
    // A model that is not a CheckBox copies nothing.
    auto* model = dynamic_cast<CheckBox*>(widget);
    if (model == nullptr) {
        return;
    }
    // loadInto skips empty names, so images the model never had stay unloaded.
    loadTextureBackGround(model->_backGroundFileName, model->_backGroundTexType);
    loadTextureBackGroundSelected(model->_backGroundSelectedFileName, model->_backGroundSelectedTexType);
    loadTextureFrontCross(model->_frontCrossFileName, model->_frontCrossTexType);
    loadTextureBackGroundDisabled(model->_backGroundDisabledFileName, model->_backGroundDisabledTexType);
    loadTextureFrontCrossDisabled(model->_frontCrossDisabledFileName, model->_frontCrossDisabledTexType);
    // setSelected only changes the cross when the states differ.
    setSelected(model->_isSelected);
    // The clone fires the same callbacks as the model.
    _checkBoxEventCallback = model->_checkBoxEventCallback;
    _eventCallback = model->_eventCallback;
    _zoomScale = model->_zoomScale;
    // The background scales are copied as they are; the next fit of the background, if it is
    // dirty, overwrites them.
    _backgroundTextureScaleX = model->_backgroundTextureScaleX;
    _backgroundTextureScaleY = model->_backgroundTextureScaleY;
}

}  // namespace ui
}  // namespace reef
