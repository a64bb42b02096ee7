/*
 * Draws text either as quads cut from a font atlas or, for system fonts, as one sprite whose
 * texture Texture2D renders from the whole string. Atlas text uses one sprite batch per atlas
 * page, the label itself being page 0; LabelTextFormatter lays letters out through
 * recordLetterInfo, and updateQuads stamps them into the batches. Setters only mark _contentDirty
 * or _systemFontDirty, and visit, getContentSize and getStringNumLines rebuild lazily. Each atlas
 * reference comes from FontAtlasCache and goes back through releaseFontAtlas; purge and reset
 * events let TTF labels drop and remake theirs.
 */
#include "2d/Label.h"

#include <algorithm>
#include <new>

#include "2d/EventDispatcher.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFreeType.h"
#include "2d/LabelTextFormatter.h"
#include "2d/Sprite.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/String.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace reef {

namespace {
// Quads reserved in the batch of page 0 (the label itself) and in the batch of each further page.
constexpr ssize_t kFirstPageCapacity = 30;
constexpr ssize_t kFurtherPageCapacity = 29;
// Every distance-field atlas is rendered at this size and scaled by the label.
constexpr float kDistanceFieldFontSize = static_cast<float>(FontAtlasCache::kDistanceFieldFontSize);

const char* const kShaderPositionTextureColor = "ShaderPositionTextureColor";
const char* const kShaderLabelNormal = "ShaderLabelNormal";
const char* const kShaderLabelDFNormal = "ShaderLabelDFNormal";
const char* const kShaderLabelDFGlow = "ShaderLabelDFGlow";
const char* const kShaderLabelOutline = "ShaderLabelOutline";

float contentScaleFactor() { return Director::getInstance()->getContentScaleFactor(); }

Color3B rgbOf(const Color4B& color) { return Color3B(color.r, color.g, color.b); }

}  // namespace

// The system font a new or reset label starts with.
const char* const Label::DEFAULT_SYSTEM_FONT = "Helvetica";

// ---- creation ----

Label* Label::create()
{
    // A label without a font: until one is set, updateContent renders its text through the
    // system-font path.
    auto* label = new (std::nothrow) Label();
    if (label == nullptr) {
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // A font name that is an existing file is read as a TTF file; anything else is taken as a
    // system font name.
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        return createWithTTF(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    }
    return createWithSystemFont(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new (std::nothrow) Label(nullptr, hAlignment, vAlignment);
    if (label == nullptr) {
        return nullptr;
    }
    if (FileUtils::getInstance()->isFileExist(fontFile)) {
        // The size is truncated to whole pixels: 18.7 becomes 18.
        TTFConfig config(fontFile, static_cast<int>(fontSize), GlyphCollection::DYNAMIC);
        if (label->setTTFConfig(config)) {
            label->setDimensions(dimensions.width, dimensions.height);
            label->setString(text);
            label->autorelease();
            return label;
        }
    }
    // Plain delete, since the label was never autoreleased.
    delete label;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new (std::nothrow) Label(nullptr, hAlignment, vAlignment);
    if (label == nullptr) {
        return nullptr;
    }
    // These only mark the system font dirty; the texture is made on first use.
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
             bool useA8Shader)
    : _fontAtlas(atlas),
      _hAlignment(hAlignment),
      _vAlignment(vAlignment),
      _useDistanceField(useDistanceField),
      _useA8Shader(useA8Shader)
{
    // reset puts the label in its white system-font defaults, with itself as the batch of page 0.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();

    // Each handler is called for every atlas purged or reset and checks itself whether the atlas
    // is this label's.
    _purgeTextureListener = EventListenerCustom::create(
        FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) { onPurgeFontAtlas(event->getUserData()); });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_purgeTextureListener, this);
    _resetTextureListener = EventListenerCustom::create(
        FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) { onResetFontAtlas(event->getUserData()); });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_resetTextureListener, this);
}

Label::~Label()
{
    // The atlas reference is returned through the cache, as everywhere in this file.
    if (_fontAtlas != nullptr) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    if (_reusedLetter != nullptr) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }
}

void Label::reset()
{
    _fontConfig = TTFConfig();
    _systemFontDirty = false;
    _systemFont = DEFAULT_SYSTEM_FONT;
    _systemFontSize = kDefaultSystemFontSize;

    // Element 0 of _batchNodes is always the label itself, the batch for atlas page 0.
    _batchNodes.clear();
    _batchNodes.push_back(this);
    if (_fontAtlas != nullptr) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelType::SYSTEM_FONT;
    _currLabelEffect = LabelEffect::NORMAL;
    _shadowBlurRadius = 0;

    // Removing the children detaches the text and shadow sprites too, so their pointers are
    // cleared right after.
    removeAllChildrenWithCleanup(true);
    _textSprite = nullptr;
    _shadowNode = nullptr;
    if (_reusedLetter != nullptr) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }

    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1, 1, 1, 1);
    setColor(Color3B(255, 255, 255));
    _shadowEnabled = false;
    _blendFuncDirty = false;
}

// ---- font set-up ----

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    // On failure the whole label is reset to system-font defaults, so the previous font is lost as
    // well; on success setFontAtlas takes over the new atlas's reference.
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasTTF(ttfConfig);
    if (newAtlas == nullptr) {
        reset();
        return false;
    }
    _systemFontDirty = false;
    _currentLabelType = LabelType::TTF;
    // setFontAtlas leaves the shader of a TTF label alone; it is chosen below once the effect is
    // known.
    setFontAtlas(newAtlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    // An outline wins over a distance field: the stored config drops the field and the outline
    // shader is used.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
        updateShaderProgram();
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
        if (ttfConfig.distanceFieldEnabled) {
            // Distance-field glyphs are all rendered at one size, so the requested size becomes a
            // node scale: fontSize over that size, times the content scale factor.
            setFontScale((static_cast<float>(_fontConfig.fontSize) / kDistanceFieldFontSize) * contentScaleFactor());
            // Node::setScale, because Label::setScale would multiply by _fontScale a second time.
            Node::setScale(_fontScale);
        }
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset)
{
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (newAtlas == nullptr) {
        reset();
        return false;
    }
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (newAtlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (newAtlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile)
{
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (newAtlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

// Takes over one cache reference to atlas. Passing the atlas already held drops the duplicate and
// changes nothing else; passing null leaves the label without an atlas.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas == _fontAtlas) {
        FontAtlasCache::releaseFontAtlas(atlas);  // the extra reference the caller obtained
        return;
    }
    if (_fontAtlas != nullptr) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _fontAtlas = atlas;
    if (_fontAtlas == nullptr) {
        return;
    }

    // The first atlas turns the label into the batch for page 0; later atlases only swap its
    // texture.
    Texture2D* firstPage = _fontAtlas->getTexture(0);
    if (_textureAtlas != nullptr) {
        setTexture(firstPage);
    } else {
        initWithTexture(firstPage, kFirstPageCapacity);
    }

    // One scratch sprite, kept by the label's own retain, that updateQuads moves from letter to
    // letter to produce quads; its top-left anchor matches letter positions, which are top-left
    // corners.
    if (_reusedLetter == nullptr) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter != nullptr) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        }
    }
    if (_reusedLetter != nullptr) {
        _reusedLetter->setBatchNode(this);
    }

    // In pixels; getCommonLineHeight turns it into points.
    _commonLineHeight = _fontAtlas->getCommonLineHeight();
    _contentDirty = true;

    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // TTF labels choose their effect and shader in setTTFConfig after this returns.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont)
{
    // Only a real change marks the font dirty.
    if (systemFont != _systemFont) {
        _systemFont = systemFont;
        _systemFontDirty = true;
    }
}

void Label::setSystemFontSize(float fontSize)
{
    if (_systemFontSize != fontSize) {
        _systemFontSize = fontSize;
        _systemFontDirty = true;
    }
}

void Label::updateFont()
{
    // Dropping the atlas sends the next updateContent down the system-font path.
    if (_fontAtlas != nullptr) {
        _batchNodes.clear();
        _batchNodes.push_back(this);
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _contentDirty = true;
    _systemFontDirty = false;
}

void Label::onPurgeFontAtlas(void* atlas)
{
    // Only a TTF label using exactly the purged atlas reacts; its letter sprites and extra batches
    // go because they use that atlas's page textures.
    if (_fontAtlas != nullptr && _currentLabelType == LabelType::TTF && atlas == _fontAtlas) {
        removeAllChildrenWithCleanup(true);
        _batchNodes.clear();
        _batchNodes.push_back(this);
        // The pointer stays, only to recognise the reset event that follows.
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    }
}

void Label::onResetFontAtlas(void* atlas)
{
    if (_fontAtlas != nullptr && _currentLabelType == LabelType::TTF && atlas == _fontAtlas) {
        // Cleared first so that setFontAtlas neither releases the atlas again nor mistakes a new
        // atlas at the same address for the current one.
        _fontAtlas = nullptr;
        // A copy, since setTTFConfig overwrites _fontConfig.
        const TTFConfig config = _fontConfig;
        setTTFConfig(config);
    }
}

// ---- text and geometry ----

void Label::setString(const std::string& text)
{
    // An unchanged text keeps the current layout and sprites.
    if (text == _originalUTF8String) {
        return;
    }
    _originalUTF8String = text;
    _contentDirty = true;
    // Bad bytes are dropped, not the whole text: keeping the previous text would show stale content.
    const size_t dropped = StringUtils::UTF8ToUTF16DroppingInvalid(_originalUTF8String, _currentUTF16String);
    if (dropped > 0) {
        log("Label::setString: dropped %zu bytes that are not UTF-8", dropped);
    }
}

void Label::setDimensions(float width, float height)
{
    // The width is also the maximum line width; 0 turns wrapping off, since alignText wraps only
    // for a positive width.
    if (height != _labelHeight || width != _labelWidth) {
        _labelWidth = width;
        _labelHeight = height;
        _labelDimensions = Size(width, height);
        _maxLineWidth = width;
        _contentDirty = true;
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment != _hAlignment || vAlignment != _vAlignment) {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
    }
}

int Label::getStringNumLines() const
{
    // Logically const, but may lay the text out first so the count is current.
    if (_contentDirty) {
        const_cast<Label*>(this)->updateContent();
    }
    return _currNumLines;
}

// 48 pixels at scale 2 is 24 points.
float Label::getCommonLineHeight() const { return _commonLineHeight / contentScaleFactor(); }

void Label::computeStringNumLines()
{
    const size_t length = _currentUTF16String.length();
    if (length == 0) {
        _currNumLines = 0;
        return;
    }
    // A final line break does not start a line.
    int lines = 1;
    // For "a\nb\n" the loop checks units 0 to 2, counts the break at 1 and gives 2 lines.
    for (size_t i = 0; i + 1 < length; ++i) {
        if (_currentUTF16String[i] == u'\n') {
            ++lines;
        }
    }
    _currNumLines = lines;
}

void Label::computeHorizontalKernings(const std::u16string& text)
{
    // Always one value per unit, so that the layout never reads past the array.
    _horizontalKernings.assign(text.length(), 0);
    if (_fontAtlas == nullptr || _fontAtlas->getFont() == nullptr) {
        return;
    }
    int count = 0;
    // The font allocates the array with new[]; it is copied and freed here. A negative count
    // copies nothing, and a longer one is cut to the text length.
    int* kernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(text, count);
    if (kernings != nullptr) {
        std::copy(kernings, kernings + std::min(static_cast<size_t>(std::max(count, 0)), text.length()),
                  _horizontalKernings.begin());
        delete[] kernings;
    }
}

void Label::updateContent()
{
    std::u16string utf16;
    // When the stored UTF-8 does not convert cleanly, the UTF-16 text setString made, with bad
    // bytes dropped, is kept.
    if (StringUtils::UTF8ToUTF16(_originalUTF8String, utf16)) {
        _currentUTF16String = utf16;
    }
    computeStringNumLines();
    if (_fontAtlas != nullptr) {
        computeHorizontalKernings(_currentUTF16String);
    }
    // The old system-font sprite and its shadow go before either path rebuilds; a shadow is only
    // looked at when a text sprite exists.
    if (_textSprite != nullptr) {
        removeChild(_textSprite, true);
        _textSprite = nullptr;
        if (_shadowNode != nullptr) {
            removeChild(_shadowNode, true);
            _shadowNode = nullptr;
        }
    }

    if (_fontAtlas != nullptr) {
        alignText();
    } else {
        // A definition given through setFontDefinition is used as it is; otherwise one is built
        // from the label's own font, size, alignment, dimensions and colours.
        if (!_fontDefinitionSupplied) {
            _fontDefinition._fontName = _systemFont;
            _fontDefinition._fontSize = static_cast<int>(_systemFontSize);
            _fontDefinition._alignment = _hAlignment;
            _fontDefinition._vertAlignment = _vAlignment;
            _fontDefinition._dimensions = Size(_labelWidth, _labelHeight);
            _fontDefinition._fontFillColor = rgbOf(_textColor);
            _fontDefinition._fontAlpha = _textColor.a;
            _fontDefinition._shadow._shadowEnabled = false;
            // A stroke only for the outline effect of at least one pixel; the shadow is never
            // baked into this texture.
            if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize >= 1) {
                _fontDefinition._stroke._strokeEnabled = true;
                _fontDefinition._stroke._strokeSize = static_cast<float>(_outlineSize);
                _fontDefinition._stroke._strokeColor = rgbOf(_effectColor);
                _fontDefinition._stroke._strokeAlpha = _effectColor.a;
            } else {
                _fontDefinition._stroke._strokeEnabled = false;
            }
        }
        createSpriteWithFontDefinition();
    }
    _contentDirty = false;
}

void Label::alignText()
{
    // No atlas or no text lays out nothing and leaves the label sized zero.
    if (_fontAtlas == nullptr || _currentUTF16String.empty()) {
        setContentSize(Size::ZERO);
        return;
    }
    // Every batch starts empty; updateQuads refills them.
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->removeAllQuads();
    }
    // Glyphs are added to the atlas before layout, which may add pages that the loop below then
    // covers.
    _fontAtlas->prepareLetterDefinitions(_currentUTF16String);

    // Batches are added only for pages beyond those already present. A page without texture, or a
    // batch that cannot be made, stops the loop, and letters on later pages are then skipped by
    // updateQuads and getLetter.
    for (int page = static_cast<int>(_batchNodes.size()); page < _fontAtlas->getPageCount(); ++page) {
        Texture2D* texture = _fontAtlas->getTexture(page);
        SpriteBatchNode* batch = texture != nullptr ? SpriteBatchNode::createWithTexture(texture, kFurtherPageCapacity)
                                                    : nullptr;
        if (batch == nullptr) {
            break;
        }
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2::ZERO);
        // Tag -1 keeps page batches apart from letter sprites, which carry their letter index;
        // Node::addChild is used because Label::addChild ignores every caller.
        Node::addChild(batch, 0, -1);
        _batchNodes.push_back(batch);
    }

    LabelTextFormatter::createStringSprites(this);
    // Laid out once; only when that is wider than the maximum line width and multilineText breaks
    // lines is the layout done again.
    if (_maxLineWidth > 0 && _contentSize.width > _maxLineWidth && LabelTextFormatter::multilineText(this)) {
        LabelTextFormatter::createStringSprites(this);
    }
    // Alignment runs for a fixed width, or for several lines not aligned left.
    if (_labelWidth > 0 || (_currNumLines > 1 && _hAlignment != TextHAlignment::LEFT)) {
        LabelTextFormatter::alignText(this);
    }

    const int length = static_cast<int>(_currentUTF16String.length());
    // A copy, since removeChild changes _children during the loop.
    const Vector<Node*> children = _children;
    for (Node* child : children) {
        const int tag = child->getTag();
        // Letter sprites from getLetter whose index is past the new text are removed, the rest are
        // pointed at their letter's new glyph; batches, tagged -1, match neither branch.
        if (tag >= length) {
            removeChild(child, true);
        } else if (tag >= 0 && static_cast<size_t>(tag) < _lettersInfo.size()) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                const FontLetterDefinition& def = _lettersInfo[static_cast<size_t>(tag)].def;
                sprite->setTexture(_fontAtlas->getTexture(def.textureID));
                sprite->setTextureRect(Rect(def.U, def.V, def.width, def.height));
            }
        }
    }

    updateQuads();
    updateColor();
}

void Label::updateQuads()
{
    if (_reusedLetter == nullptr) {
        return;
    }
    // Only the first _limitShowCount recorded letters are drawn; placeholders and letters on pages
    // without a batch add no quad.
    for (int ctr = 0; ctr < _limitShowCount; ++ctr) {
        LetterInfo& letter = _lettersInfo[static_cast<size_t>(ctr)];
        if (!letter.def.validDefinition) {
            continue;
        }
        const int page = letter.def.textureID;
        if (page < 0 || static_cast<size_t>(page) >= _batchNodes.size()) {
            continue;  // a page the batches do not cover cannot be drawn
        }
        SpriteBatchNode* batch = _batchNodes[static_cast<size_t>(page)];
        _reusedRect = Rect(letter.def.U, letter.def.V, letter.def.width, letter.def.height);
        _reusedLetter->setBatchNode(batch);
        _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
        _reusedLetter->setPosition(letter.position);
        // Quads are appended, and atlasIndex keeps where, so getLetter can tie a sprite to this
        // quad.
        const ssize_t index = batch->getTextureAtlas()->getTotalQuads();
        letter.atlasIndex = static_cast<int>(index);
        batch->insertQuadFromSprite(_reusedLetter, index);
    }
}

void Label::recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex)
{
    // Grows the table on demand; each record, placeholder or not, counts one more letter to show.
    if (static_cast<size_t>(spriteIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(spriteIndex) + 1);
    }
    LetterInfo& info = _lettersInfo[static_cast<size_t>(spriteIndex)];
    info.def = letterDef;
    info.position = point;
    info.contentSize = Size(letterDef.width, letterDef.height);
    ++_limitShowCount;
}

void Label::recordPlaceholderInfo(int spriteIndex)
{
    if (static_cast<size_t>(spriteIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(spriteIndex) + 1);
    }
    // A placeholder keeps letter indices in step with text units but draws nothing.
    _lettersInfo[static_cast<size_t>(spriteIndex)].def.validDefinition = false;
    ++_limitShowCount;
}

Sprite* Label::getLetter(int letterIndex)
{
    // System-font labels have no per-letter sprites.
    if (_systemFontDirty || _currentLabelType == LabelType::SYSTEM_FONT) {
        return nullptr;
    }
    if (_contentDirty) {
        updateContent();
    }
    // Also null while a text sprite stands in for the letters.
    if (_textSprite != nullptr || letterIndex < 0 || letterIndex >= _limitShowCount) {
        return nullptr;
    }
    const LetterInfo& letter = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!letter.def.validDefinition) {
        return nullptr;
    }
    // A sprite already made for this index is returned again.
    if (auto* existing = dynamic_cast<Sprite*>(getChildByTag(letterIndex))) {
        return existing;
    }
    const int page = letter.def.textureID;
    if (page < 0 || static_cast<size_t>(page) >= _batchNodes.size()) {
        return nullptr;
    }
    SpriteBatchNode* batch = _batchNodes[static_cast<size_t>(page)];
    Sprite* sprite = Sprite::createWithTexture(_fontAtlas->getTexture(page),
                                               Rect(letter.def.U, letter.def.V, letter.def.width, letter.def.height));
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->setBatchNode(batch);
    // Letter positions are top-left corners, so the centre is half the size right and down: an 8 x
    // 12 letter at (10, 30) is centred at (14, 24).
    sprite->setPosition(Vec2(letter.position.x + letter.def.width / 2.0f, letter.position.y - letter.def.height / 2.0f));
    sprite->setOpacity(_realOpacity);
    // The sprite is registered at the letter's quad index with the letter index as tag, which
    // getChildByTag above looks for.
    batch->addSpriteWithoutQuad(sprite, letter.atlasIndex, letterIndex);
    return sprite;
}

// ---- colour ----

void Label::updateColor()
{
    // Writes the displayed colour and opacity into every corner of every quad of every batch; a
    // label with no texture atlas yet has none to write.
    if (_textureAtlas == nullptr) {
        return;
    }
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // With opacity premultiplied, red 200 at opacity 128 becomes 200 * 128 / 255 = 100.
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        if (atlas == nullptr) {
            continue;
        }
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            quads[i].bl.colors = color;
            quads[i].br.colors = color;
            quads[i].tl.colors = color;
            quads[i].tr.colors = color;
            atlas->updateQuad(quads[i], i);
        }
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    // The label's colour times the parent's, channel by channel: 255 under a parent of 128 gives
    // 128.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode != nullptr) {
            _shadowNode->updateDisplayedColor(_displayedColor);
        }
    }
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode != nullptr) {
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    if (isOpacityModifyRGB != _isOpacityModifyRGB) {
        _isOpacityModifyRGB = isOpacityModifyRGB;
        updateColor();
    }
}

// ---- node overrides ----

const Size& Label::getContentSize() const
{
    // Logically const: rebuilds font and layout first, so the size matches the text.
    auto* self = const_cast<Label*>(this);
    if (_systemFontDirty) {
        self->updateFont();
    }
    if (_contentDirty) {
        self->updateContent();
    }
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    // Called for its rebuild only.
    getContentSize();
    return Node::getBoundingBox();
}

// Outside children are ignored; the label adds its own through Node::addChild.
void Label::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/) {}

void Label::sortAllChildren() {}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_textureAtlas != nullptr) {
        SpriteBatchNode::removeAllChildrenWithCleanup(cleanup);
    } else {
        // A label that never had an atlas has no quads to forget.
        Node::removeAllChildrenWithCleanup(cleanup);
        _descendants.clear();
    }
}

std::string Label::getDescription() const
{
    std::string utf8;
    StringUtils::UTF16ToUTF8(_currentUTF16String, utf8);
    return StringUtils::format("<Label | Tag = %d, Label = '%s'>", _tag, utf8.c_str());
}

// ---- shaders and effects ----

void Label::updateShaderProgram()
{
    // GLOW switches program only for a distance-field label and otherwise keeps the current one;
    // both effect cases look up u_effectColor, and each case that breaks looks up u_textColor
    // again for the program now in use.
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        if (_useDistanceField) {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kShaderLabelDFNormal));
        } else if (_useA8Shader) {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kShaderLabelNormal));
        } else {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kShaderPositionTextureColor));
        }
        break;
    case LabelEffect::OUTLINE:
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kShaderLabelOutline));
        _uniformEffectColor = getGLProgram() != nullptr ? getGLProgram()->getUniformLocation("u_effectColor") : -1;
        break;
    case LabelEffect::GLOW:
        if (_useDistanceField) {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kShaderLabelDFGlow));
            _uniformEffectColor = getGLProgram() != nullptr ? getGLProgram()->getUniformLocation("u_effectColor") : -1;
        }
        break;
    default:
        return;
    }
    _uniformTextColor = getGLProgram() != nullptr ? getGLProgram()->getUniformLocation("u_textColor") : -1;
}

// Nothing is marked dirty: TTF text reads the colour as a uniform at draw time, and drawTextSprite
// rebuilds a system-font texture when its fill colour differs.
void Label::setTextColor(const Color4B& color)
{
    _textColor = color;
    _textColorF = Color4F(color);
}

void Label::enableGlow(const Color4B& glowColor)
{
    // Glow is only for TTF labels and needs a distance-field atlas, so an outline is dropped to
    // get one.
    if (_currentLabelType != LabelType::TTF) {
        return;
    }
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
        if (_currentLabelType != LabelType::TTF) {
            return;  // the distance-field font could not be made; the label was reset
        }
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColor = glowColor;
    _effectColorF = Color4F(glowColor);
    updateShaderProgram();
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // The colour is kept even for a size below 1, which then changes nothing else.
    _effectColor = outlineColor;
    _effectColorF = Color4F(outlineColor);
    if (outlineSize < 1) {
        return;
    }
    _outlineSize = outlineSize;
    // Only a TTF label whose outline size changes gets a new atlas with outlined glyphs; other
    // labels just record size and effect, which for a label without atlas the system-font path
    // turns into a stroke.
    if (_currentLabelType == LabelType::TTF && _fontConfig.outlineSize != outlineSize) {
        TTFConfig config = _fontConfig;
        config.outlineSize = outlineSize;
        setTTFConfig(config);
        updateShaderProgram();
    }
    _currLabelEffect = LabelEffect::OUTLINE;
    _contentDirty = true;
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/)
{
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowColor = rgbOf(shadowColor);
    _shadowOpacity = shadowColor.a / 255.0f;
    const float scale = contentScaleFactor();
    // The offset is scaled by the content scale factor: (2, -2) at scale 2 becomes (4, -4).
    _shadowOffset = Size(offset.width * scale, offset.height * scale);
    // The blur radius is ignored; a zero radius sends the shadow to drawShadowWithoutBlur.
    _shadowBlurRadius = 0;
    // An existing shadow sprite takes the new colour, opacity and offset at once.
    if (_textSprite != nullptr && _shadowNode != nullptr) {
        _shadowNode->setColor(_shadowColor);
        _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
        _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    }
}

void Label::disableEffect()
{
    // A TTF outline has its outlined atlas swapped for a plain one; other effects keep their
    // atlas.
    if (_currentLabelType == LabelType::TTF && _currLabelEffect == LabelEffect::OUTLINE) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        setTTFConfig(config);
    }
    _currLabelEffect = LabelEffect::NORMAL;
    updateShaderProgram();
    _contentDirty = true;
    _shadowEnabled = false;
    if (_shadowNode != nullptr) {
        removeChild(_shadowNode, true);
        _shadowNode = nullptr;
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    _fontDefinition = textDefinition;
    // The definition's shadow becomes a black label shadow, opacity 0.5 giving alpha 127, and is
    // cleared in the definition so the texture is not rendered with it too.
    if (_fontDefinition._shadow._shadowEnabled) {
        _fontDefinition._shadow._shadowEnabled = false;
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(_fontDefinition._shadow._shadowOpacity * 255)),
                     _fontDefinition._shadow._shadowOffset,
                     static_cast<int>(_fontDefinition._shadow._shadowBlur));
    }
    _fontDefinitionSupplied = true;
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    SpriteBatchNode::setBlendFunc(blendFunc);
    // Marked so that text and shadow sprites made later get the same blend function.
    _blendFuncDirty = true;
    if (_textSprite != nullptr) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode != nullptr) {
            _shadowNode->setBlendFunc(blendFunc);
        }
    }
}

void Label::setScale(float scale)
{
    // Distance-field labels keep _fontScale under the user's scale, and getScaleX and getScaleY
    // divide it out: with _fontScale 0.5, setScale(2) gives a node scale of 1 and getScaleX
    // returns 2.
    if (_useDistanceField) {
        scale *= _fontScale;
    }
    Node::setScale(scale);
}

void Label::setScaleX(float scaleX)
{
    if (_useDistanceField) {
        scaleX *= _fontScale;
    }
    Node::setScaleX(scaleX);
}

void Label::setScaleY(float scaleY)
{
    if (_useDistanceField) {
        scaleY *= _fontScale;
    }
    Node::setScaleY(scaleY);
}

float Label::getScaleX() const { return _useDistanceField ? _scaleX / _fontScale : _scaleX; }

float Label::getScaleY() const { return _useDistanceField ? _scaleY / _fontScale : _scaleY; }

// ---- system-font text ----

void Label::createSpriteWithFontDefinition()
{
    _currentLabelType = LabelType::SYSTEM_FONT;
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return;
    }
    // A text the renderer cannot draw leaves the texture empty: the label then shows nothing.
    texture->initWithString(_originalUTF8String.c_str(), _fontDefinition);
    _textSprite = Sprite::createWithTexture(texture);
    // The local reference from new is dropped once the sprite has been made with the texture.
    texture->release();
    if (_textSprite == nullptr) {
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite->setAnchorPoint(Vec2::ZERO);
    // The label takes the size of the rendered text.
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty) {
        _textSprite->setBlendFunc(_blendFunc);
    }
    Node::addChild(_textSprite, 0, Node::INVALID_TAG);
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::drawTextSprite(Renderer* renderer, uint32_t parentFlags)
{
    // The fill colour is baked into a system-font texture, so a changed text colour means
    // rendering it again.
    if (_fontDefinition._fontFillColor != rgbOf(_textColor)) {
        updateContent();
        if (_textSprite == nullptr) {
            return;
        }
    }
    if (_shadowEnabled && _shadowNode == nullptr) {
        // The shadow sprite shares the text texture, tinted with the shadow colour and shifted by
        // the shadow offset.
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
        if (_shadowNode != nullptr) {
            if (_blendFuncDirty) {
                _shadowNode->setBlendFunc(_blendFunc);
            }
            _shadowNode->setAnchorPoint(Vec2::ZERO);
            _shadowNode->setColor(_shadowColor);
            _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
            _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
            Node::addChild(_shadowNode, 0, Node::INVALID_TAG);
        }
    }
    if (_shadowNode != nullptr) {
        // The shadow is visited first so the text draws over it.
        _shadowNode->visit(renderer, _modelViewTransform, parentFlags);
    }
    _textSprite->visit(renderer, _modelViewTransform, parentFlags);
}

// ---- drawing ----

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Hidden or empty labels, or labels the visiting camera does not see, skip even the lazy
    // rebuild.
    if (!_visible || _originalUTF8String.empty() || !isVisitableByVisitingCamera()) {
        return;
    }
    if (_systemFontDirty) {
        updateFont();
    }
    if (_contentDirty) {
        updateContent();
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The shadow matrix is remade when the shadow changed or the transform is dirty: the position
    // is shifted by the offset, the transform computed, then the position restored and the
    // transform marked dirty again so the next normal transform leaves the offset out.
    if (_shadowEnabled && _shadowBlurRadius <= 0 && (_shadowDirty || (flags & FLAGS_DIRTY_MASK) != 0)) {
        // The shadow pass draws the same quads one offset further.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowDirty = false;
    }

    // The label's transform is pushed as the model-view for the sprites or batches drawn below,
    // and popped after.
    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    if (_textSprite != nullptr) {
        drawTextSprite(renderer, flags);
    } else {
        draw(renderer, _modelViewTransform, flags);
    }
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Culling is only recomputed when the transform changed; otherwise the last result stands.
    const bool transformUpdated = (flags & FLAGS_DIRTY_MASK) != 0;
    if (transformUpdated) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) {
        return;
    }
    _customCommand.init(_globalZOrder, transform, flags);
    // The command runs later, during rendering, so the transform is captured by value.
    _customCommand.func = [this, transform, transformUpdated]() { onDraw(transform, transformUpdated); };
    renderer->addCommand(&_customCommand);
}

void Label::drawShadowWithoutBlur()
{
    const Color3B oldColor = _realColor;
    const uint8_t oldOpacity = _displayedOpacity;
    // The shadow is the same quads drawn again with the shadow colour under the shadow transform:
    // opacity 0.5 at displayed opacity 200 gives 100. Colour and opacity are restored afterwards.
    _displayedOpacity = static_cast<uint8_t>(_shadowOpacity * _displayedOpacity);
    setColor(_shadowColor);
    updateColor();  // also when the colour did not change: the opacity did

    getGLProgram()->setUniformsForBuiltinsWithMatrix(_shadowTransform);
    for (Node* child : _children) {
        child->updateTransform();
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->drawQuads();
    }

    _displayedOpacity = oldOpacity;
    setColor(oldColor);
    updateColor();
}

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/)
{
    // Nothing is drawn without an atlas, or when page 0 is the only batch and holds no quads.
    if (_textureAtlas == nullptr || (_batchNodes.size() == 1 && _textureAtlas->getTotalQuads() == 0)) {
        return;
    }
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // Only TTF programs get the text colour uniform.
    if (_currentLabelType == LabelType::TTF) {
        program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                          _textColorF.a);
    }
    if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
        GLProgramCache* cache = GLProgramCache::getInstance();
        // The effect colour is only set when the program in use really is the outline or glow one;
        // a GLOW without distance field keeps the normal program.
        if (program == cache->getGLProgram(kShaderLabelOutline) || program == cache->getGLProgram(kShaderLabelDFGlow)) {
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                              _effectColorF.a);
        }
    }

    // Drawn before the text, which then covers it.
    if (_shadowEnabled && _shadowBlurRadius <= 0) {
        drawShadowWithoutBlur();
    }

    program->setUniformsForBuiltinsWithMatrix(transform);
    for (Node* child : _children) {
        // Page batches, tagged -1, are skipped; only letter sprites update their transforms.
        if (child->getTag() >= 0) {
            child->updateTransform();
        }
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->drawQuads();
    }
}

}  // namespace reef
