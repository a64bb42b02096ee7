/*
 * Draws a non-negative integer with up to ten sprites that share one texture strip of ten equal
 * cells, one cell per digit. initWithFile must run first: it loads the strip, measures a cell and
 * builds the retained sprite array. setNumber then hides every sprite, picks each digit's cell
 * through setDigit and places the shown sprites symmetrically about the given point, using
 * digitCount to set the layout.
 */
#include "handle/DigtalFont.h"

#include <cstdint>
#include <new>

#include "2d/Sprite.h"
#include "base/Array.h"
#include "base/RefCArray.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using namespace reef;

namespace {

constexpr int kDecimalBase = 10;

}  // namespace

int digitCount(int number)
{
    // Widening to int64_t before negating keeps INT_MIN from overflowing: its magnitude 2147483648
    // fits and gives 10 digits.
    int64_t magnitude = number < 0 ? -static_cast<int64_t>(number) : number;
    int digits = 0;
    while (magnitude > 0) {
        magnitude /= kDecimalBase;
        ++digits;
    }
    return digits;
}

CDigtalFont* CDigtalFont::create()
{
    // With nothrow, a failed allocation yields null instead of throwing, and the delete below then
    // does nothing.
    auto* font = new (std::nothrow) CDigtalFont();
    if (font != nullptr && font->init()) {
        font->autorelease();
        return font;
    }
    delete font;
    return nullptr;
}

CDigtalFont::~CDigtalFont() { REEF_SAFE_RELEASE(_digits); }

bool CDigtalFont::initWithFile(const std::string& imagePath)
{
    _texture = TextureCache::getInstance()->addImage(imagePath);
    if (_texture == nullptr) {
        log("CDigtalFont: the digit strip \"%s\" could not be loaded", imagePath.c_str());
        return false;
    }
    // Integer division by ten: a 205-pixel-wide strip gives 20-pixel cells, and its last 5 pixels
    // are never shown.
    _cellWidth = static_cast<float>(_texture->getPixelsWide() / kStripCells);
    _cellHeight = static_cast<float>(_texture->getPixelsHigh());
    REEF_SAFE_RELEASE(_digits);
    _digits = __Array::createWithCapacity(kSpriteCount);
    // Retained so the array outlives the autorelease pool; the destructor's release balances this.
    _digits->retain();
    for (int i = 0; i < kSpriteCount; ++i) {
        Sprite* sprite = Sprite::createWithTexture(_texture);
        _digits->addObject(sprite);
        addChild(sprite);
        sprite->setVisible(false);
    }
    return true;
}

Sprite* CDigtalFont::getDigitSprite(int index) const
{
    if (_digits == nullptr || index < 0 || index >= kSpriteCount) {
        return nullptr;
    }
    const RefCArray* data = _digits->getData();
    if (index >= data->count) {
        return nullptr;
    }
    return static_cast<Sprite*>(data->items[index]);
}

void CDigtalFont::setDigit(int spriteIndex, int digit)
{
    Sprite* sprite = getDigitSprite(spriteIndex);
    if (sprite == nullptr || digit < 0 || digit >= kStripCells) {
        return;
    }
    // Picks cell `digit` of the strip: digit 3 with 20-pixel cells shows x 60 to 80 at full
    // height.
    sprite->setTextureRect(Rect(static_cast<float>(digit) * _cellWidth, 0.0f, _cellWidth, _cellHeight));
}

void CDigtalFont::setNumber(int number, float x, float y, float stepX, float stepY)
{
    if (_digits == nullptr) {
        return;
    }
    for (int i = 0; i < kSpriteCount; ++i) {
        getDigitSprite(i)->setVisible(false);
    }
    if (number < 0) {
        return;  // nothing sensible to show
    }
    if (number == 0) {
        // Zero gets sprite 0 alone, since digitCount(0) is 0 and the loop below would show
        // nothing.
        setDigit(0, 0);
        getDigitSprite(0)->setPosition(Vec2(x, y));
        getDigitSprite(0)->setVisible(true);
        return;
    }
    // Nine sprites: a longer number shows its last nine digits.
    const int digits = digitCount(number) > kMaxDigits ? kMaxDigits : digitCount(number);
    // k runs from digits/2 downward, units first. For 345: k = 1, 0, -1, so 5 sits at x+stepX, 4
    // at x and 3 at x-stepX. For 12, the half-step shift puts 2 at x+stepX/2 and 1 at x-stepX/2,
    // centring the pair.
    int k = digits / 2;
    const float evenShiftX = digits % 2 == 0 ? stepX / 2.0f : 0.0f;
    const float evenShiftY = digits % 2 == 0 ? stepY / 2.0f : 0.0f;
    int rest = number;
    for (int sprite = 1; sprite <= digits; ++sprite) {
        setDigit(sprite, rest % kDecimalBase);
        rest /= kDecimalBase;
        Sprite* digitSprite = getDigitSprite(sprite);
        digitSprite->setVisible(true);
        digitSprite->setPosition(Vec2(x + static_cast<float>(k) * stepX - evenShiftX,
                                      y + static_cast<float>(k) * stepY - evenShiftY));
        --k;
    }
}
