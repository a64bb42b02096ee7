// The interface of nodes whose drawing blends with a blend function the caller may change.
#pragma once

#include "base/Types.h"

namespace reef {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;

    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace reef
