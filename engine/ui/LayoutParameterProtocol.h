// The face a child shows to layout managers: the layout parameter it currently uses.
#pragma once

namespace reef {
namespace ui {

class LayoutParameter;

class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

}  // namespace ui
}  // namespace reef
