// The text node: draws its UTF-8 text from a TrueType font through a shared glyph atlas, from a bitmap
// font, from a character map, or as one texture rendered by the system-font text renderer. For the atlas
// kinds the label is itself the batch of atlas page 0 (and owns one batch per further page) and every
// visible letter is one quad. Layout, glyph rendering and texture work happen lazily before a visit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontDefinition.h"
#include "2d/LabelProtocol.h"
#include "2d/SpriteBatchNode.h"
#include "renderer/CustomCommand.h"

namespace reef {

class EventListenerCustom;
class Sprite;
class Texture2D;

enum class LabelEffect : int32_t {
    NORMAL = 0,
    OUTLINE = 1,
    GLOW = 3,
};

class Label : public SpriteBatchNode, public LabelProtocol {
public:
    enum class LabelType : int32_t {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        SYSTEM_FONT = 3,
    };

    // One laid-out UTF-16 unit: its definition and where its glyph box's top-left corner lies (points).
    struct LetterInfo {
        FontLetterDefinition def;
        Vec2 position;
        Size contentSize;
        int atlasIndex = 0;
    };

    // Name and size a new label draws with before any font is given.
    static const char* const DEFAULT_SYSTEM_FONT;
    static constexpr float kDefaultSystemFontSize = 12.0f;

    // An empty system-font label, left and top aligned.
    static Label* create();
    // A TrueType label when fontName is an existing file, a system-font label otherwise.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                         TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file is missing or cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    // The atlas argument is not kept (every creator passes none); derived nodes build on an empty label.
    explicit Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false,
                   bool useA8Shader = false);
    ~Label() override;

    // ---- fonts: false (and the label back to the default system font) when the font cannot be loaded ----
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    // ---- text ----
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _originalUTF8String; }

    // ---- colour and effects ----
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // The blur radius is accepted and not used: the shadow is always hard.
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType labels only; switches them to a distance-field atlas.
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();

    virtual void updateContent();
    // A sprite over the letter's quad that the caller may move, scale or fade; null for system-font labels,
    // out-of-range indices and letters that are not drawn.
    virtual Sprite* getLetter(int lettetIndex);
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual void alignText();
    virtual void updateShaderProgram();

    // ---- geometry ----
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    float getMaxLineWidth() const { return _maxLineWidth; }
    int getStringLength() const { return static_cast<int>(_currentUTF16String.length()); }
    int getStringNumLines() const;

    // ---- inspection ----
    LabelType getLabelType() const { return _currentLabelType; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    float getCommonLineHeight() const;
    const std::u16string& getCurrentUTF16String() const { return _currentUTF16String; }
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    int getLetterCount() const { return _limitShowCount; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowNode() const { return _shadowNode; }
    float getFontScale() const { return _fontScale; }
    const FontDefinition& getFontDefinition() const { return _fontDefinition; }
    bool isShadowEnabled() const { return _shadowEnabled; }

    // ---- node and blend overrides ----
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return SpriteBatchNode::getBlendFunc(); }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setScale(float scale) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    float getScaleX() const override;
    float getScaleY() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    using SpriteBatchNode::addChild;
    // Letters, pages and the text sprite are placed by the label itself.
    void addChild(Node* child, int zOrder, int tag) override;
    void sortAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    std::string getDescription() const override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

protected:
    friend class LabelTextFormatter;

    void reset();
    void onDraw(const Mat4& transform, bool transformUpdated);
    void drawShadowWithoutBlur();
    void drawTextSprite(Renderer* renderer, uint32_t parentFlags);
    void createSpriteWithFontDefinition();
    void updateFont();
    void updateQuads();
    void updateColor() override;
    void computeStringNumLines();
    void computeHorizontalKernings(const std::u16string& text);
    // Records letter i of the layout, growing the records when needed.
    void recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex);
    void recordPlaceholderInfo(int spriteIndex);
    void setFontScale(float fontScale) { _fontScale = fontScale; }
    void onPurgeFontAtlas(void* atlas);
    void onResetFontAtlas(void* atlas);

    std::string _bmFontPath;
    bool _isOpacityModifyRGB = false;
    bool _contentDirty = false;
    bool _systemFontDirty = false;
    std::string _systemFont;
    float _systemFontSize = kDefaultSystemFontSize;
    LabelType _currentLabelType = LabelType::SYSTEM_FONT;

    std::vector<SpriteBatchNode*> _batchNodes;  // element 0 is the label itself; the others are children
    FontAtlas* _fontAtlas = nullptr;            // one reference held (through the atlas cache)
    std::vector<LetterInfo> _lettersInfo;       // grows, never shrinks
    TTFConfig _fontConfig;

    Sprite* _textSprite = nullptr;  // a child (system font only)
    FontDefinition _fontDefinition;
    bool _fontDefinitionSupplied = false;

    Sprite* _reusedLetter = nullptr;  // retained; only computes letter quads
    Rect _reusedRect;
    int _limitShowCount = 0;  // letters filled by the last layout

    float _commonLineHeight = 0.0f;  // pixels
    std::vector<int> _horizontalKernings;  // one per unit of the current text, pixels
    float _maxLineWidth = 0.0f;            // points; 0 = no wrapping
    Size _labelDimensions;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    int _currNumLines = -1;
    std::u16string _currentUTF16String;  // the laid-out text (wrapping inserts line breaks)
    std::string _originalUTF8String;
    float _fontScale = 1.0f;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4B _effectColor;
    Color4F _effectColorF = Color4F(0, 0, 0, 1);
    int _uniformEffectColor = -1;
    int _uniformTextColor = -1;
    CustomCommand _customCommand;

    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;  // pixels
    int _shadowBlurRadius = 0;
    Mat4 _shadowTransform;
    Color3B _shadowColor;
    float _shadowOpacity = 0.0f;
    Sprite* _shadowNode = nullptr;  // a child (system font only)

    int _outlineSize = 0;
    Color4B _textColor = Color4B(255, 255, 255, 255);
    Color4F _textColorF = Color4F(1, 1, 1, 1);
    bool _blendFuncDirty = false;
    bool _insideBounds = true;

    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Label)
};

}  // namespace reef
