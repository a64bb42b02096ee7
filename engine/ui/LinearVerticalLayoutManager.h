// Stacks a layout's children top down, each aligned across by its linear gravity and spaced by its margin.
#pragma once

#include "ui/LayoutManager.h"

namespace reef {
namespace ui {

class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

}  // namespace ui
}  // namespace reef
