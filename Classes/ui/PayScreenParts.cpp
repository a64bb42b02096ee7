/*
 * Builds the nodes of the recharge screens from shared defaults and checks the amount text they
 * read. Every add* helper creates a node, sets its anchor, position and look, and then adds it to
 * the given parent under a z-order and name. It returns the node so callers can adjust it further.
 * Images go through asset for their folder prefix, and texts and fields use the one cached font.
 * sceneHolding in the header uses makeScene and addMainLayer to wrap a screen in a named scene.
 */
#include "ui/PayScreenParts.h"

#include <algorithm>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "handle/GameAssetConstants.h"
#include "handle/TextEncoding.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/TextField.h"

using namespace reef;

namespace {

constexpr const char* kMainLayerName = "mainLayer";
// One size serves as the text area, touch area and content size of every field.
const Size kFieldArea(587.0f, 47.0f);

}  // namespace

const Color4B PayScreenParts::kBlack(0, 0, 0, 255);
const Color4B PayScreenParts::kGrey(166, 166, 166, 255);
const Color4B PayScreenParts::kOrange(255, 127, 0, 255);
const Color4B PayScreenParts::kRed(255, 0, 0, 255);

const std::string& PayScreenParts::gameFont()
{
    // The function-local static converts the font name once, at the first call, and every later
    // call returns the same string.
    static const std::string font = a2u(kFontName);
    return font;
}

std::string PayScreenParts::asset(const std::string& image)
{
    return std::string(kAssetPrefix) + image;
}

Sprite* PayScreenParts::addSprite(Node* parent, const std::string& image, const Vec2& position, int z,
                                  const std::string& name, const Vec2& anchor)
{
    Sprite* sprite = Sprite::create(asset(image));
    if (sprite == nullptr) {
        log("pay screen: the picture \"%s\" is missing", asset(image).c_str());
        sprite = Sprite::create();
    }
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    parent->addChild(sprite, z, name);
    return sprite;
}

ui::Text* PayScreenParts::addText(Node* parent, const std::string& text, int size, const Color4B& colour,
                                  const Vec2& position, int z, const std::string& name, const Vec2& anchor)
{
    ui::Text* label = ui::Text::create(text, gameFont(), size);
    label->setAnchorPoint(anchor);
    label->setTextColor(colour);
    label->setTextHorizontalAlignment(TextHAlignment::LEFT);
    label->setPosition(position);
    parent->addChild(label, z, name);
    return label;
}

ui::Button* PayScreenParts::addButton(Node* parent, const std::string& normal, const std::string& pressed,
                                      const Vec2& position, int z, const std::string& name,
                                      const ui::Widget::ccWidgetTouchCallback& handler, const Vec2& anchor)
{
    ui::Button* button = ui::Button::create(asset(normal), asset(pressed));
    button->setAnchorPoint(anchor);
    button->setPosition(position);
    button->addTouchEventListener(handler);
    parent->addChild(button, z, name);
    return button;
}

ui::TextField* PayScreenParts::addField(Node* parent, const Vec2& position, int z, const std::string& name,
                                        int maxLength, bool password)
{
    ui::TextField* field = ui::TextField::create("", gameFont(), kTextSize);
    field->setTextColor(kBlack);
    // Both the text colour and the node colour are set to black.
    field->setColor(Color3B(0, 0, 0));
    field->ignoreContentAdaptWithSize(false);
    field->setTextAreaSize(kFieldArea);
    field->setTouchSize(kFieldArea);
    field->setContentSize(kFieldArea);
    field->setMaxLengthEnabled(true);
    field->setMaxLength(maxLength);
    field->setTextHorizontalAlignment(TextHAlignment::LEFT);
    field->setPasswordEnabled(password);
    field->setAnchorPoint(Vec2(0, 0));
    field->setPosition(position);
    parent->addChild(field, z, name);
    return field;
}

bool PayScreenParts::leadingAmount(const std::string& text, int32_t* amount)
{
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    // Nine digits at most means the value stays at or below 999,999,999, under 2^31 − 1, so the
    // loop cannot overflow. "1234abc" gives 1234, and "abc" gives 0 with true.
    if (digits > kMaxAmountDigits) {
        return false;
    }
    int32_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    *amount = value;
    return true;
}

bool PayScreenParts::allDigits(const std::string& text)
{
    // An empty text passes, because all_of over no characters is true.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool PayScreenParts::alphanumeric(const std::string& text)
{
    // Only ASCII ranges count; any byte of a multi-byte character fails. An empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

Scene* PayScreenParts::makeScene()
{
    // Kept out of line so the header template needs only a forward-declared Scene.
    return Scene::create();
}

void PayScreenParts::addMainLayer(Scene* scene, Node* layer, const char* sceneName)
{
    // The scene is named even when the layer is null, so the caller gets a named but empty scene
    // and a log line.
    scene->setName(sceneName);
    if (layer != nullptr) {
        scene->addChild(layer, 0, kMainLayerName);
    } else {
        log("%s: the screen could not be made", sceneName);
    }
}
