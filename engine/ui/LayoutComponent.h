// A node component that keeps its owner sized and placed relative to the owner's parent: pinned to an
// edge with a margin, centred, stretched between margins, or as a fraction of the parent's size.
#pragma once

#include "base/Component.h"
#include "math/Vec2.h"

namespace reef {
namespace ui {

class LayoutComponent : public Component {
public:
    enum class HorizontalEdge { None = 0, Left = 1, Right = 2, Center = 3 };
    enum class VerticalEdge { None = 0, Bottom = 1, Top = 2, Center = 3 };

    // The name under which the component is attached to its owner.
    static const char* const NAME;

    static LayoutComponent* create();
    bool init() override { return true; }

    void setUsingPercentContentSize(bool using_);
    void setPercentContentSize(const Vec2& percent);
    void setPercentWidth(float percentWidth);
    void setPercentHeight(float percentHeight);
    float getPercentWidth() const { return _percentWidth; }
    float getPercentHeight() const { return _percentHeight; }
    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    float getLeftMargin() const { return _leftMargin; }
    float getRightMargin() const { return _rightMargin; }
    float getBottomMargin() const { return _bottomMargin; }
    float getTopMargin() const { return _topMargin; }

    // Re-applies the size and placement against the parent, then does the same for the owner's children.
    void refreshLayout();

protected:
    LayoutComponent();

    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _isStretchWidthEnabled = false;
    bool _isStretchHeightEnabled = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

}  // namespace ui
}  // namespace reef
