/*
 * Creates autoreleased layout parameters and copies them: clone asks the virtual
 * createCloneInstance for a fresh object of the subclass, then the virtual copyProperties fills in
 * its values.
 */
#include "ui/LayoutParameter.h"

#include <new>

namespace reef {
namespace ui {

LayoutParameter* LayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LayoutParameter();
    if (parameter != nullptr) {
        parameter->autorelease();
    }
    return parameter;
}

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* parameter = createCloneInstance();
    if (parameter != nullptr) {
        parameter->copyProperties(this);
    }
    return parameter;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return LayoutParameter::create(); }

// Only the margin is copied; the type comes from the new instance's constructor.
void LayoutParameter::copyProperties(LayoutParameter* model) { _margin = model->_margin; }

}  // namespace ui
}  // namespace reef
