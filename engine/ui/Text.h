// The widget that shows one piece of text through a label, drawn with a TrueType font when the font name
// names an existing file and with the system font of that name otherwise.
#pragma once

#include <string>

#include "2d/FontDefinition.h"
#include "ui/Widget.h"

namespace reef {

class Label;

namespace ui {

class Text : public Widget {
public:
    enum class Type { SYSTEM = 0, TTF = 1 };

    static constexpr const char* kDefaultFontName = "Thonburi";
    static constexpr int kDefaultFontSize = 10;

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, int fontSize);

    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, int fontSize);
    std::string getDescription() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    // The text's own size, without the text-area box.
    virtual Size getNaturalSize();

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Label* getLabelRenderer() const { return _labelRenderer; }

protected:
    Text() = default;

    void initRenderer() override;
    void onPressStateChangedToNormal() override {}
    void onPressStateChangedToPressed() override {}
    void onPressStateChangedToDisabled() override {}
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The widget size follows the label; the label is re-fitted before the next visit.
    void labelChanged();

    std::string _fontName = kDefaultFontName;
    int _fontSize = kDefaultFontSize;
    Label* _labelRenderer = nullptr;
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
};

}  // namespace ui
}  // namespace reef
