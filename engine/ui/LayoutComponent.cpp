/*
 * Keeps a node sized and placed against its parent's content size. The percent setters resize the
 * owner at once and then re-derive its margins. The refresh-margin methods turn the owner's
 * current position, anchor and size into distances from the parent's edges. refreshLayout uses the
 * chosen horizontal and vertical edge to rebuild size and position from those margins or
 * percentages. Every method reads _owner's parent afresh, so until the owner has a parent only the
 * stored values change.
 */
#include "ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "2d/Node.h"
#include "ui/Helper.h"

namespace reef {
namespace ui {

const char* const LayoutComponent::NAME = "__ui_layout";

// Every instance carries the same name, NAME.
LayoutComponent::LayoutComponent() { _name = NAME; }

LayoutComponent* LayoutComponent::create()
{
    // The nothrow new yields null instead of throwing; deleting a null pointer does nothing, so a
    // failed allocation and a failed init both end in nullptr.
    auto* component = new (std::nothrow) LayoutComponent();
    if (component != nullptr && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

// Only sets both flags; the size changes when refreshLayout next runs.
void LayoutComponent::setUsingPercentContentSize(bool using_)
{
    _usingPercentWidth = using_;
    _usingPercentHeight = using_;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// The percent is stored even without a parent. With one, e.g. a parent width of 400 and 0.25, the
// owner becomes 100 wide; the margins are then refreshed because the new width moves the owner's
// left and right edges.
void LayoutComponent::setPercentWidth(float percentWidth)
{
    _percentWidth = percentWidth;
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent != nullptr) {
        Size size = _owner->getContentSize();
        size.width = parent->getContentSize().width * _percentWidth;
        _owner->setContentSize(size);
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPercentHeight(float percentHeight)
{
    _percentHeight = percentHeight;
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent != nullptr) {
        Size size = _owner->getContentSize();
        size.height = parent->getContentSize().height * _percentHeight;
        _owner->setContentSize(size);
        refreshVerticalMargin();
    }
}

void LayoutComponent::refreshHorizontalMargin()
{
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const float x = _owner->getPosition().x;
    const float ax = _owner->getAnchorPoint().x;
    const float width = _owner->getContentSize().width;
    // The edges come from the anchor: with x 100, anchor 0.5, width 40 and a parent 300 wide, left
    // is 100 - 20 = 80 and right is 300 - (100 + 20) = 180.
    _leftMargin = x - ax * width;
    _rightMargin = parent->getContentSize().width - (x + (1.0f - ax) * width);
}

void LayoutComponent::refreshVerticalMargin()
{
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const float y = _owner->getPosition().y;
    const float ay = _owner->getAnchorPoint().y;
    const float height = _owner->getContentSize().height;
    _bottomMargin = y - ay * height;
    _topMargin = parent->getContentSize().height - (y + (1.0f - ay) * height);
}

void LayoutComponent::refreshLayout()
{
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    // Does nothing while inactive or parentless; size and position start from the owner's current
    // values, so an axis that no case changes stays as it is.
    if (!_actived || parent == nullptr) {
        return;
    }
    const Size p = parent->getContentSize();
    const Vec2 a = _owner->getAnchorPoint();
    Size s = _owner->getContentSize();
    Vec2 q = _owner->getPosition();

    // Without an edge, stretching (unless percent-only) takes the percent width and keeps the left
    // margin; otherwise position percent and percent width apply independently.
    switch (_horizontalEdge) {
    case HorizontalEdge::None:
        if (_isStretchWidthEnabled && !_isPercentOnly) {
            s.width = p.width * _percentWidth;
            q.x = _leftMargin + a.x * s.width;
        } else {
            if (_usingPositionPercentX) {
                q.x = p.width * _positionPercentX;
            }
            if (_usingPercentWidth) {
                s.width = p.width * _percentWidth;
            }
        }
        break;
    case HorizontalEdge::Left:
        // Percent-only leaves a pinned axis untouched.
        if (_isPercentOnly) {
            break;
        }
        if (_usingPercentWidth || _isStretchWidthEnabled) {
            s.width = p.width * _percentWidth;
        }
        q.x = _leftMargin + a.x * s.width;
        break;
    case HorizontalEdge::Right:
        if (_isPercentOnly) {
            break;
        }
        if (_usingPercentWidth || _isStretchWidthEnabled) {
            s.width = p.width * _percentWidth;
        }
        // Keeps the right margin fixed: with parent 300, right margin 180, anchor 0.5 and width
        // 40, x is 300 - (180 + 20) = 100.
        q.x = p.width - (_rightMargin + (1.0f - a.x) * s.width);
        break;
    case HorizontalEdge::Center:
        if (_isPercentOnly) {
            break;
        }
        if (_isStretchWidthEnabled) {
            // Stretching fills the space between both margins, e.g. 300 - 80 - 180 = 40; margins
            // wider than the parent clamp the width to 0 instead of going negative.
            s.width = std::max(p.width - _leftMargin - _rightMargin, 0.0f);
            q.x = _leftMargin + a.x * s.width;
        } else {
            if (_usingPercentWidth) {
                s.width = p.width * _percentWidth;
            }
            // When not stretched, the centre case places the owner at the percent position,
            // whatever _usingPositionPercentX says.
            q.x = p.width * _positionPercentX;
        }
        break;
    }

    // The vertical axis mirrors the horizontal one, with bottom in place of left and top in place
    // of right.
    switch (_verticalEdge) {
    case VerticalEdge::None:
        if (_isStretchHeightEnabled && !_isPercentOnly) {
            s.height = p.height * _percentHeight;
            q.y = _bottomMargin + a.y * s.height;
        } else {
            if (_usingPositionPercentY) {
                q.y = p.height * _positionPercentY;
            }
            if (_usingPercentHeight) {
                s.height = p.height * _percentHeight;
            }
        }
        break;
    case VerticalEdge::Bottom:
        if (_isPercentOnly) {
            break;
        }
        if (_usingPercentHeight || _isStretchHeightEnabled) {
            s.height = p.height * _percentHeight;
        }
        q.y = _bottomMargin + a.y * s.height;
        break;
    case VerticalEdge::Top:
        if (_isPercentOnly) {
            break;
        }
        if (_usingPercentHeight || _isStretchHeightEnabled) {
            s.height = p.height * _percentHeight;
        }
        q.y = p.height - (_topMargin + (1.0f - a.y) * s.height);
        break;
    case VerticalEdge::Center:
        if (_isPercentOnly) {
            break;
        }
        if (_isStretchHeightEnabled) {
            s.height = std::max(p.height - _topMargin - _bottomMargin, 0.0f);
            q.y = _bottomMargin + a.y * s.height;
        } else {
            if (_usingPercentHeight) {
                s.height = p.height * _percentHeight;
            }
            q.y = p.height * _positionPercentY;
        }
        break;
    }

    // Both values are written only after both axes are worked out, then the owner is handed to
    // Helper::doLayout.
    _owner->setPosition(q);
    _owner->setContentSize(s);
    Helper::doLayout(_owner);
}

}  // namespace ui
}  // namespace reef
