/*
 * Creates autoreleased relative layout parameters and copies a model parameter's settings onto
 * one. The clone method lets the base class duplicate a parameter without knowing its concrete
 * type.
 */
#include "ui/RelativeLayoutParameter.h"

#include <new>

namespace reef {
namespace ui {

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    auto* parameter = new (std::nothrow) RelativeLayoutParameter();
    if (parameter != nullptr) {
        parameter->autorelease();
    }
    return parameter;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return RelativeLayoutParameter::create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another parameter type passes on only the base properties, because the
    // dynamic_cast fails and the three relative fields stay untouched.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

}  // namespace ui
}  // namespace reef
