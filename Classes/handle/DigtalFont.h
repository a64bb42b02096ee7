// A non-negative integer drawn with sprites cut from one image strip of the digits 0 to 9, centred on a
// point with a free step between neighbouring digits; and the count of a number's decimal digits.
#pragma once

#include <string>

#include "2d/Layer.h"

namespace reef {
class __Array;
class Sprite;
class Texture2D;
}  // namespace reef

// Decimal digits of the number's magnitude; 0 for 0.
int digitCount(int number);

class CDigtalFont : public reef::Layer {
public:
    // Sprite 0 shows a lone zero; sprites 1 to 9 the digits of other numbers, units first.
    static constexpr int kSpriteCount = 10;
    static constexpr int kMaxDigits = kSpriteCount - 1;
    static constexpr int kStripCells = 10;

    static CDigtalFont* create();
    ~CDigtalFont() override;

    // Loads the strip and makes the ten hidden sprites; false when the image cannot be loaded.
    bool initWithFile(const std::string& imagePath);
    void setDigit(int spriteIndex, int digit);
    // Shows the number centred on (x, y). A negative number shows nothing; a number of more than nine
    // digits shows its last nine.
    void setNumber(int number, float x, float y, float stepX, float stepY);

    reef::Sprite* getDigitSprite(int index) const;
    float getCellWidth() const { return _cellWidth; }
    float getCellHeight() const { return _cellHeight; }

protected:
    CDigtalFont() = default;

    float _cellWidth = 0.0f;
    float _cellHeight = 0.0f;
    reef::__Array* _digits = nullptr;  // retained
    reef::Texture2D* _texture = nullptr;  // owned by the texture cache
};
