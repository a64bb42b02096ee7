// Lines a layout's children up left to right, each aligned across by its linear gravity and spaced by its margin.
#pragma once

#include "ui/LayoutManager.h"

namespace reef {
namespace ui {

class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

}  // namespace ui
}  // namespace reef
