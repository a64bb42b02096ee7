// The pieces the recharge screens are built from: sprites, texts, buttons and text fields placed by
// design position with anchor (0, 0), images named relative to the asset folder, the UI font, and
// the amount parsing the screens share.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "base/Types.h"
#include "math/Vec2.h"
#include "ui/Widget.h"

namespace reef {
class Node;
class Scene;
class Sprite;
namespace ui {
class Button;
class Text;
class TextField;
}  // namespace ui
}  // namespace reef

class PayScreenParts {
public:
    // Text sizes of the screens.
    static constexpr int kTextSize = 30;
    static constexpr int kResultTextSize = 40;
    // Colours the screens use for texts.
    static const reef::Color4B kBlack;
    static const reef::Color4B kGrey;
    static const reef::Color4B kOrange;
    static const reef::Color4B kRed;
    // Digits the recharge amounts may have: more cannot be a valid amount and would not fit 32 bits.
    static constexpr size_t kMaxAmountDigits = 9;

    // The UI font ("宋体").
    static const std::string& gameFont();
    // The asset path of an image named relative to the asset folder.
    static std::string asset(const std::string& image);

    // A sprite of the image (an empty one, logged, when the image is missing), added to the parent.
    static reef::Sprite* addSprite(reef::Node* parent, const std::string& image, const reef::Vec2& position,
                                   int z, const std::string& name, const reef::Vec2& anchor = reef::Vec2(0, 0));
    // A left-aligned text in the UI font.
    static reef::ui::Text* addText(reef::Node* parent, const std::string& text, int size, const reef::Color4B& colour,
                                   const reef::Vec2& position, int z, const std::string& name,
                                   const reef::Vec2& anchor = reef::Vec2(0, 0));
    // A button of two images bound to the handler.
    static reef::ui::Button* addButton(reef::Node* parent, const std::string& normal, const std::string& pressed,
                                       const reef::Vec2& position, int z, const std::string& name,
                                       const reef::ui::Widget::ccWidgetTouchCallback& handler,
                                       const reef::Vec2& anchor = reef::Vec2(0, 0));
    // A text field of a fixed 587 x 47 text and touch area, black, left-aligned, with a length limit.
    static reef::ui::TextField* addField(reef::Node* parent, const reef::Vec2& position, int z,
                                         const std::string& name, int maxLength, bool password);

    // The text's leading decimal digits as a number (0 when it starts with none); false when they
    // are more than kMaxAmountDigits.
    static bool leadingAmount(const std::string& text, int32_t* amount);
    // Whether every character is a decimal digit.
    static bool allDigits(const std::string& text);
    // Whether every character is an ASCII letter or digit.
    static bool alphanumeric(const std::string& text);

    // A new node of the class (no-throw allocation, then init), autoreleased; null when init fails.
    template <typename NodeType>
    static NodeType* createNode();

    // A new scene named after its layer, holding a new Screen (Screen::create) at z 0 as "mainLayer".
    template <typename Screen>
    static reef::Scene* sceneHolding(const char* sceneName);
    static reef::Scene* makeScene();
    static void addMainLayer(reef::Scene* scene, reef::Node* layer, const char* sceneName);
};

template <typename NodeType>
NodeType* PayScreenParts::createNode()
{
    auto* node = new (std::nothrow) NodeType();
    if (node != nullptr && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

template <typename Screen>
reef::Scene* PayScreenParts::sceneHolding(const char* sceneName)
{
    reef::Scene* scene = makeScene();
    addMainLayer(scene, Screen::create(), sceneName);
    return scene;
}
