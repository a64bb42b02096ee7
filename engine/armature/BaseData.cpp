/*
 * Holds one bone state's transform and colour, and turns two states into the change between them,
 * which is what a tween scales and adds per frame. subtract works on skews in radians, can wrap
 * them into one turn, and then adds the target's extra whole turns.
 */
#include "armature/BaseData.h"

#include <new>

namespace armature {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Two pi as the single-precision value the limit adds and subtracts.
constexpr float kTwoPiFloat = 6.2831855f;
}  // namespace

BaseData* BaseData::create()
{
    auto* data = new (std::nothrow) BaseData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

BaseData::BaseData() = default;
BaseData::~BaseData() = default;

void BaseData::copy(const BaseData* other)
{
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    skewX = other->skewX;
    skewY = other->skewY;
    tweenRotate = other->tweenRotate;
    isUseColorInfo = other->isUseColorInfo;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

void BaseData::subtract(BaseData* from, BaseData* to, bool limit)
{
    // Position, scale and skew always become to minus from; zOrder and tweenRotate are left as
    // they were.
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // Colour counts if any of the three objects uses it; a state without colour data still holds
    // 255 in every channel, so fading from it works.
    if (isUseColorInfo || from->isUseColorInfo || to->isUseColorInfo) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        isUseColorInfo = true;
    } else {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    if (limit) {
        // Wraps the difference into about minus pi to pi; for example from skew 3.0 to -3.0 gives
        // -6.0, which becomes about 0.283, the short way round.
        if (skewX > kPi) {
            skewX -= kTwoPiFloat;
        }
        if (skewX < -kPi) {
            skewX += kTwoPiFloat;
        }
        if (skewY > kPi) {
            skewY -= kTwoPiFloat;
        }
        if (skewY < -kPi) {
            skewY += kTwoPiFloat;
        }
    }

    // Whole turns are added after the limit so that they survive it.
    if (to->tweenRotate != 0.0f) {
        // A tweenRotate of 1 adds 2 pi to skewX and takes it from skewY, one extra full turn while
        // keeping skewX equal to minus skewY for plain rotations.
        skewX += to->tweenRotate * kTwoPiFloat;
        skewY -= to->tweenRotate * kTwoPiFloat;
    }
}

void BaseData::setColor(const reef::Color4B& color)
{
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

reef::Color4B BaseData::getColor()
{
    // The int channels are cast straight to bytes, with no clamping to 0 to 255.
    return reef::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a));
}

}  // namespace armature
