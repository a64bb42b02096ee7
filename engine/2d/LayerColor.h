// A layer filled with one blended colour quad, drawn through a custom render command.
#pragma once

#include <string>

#include "2d/BlendProtocol.h"
#include "2d/Layer.h"
#include "renderer/CustomCommand.h"

namespace reef {

class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black, window-sized.
    static LayerColor* create();
    static LayerColor* createWithColor(const Color4B& color);

    ~LayerColor() override;

    bool init() override;
    bool initWithColor(const Color4B& color);
    virtual bool initWithColorAndSize(const Color4B& color, float width, float height);

    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Corner colours in triangle-strip order: lower left, lower right, upper left, upper right.
    const Color4F* getCornerColors() const { return _squareColors; }

protected:
    LayerColor();

    void updateColor() override;
    // Runs at render time with the corners that draw computed in the same frame.
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(LayerColor)
};

}  // namespace reef
