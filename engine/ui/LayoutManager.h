// Places the elements of a layout from their layout parameters; one is made for each layout run.
#pragma once

#include "base/Ref.h"

namespace reef {
namespace ui {

class LayoutProtocol;

class LayoutManager : public Ref {
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

}  // namespace ui
}  // namespace reef
