// The face a layout shows to its layout manager: its size and the elements to place.
#pragma once

#include "base/Vector.h"
#include "math/Geometry.h"

namespace reef {

class Node;

namespace ui {

class LayoutManager;

class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

}  // namespace ui
}  // namespace reef
