/*
 * Implements the text widget on top of a single Label child: each content, font and text-area
 * setter changes the label, then labelChanged resizes the widget from the label's size and marks
 * it for re-fitting. adaptRenderers later either leaves the label at its natural size or wraps it
 * to the widget's size and stretches it to fill, and centers it. Font setters go through
 * WidgetFont, whose result picks TrueType or system font.
 */
#include "ui/Text.h"

#include <new>

#include "2d/Label.h"
#include "ui/WidgetFont.h"

namespace reef {
namespace ui {

namespace {

constexpr int kLabelZOrder = -1;
constexpr int kLabelTag = -1;

}  // namespace

Text* Text::create()
{
    auto* widget = new (std::nothrow) Text();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

// Returns an autoreleased text widget set up with the given content and font, or null on failure.
Text* Text::create(const std::string& textContent, const std::string& fontName, int fontSize)
{
    auto* widget = new (std::nothrow) Text();
    if (widget != nullptr && widget->init(textContent, fontName, fontSize)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& fontName, int fontSize)
{
    if (!Widget::init()) {
        return false;
    }
    // Font name and size are set before the string, so the text is measured with the final font.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::initRenderer()
{
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, kLabelZOrder, kLabelTag);
}

void Text::labelChanged()
{
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

void Text::setString(const std::string& text)
{
    // Identical text is skipped, so re-setting it neither resizes the widget nor forces a re-fit.
    if (text == _labelRenderer->getString()) {
        return;
    }
    _labelRenderer->setString(text);
    labelChanged();
}

const std::string& Text::getString() const { return _labelRenderer->getString(); }

void Text::setFontName(const std::string& name)
{
    // apply receives whether the font is currently TrueType, and its result sets the new type.
    _type = WidgetFont::apply(_labelRenderer, name, _fontSize, _type == Type::TTF) ? Type::TTF : Type::SYSTEM;
    _fontName = name;
    labelChanged();
}

void Text::setFontSize(int size)
{
    WidgetFont::applySize(_labelRenderer, size, _type == Type::TTF);
    _fontSize = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size)
{
    _labelRenderer->setDimensions(size.width, size.height);
    // Kept as the custom size only when the widget's size is not ignored.
    if (!_ignoreSize) {
        _customSize = size;
    }
    labelChanged();
}

const Size& Text::getTextAreaSize() const { return _labelRenderer->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }

const Color4B& Text::getTextColor() const { return _labelRenderer->getTextColor(); }

Size Text::getNaturalSize()
{
    if (_ignoreSize) {
        return _labelRenderer->getContentSize();
    }
    // The dimensions are cleared to measure the text unwrapped, then set back to the widget size.
    _labelRenderer->setDimensions(0.0f, 0.0f);
    const Size natural = _labelRenderer->getContentSize();
    _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    return natural;
}

Node* Text::getVirtualRenderer() { return _labelRenderer; }

Size Text::getVirtualRendererSize() const { return _labelRenderer->getContentSize(); }

void Text::onSizeChanged()
{
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers()
{
    if (!_labelRendererAdaptDirty) {
        return;
    }
    _labelRendererAdaptDirty = false;
    if (_ignoreSize) {
        _labelRenderer->setDimensions(0.0f, 0.0f);
        _labelRenderer->setScale(1.0f);
    } else {
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size textSize = _labelRenderer->getContentSize();
        // A zero measured size would make the scale divide by zero, so the label keeps scale 1 and
        // is not repositioned.
        if (textSize.width <= 0.0f || textSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        // The wrapped label is stretched to fill the widget: text measuring 100x20 in a 200x40
        // widget gets scale 2 on both axes.
        _labelRenderer->setScaleX(_contentSize.width / textSize.width);
        _labelRenderer->setScaleY(_contentSize.height / textSize.height);
    }
    _labelRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

Widget* Text::createCloneInstance() { return Text::create(); }

void Text::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<Text*>(widget);
    if (model == nullptr) {
        return;
    }
    // Font comes before the string so the text is laid out with the model's font; content size is
    // copied last, overriding the size labelChanged set from the label.
    setFontName(model->_fontName);
    setFontSize(model->_fontSize);
    setString(model->getString());
    setTextHorizontalAlignment(model->_labelRenderer->getHorizontalAlignment());
    setTextVerticalAlignment(model->_labelRenderer->getVerticalAlignment());
    setTextAreaSize(model->_labelRenderer->getDimensions());
    setContentSize(model->getContentSize());
}

}  // namespace ui
}  // namespace reef
