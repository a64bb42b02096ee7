// A colour layer whose four corners blend from a start colour (the node's own colour) to an end
// colour along a direction vector: a linear gradient.
#pragma once

#include <string>

#include "2d/LayerColor.h"

namespace reef {

class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black, downwards.
    static LayerGradient* create();

    ~LayerGradient() override;

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    std::string getDescription() const override;

    // The start colour is the node's colour.
    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    uint8_t getStartOpacity() const { return _startOpacity; }
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    // With compression the corners reach the full start and end colours whatever the direction.
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient();

    void updateColor() override;

    Color3B _startColor = Color3B::BLACK;  // not read: the node's colour is the start colour
    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    bool _compressedInterpolation = true;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(LayerGradient)
};

}  // namespace reef
