// Places a layout's widgets against the layout's edges or against named siblings; a chain of widgets
// placed one against the next is resolved over as many passes as there are widgets.
#pragma once

#include "base/Vector.h"
#include "ui/LayoutManager.h"
#include "ui/Widget.h"

namespace reef {
namespace ui {

class LayoutProtocol;
class RelativeLayoutParameter;

class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    Vector<Widget*> getAllWidgets(LayoutProtocol* layout);
    Widget* getRelativeWidget(Widget* widget);
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void calculateFinalPositionWithRelativeAlign();

    int64_t _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

}  // namespace ui
}  // namespace reef
