// The interface of nodes that draw one texture with a blend function the caller may change.
#pragma once

#include "2d/BlendProtocol.h"

namespace reef {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;

    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace reef
