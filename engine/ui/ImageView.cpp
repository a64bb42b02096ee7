/*
 * Implements a picture widget backed by one nine-slice sprite that is held as a protected child.
 * Loading an image records its name, kind and size and marks the renderer dirty; a size change
 * marks it dirty too, and adaptRenderers later refits the sprite once for each dirty state.
 * Turning nine-slice on forces explicit sizing and remembers the previous ignore-size setting, so
 * turning it off restores that setting. Cap insets are clamped against the loaded texture size
 * before use.
 */
#include "ui/ImageView.h"

#include <new>

#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace reef {
namespace ui {

namespace {

constexpr int kRendererZOrder = -1;
constexpr int kRendererTag = -1;

}  // namespace

ImageView* ImageView::create()
{
    // Allocation failure and failed init both give null; deleting a null pointer does nothing.
    auto* widget = new (std::nothrow) ImageView();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType)
{
    auto* widget = new (std::nothrow) ImageView();
    if (widget != nullptr && widget->init(imageFileName, texType)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool ImageView::init()
{
    if (!Widget::init()) {
        return false;
    }
    _imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType)
{
    if (!Widget::init()) {
        return false;
    }
    // The load result is not checked, so this init succeeds whenever the base init does.
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::initRenderer()
{
    _imageRenderer = Scale9Sprite::create();
    // Nine-slice starts off, matching the initial false of _scale9Enabled.
    _imageRenderer->setScale9Enabled(false);
    addProtectedChild(_imageRenderer, kRendererZOrder, kRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType)
{
    // A repeat of the same name and kind is skipped, so reloading the same file does not reset the
    // sizes.
    if (fileName.empty() || (_textureFile == fileName && _imageTexType == texType)) {
        return;
    }
    _textureFile = fileName;
    _imageTexType = texType;
    switch (texType) {
    case TextureResType::LOCAL:
        _imageRenderer->initWithFile(fileName);
        break;
    case TextureResType::PLIST:
        _imageRenderer->initWithSpriteFrameName(fileName);
        break;
    }
    // The texture size is read back from the sprite after loading; cap-inset clamping and the
    // scale in imageTextureScaleChangedWithSize both depend on it.
    _imageTextureSize = _imageRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _imageRenderer->setScale9Enabled(enabled);
    if (_scale9Enabled) {
        // The override below writes false into _prevIgnoreSize, so the value read before the call
        // is written back afterwards; this order keeps the user's setting for when nine-slice is
        // turned off.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Re-clamps the stored insets and, now that nine-slice may be on, hands them to the sprite.
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    // While nine-slice is on, a request to ignore size is dropped so the widget keeps an explicit
    // size; turning ignore off is always passed through.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    // The clamped value is stored even while nine-slice is off, so a later setScale9Enabled(true)
    // applies it.
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled) {
        _imageRenderer->setCapInsets(_capInsets);
    }
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer; }

void ImageView::onSizeChanged()
{
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers()
{
    // Refits at most once per dirty state, however many size or texture changes came before.
    if (_imageRendererAdaptDirty) {
        imageTextureScaleChangedWithSize();
        _imageRendererAdaptDirty = false;
    }
}

void ImageView::imageTextureScaleChangedWithSize()
{
    if (_ignoreSize) {
        if (!_scale9Enabled) {
            _imageRenderer->setScale(1.0f);
        }
    } else if (_scale9Enabled) {
        _imageRenderer->setPreferredSize(_contentSize);
        _imageRenderer->setScale(1.0f);
    } else {
        // A texture with zero or negative width or height would divide by zero, so the scale is
        // reset to 1; the early return also skips recentering.
        if (_imageTextureSize.width <= 0.0f || _imageTextureSize.height <= 0.0f) {
            _imageRenderer->setScale(1.0f);
            return;
        }
        // Example: a 50x20 texture shown at a content size of 100x40 gets scale 2 on both axes.
        _imageRenderer->setScaleX(_contentSize.width / _imageTextureSize.width);
        _imageRenderer->setScaleY(_contentSize.height / _imageTextureSize.height);
    }
    _imageRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

Widget* ImageView::createCloneInstance() { return ImageView::create(); }

void ImageView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ImageView*>(widget);
    if (model == nullptr) {
        return;
    }
    // Copied before setScale9Enabled, which reads or overwrites it; loadTexture then runs before
    // setCapInsets so the insets are clamped against the model's texture size.
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    loadTexture(model->_textureFile, model->_imageTexType);
    setCapInsets(model->_capInsets);
}

}  // namespace ui
}  // namespace reef
