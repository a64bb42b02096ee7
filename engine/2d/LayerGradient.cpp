/*
 * Turns the colour layer's flat quad into a linear gradient by overriding updateColor. After the
 * base fills the corners, each corner is set to a blend of the start colour (the node's displayed
 * colour with the start opacity) and the end colour. The blend is weighted by where the corner
 * lies along the direction vector. Every setter stores its value and recomputes the corners at
 * once.
 */
#include "2d/LayerGradient.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace reef {

namespace {
// The direction used when none is given: from the top edge down to the bottom edge.
const Vec2 kDefaultVector(0.0f, -1.0f);
}  // namespace

LayerGradient::LayerGradient() = default;

LayerGradient::~LayerGradient() = default;

LayerGradient* LayerGradient::create()
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, kDefaultVector);
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // These fields are set before the base init because that init calls updateColor, which reads
    // them. The start alpha goes into _startOpacity, and the node's own opacity is set to 255, so
    // that opacity only scales both ends.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const
{
    char text[48];
    std::snprintf(text, sizeof(text), "<LayerGradient | Tag = %d>", _tag);
    return text;
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector)
{
    _alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed)
{
    _compressedInterpolation = compressed;
    updateColor();
}

void LayerGradient::updateColor()
{
    LayerColor::updateColor();

    const float h = _alongVector.length();
    // A zero-length vector has no direction, so the corners keep the base's flat fill: the node
    // colour at displayed opacity, with neither the start nor the end opacity applied.
    if (h == 0.0f) {
        return;
    }
    const float r = std::sqrt(2.0f);
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // Compression rescales u so that |u.x| + |u.y| = sqrt(2). For the default (0,-1), u
        // becomes (0,-1.414) and the start shares are 0, 0, 1, 1, so the top corners get the full
        // start colour. Without compression the shares are about 0.146 and 0.854, so neither
        // colour is reached.
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (h2 * r);
    }

    // The displayed opacity scales both alphas. With start opacity 255, end opacity 0 and
    // displayed opacity 128, the alphas come out at about 0.5 and 0.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _startOpacity * opacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      _endOpacity * opacity / 255.0f);

    // Share of the start colour at each corner: lower left, lower right, upper left, upper right.
    const float share[4] = {
        (r + u.x + u.y) / (2.0f * r),
        (r - u.x + u.y) / (2.0f * r),
        (r + u.x - u.y) / (2.0f * r),
        (r - u.x - u.y) / (2.0f * r),
    };
    for (int i = 0; i < 4; ++i) {
        const float f = share[i];
        _squareColors[i] = Color4F(end.r + (start.r - end.r) * f, end.g + (start.g - end.g) * f,
                                   end.b + (start.b - end.b) * f, end.a + (start.a - end.a) * f);
    }
}

}  // namespace reef
