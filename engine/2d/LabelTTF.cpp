/*
 * Wraps one Label child and forwards every text setting to it, keeping this node's content size
 * equal to the child's. Setters mark the size dirty, and visit copies the child's size before
 * drawing. getContentSize and getBoundingBox copy it on every call, so readers between a setter
 * and the next frame still see the current size.
 */
#include "2d/LabelTTF.h"

#include <new>

#include "2d/Label.h"
#include "base/String.h"

namespace reef {

LabelTTF* LabelTTF::create(const std::string& string, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new (std::nothrow) LabelTTF();
    // A null inner label makes creation fail, since the forwarding methods dereference it without
    // checking.
    if (label != nullptr && label->_renderLabel != nullptr &&
        label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

LabelTTF::LabelTTF() : _renderLabel(Label::create())
{
    if (_renderLabel != nullptr) {
        // The child's bottom-left corner sits at this node's origin, while this node itself is
        // centred on its position.
        _renderLabel->setAnchorPoint(Vec2::ZERO);
        addChild(_renderLabel);
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Colour and opacity set on this node reach the text.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF::~LabelTTF() = default;

bool LabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    _renderLabel->setString(string);
    _renderLabel->setSystemFontSize(fontSize);
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _renderLabel->setAlignment(hAlignment, vAlignment);
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
    return true;
}

void LabelTTF::setString(const std::string& label)
{
    _renderLabel->setString(label);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const { return _renderLabel->getString(); }

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) { _renderLabel->setBlendFunc(blendFunc); }

const BlendFunc& LabelTTF::getBlendFunc() const { return _renderLabel->getBlendFunc(); }

// Flipping goes through the child's scale. Passing false sets scale 1, which replaces any other X
// scale on the child.
void LabelTTF::setFlippedX(bool flippedX) { _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f); }

void LabelTTF::setFlippedY(bool flippedY) { _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f); }

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment)
{
    // The vertical alignment is read back so that only the horizontal one changes.
    _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
    _contentDirty = true;
}

void LabelTTF::setDimensions(const Size& dimensions)
{
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _contentDirty = true;
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_contentDirty) {
        // This runs before Node::visit so the transform built there uses the child's current size.
        Node::setContentSize(_renderLabel->getContentSize());
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

const Size& LabelTTF::getContentSize() const
{
    // const_cast lets a const getter refresh the stored size from the child on each call.
    const_cast<LabelTTF*>(this)->Node::setContentSize(_renderLabel->getContentSize());
    return Node::getContentSize();
}

Rect LabelTTF::getBoundingBox() const
{
    const_cast<LabelTTF*>(this)->Node::setContentSize(_renderLabel->getContentSize());
    return Node::getBoundingBox();
}

std::string LabelTTF::getDescription() const
{
    return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                               _renderLabel->getSystemFontName().c_str(),
                               static_cast<double>(_renderLabel->getSystemFontSize()), _renderLabel->getString().c_str());
}

}  // namespace reef
