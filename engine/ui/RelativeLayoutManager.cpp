/*
 * Places every widget that has a relative layout parameter. Its align puts it against an edge or
 * the centre of the layout, or beside a sibling found by name. Its margin then shifts it. The
 * methods share per-widget state in members: doLayout sets _widget,
 * calculateFinalPositionWithRelativeWidget fills _finalPositionX/Y and _relativeWidgetLP, and
 * calculateFinalPositionWithRelativeAlign adds the margin, so the two must run in that order.
 * Repeated passes let a widget wait until the sibling it depends on has been placed.
 */
#include "ui/RelativeLayoutManager.h"

#include <new>

#include "ui/LayoutProtocol.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/Widget.h"

namespace reef {
namespace ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// Null when the widget has no parameter or one of another class.
RelativeLayoutParameter* relativeParameterOf(Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

}  // namespace

RelativeLayoutManager* RelativeLayoutManager::create()
{
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    if (manager != nullptr) {
        manager->autorelease();
    }
    return manager;
}

// Every widget counts toward _unlayoutChildCount, including widgets without a relative parameter.
// The count bounds the passes doLayout makes. Clearing the put flags makes each run place all
// widgets afresh.
Vector<Widget*> RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout)
{
    Vector<Widget*> widgets;
    for (Node* node : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget == nullptr) {
            continue;
        }
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) {
            parameter->setPut(false);
        }
        ++_unlayoutChildCount;
        widgets.pushBack(widget);
    }
    return widgets;
}

// Only called for widgets known to have a relative parameter. Finds the first sibling whose
// relative name equals this widget's target name and records that sibling's parameter in
// _relativeWidgetLP; an empty target name finds none.
Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget)
{
    RelativeLayoutParameter* parameter = relativeParameterOf(widget);
    const std::string& relativeName = parameter->getRelativeToWidgetName();
    if (relativeName.empty()) {
        return nullptr;
    }
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter != nullptr && siblingParameter->getRelativeName() == relativeName) {
            _relativeWidgetLP = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    _widgetChildren = getAllWidgets(layout);
    // One pass per counted widget, so a chain of dependencies as long as the widget count is
    // resolved. Example: B aligned to A but listed first. Pass one skips B because A is not yet
    // put, then places A; pass two places B. A widget still waiting after the last pass keeps its
    // old position.
    while (_unlayoutChildCount > 0) {
        for (Widget* child : _widgetChildren) {
            _widget = child;
            RelativeLayoutParameter* parameter = relativeParameterOf(child);
            if (parameter == nullptr || parameter->isPut()) {
                continue;
            }
            if (!calculateFinalPositionWithRelativeWidget(layout)) {
                continue;
            }
            calculateFinalPositionWithRelativeAlign();
            _widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->setPut(true);
        }
        --_unlayoutChildCount;
    }
    // Nothing is held between runs.
    _widgetChildren.clear();
    _widget = nullptr;
}

bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout)
{
    const Vec2 ap = _widget->getAnchorPoint();
    const Size cs = _widget->getContentSize();
    const Size ls = layout->getLayoutContentSize();
    const float w = cs.width;
    const float h = cs.height;
    // Reset for every widget, since the early return for a missing sibling leaves the position at
    // 0, 0 before the margin is added.
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;
    _relativeWidgetLP = nullptr;
    Widget* relative = getRelativeWidget(_widget);
    const Align align = relativeParameterOf(_widget)->getAlign();
    const int alignValue = static_cast<int>(align);

    // Only the sibling-relative aligns depend on another widget. The range test relies on those
    // values lying together in the enum, from ABOVE_LEFTALIGN to BELOW_RIGHTALIGN.
    if (alignValue >= static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN) &&
        alignValue <= static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN)) {
        if (relative == nullptr) {
            return true;  // no sibling of that name: placed at the origin plus the margin
        }
        if (_relativeWidgetLP != nullptr && !_relativeWidgetLP->isPut()) {
            return false;  // wait until the sibling has been placed
        }
    }

    // Anchor positions that put the widget's edge or centre on the layout's edge or centre.
    // Example: layout 100x80, widget 20x10 with anchor (0.5, 0.5): left 10, hCentre 50, right 90,
    // top 75, vCentre 40, bottom 5.
    const float left = ap.x * w;
    const float hCentre = ls.width / 2.0f - w * (0.5f - ap.x);
    const float right = ls.width - (1.0f - ap.x) * w;
    const float top = ls.height - (1.0f - ap.y) * h;
    const float vCentre = ls.height / 2.0f - h * (0.5f - ap.y);
    const float bottom = ap.y * h;

    // Sibling boundaries stay 0 when there is no sibling; only the layout-relative aligns get here
    // without one.
    float rL = 0.0f, rR = 0.0f, rT = 0.0f, rB = 0.0f, rw = 0.0f, rh = 0.0f;
    if (relative != nullptr) {
        rL = relative->getLeftBoundary();
        rR = relative->getRightBoundary();
        rT = relative->getTopBoundary();
        rB = relative->getBottomBoundary();
        rw = relative->getContentSize().width;
        rh = relative->getContentSize().height;
    }

    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        _finalPositionX = left;
        _finalPositionY = top;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
        _finalPositionX = hCentre;
        _finalPositionY = top;
        break;
    case Align::PARENT_TOP_RIGHT:
        _finalPositionX = right;
        _finalPositionY = top;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
        _finalPositionX = left;
        _finalPositionY = vCentre;
        break;
    case Align::CENTER_IN_PARENT:
        _finalPositionX = hCentre;
        _finalPositionY = vCentre;
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
        _finalPositionX = right;
        _finalPositionY = vCentre;
        break;
    case Align::PARENT_LEFT_BOTTOM:
        _finalPositionX = left;
        _finalPositionY = bottom;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
        _finalPositionX = hCentre;
        _finalPositionY = bottom;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
        _finalPositionX = right;
        _finalPositionY = bottom;
        break;
    case Align::LOCATION_ABOVE_LEFTALIGN:
        // Above aligns put the widget's bottom edge on the sibling's top. Example: rT 50, h 10,
        // anchor y 0.5 gives y 55, so the bottom edge is at 50.
        _finalPositionX = rL + ap.x * w;
        _finalPositionY = rT + ap.y * h;
        break;
    case Align::LOCATION_ABOVE_CENTER:
        // rL + rw / 2 is the sibling's centre; adding ap.x * w - w / 2 puts the widget's centre
        // there.
        _finalPositionX = rL + rw / 2.0f + ap.x * w - w / 2.0f;
        _finalPositionY = rT + ap.y * h;
        break;
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        _finalPositionX = rR - (1.0f - ap.x) * w;
        _finalPositionY = rT + ap.y * h;
        break;
    case Align::LOCATION_LEFT_OF_TOPALIGN:
        // Left-of aligns put the widget's right edge on the sibling's left boundary.
        _finalPositionX = rL - (1.0f - ap.x) * w;
        _finalPositionY = rT - (1.0f - ap.y) * h;
        break;
    case Align::LOCATION_LEFT_OF_CENTER:
        _finalPositionX = rL - (1.0f - ap.x) * w;
        _finalPositionY = rB + rh / 2.0f + ap.y * h - h / 2.0f;
        break;
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        _finalPositionX = rL - (1.0f - ap.x) * w;
        _finalPositionY = rB + ap.y * h;
        break;
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        // Right-of aligns put the widget's left edge on the sibling's right boundary.
        _finalPositionX = rR + ap.x * w;
        _finalPositionY = rT - (1.0f - ap.y) * h;
        break;
    case Align::LOCATION_RIGHT_OF_CENTER:
        _finalPositionX = rR + ap.x * w;
        _finalPositionY = rB + rh / 2.0f + ap.y * h - h / 2.0f;
        break;
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        _finalPositionX = rR + ap.x * w;
        _finalPositionY = rB + ap.y * h;
        break;
    case Align::LOCATION_BELOW_LEFTALIGN:
        _finalPositionX = rL + ap.x * w;
        // Below aligns put the widget's top edge on the sibling's bottom boundary.
        _finalPositionY = rB - (1.0f - ap.y) * h;
        break;
    case Align::LOCATION_BELOW_CENTER:
        _finalPositionX = rL + rw / 2.0f + ap.x * w - w / 2.0f;
        _finalPositionY = rB - (1.0f - ap.y) * h;
        break;
    case Align::LOCATION_BELOW_RIGHTALIGN:
        _finalPositionX = rR - (1.0f - ap.x) * w;
        _finalPositionY = rB - (1.0f - ap.y) * h;
        break;
    }
    return true;
}

void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign()
{
    // Moves the widget inward from a layout edge or away from the sibling by the margin on that
    // side; an axis that is centred gets no shift.
    RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
    const Margin margin = parameter->getMargin();
    switch (parameter->getAlign()) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
    // Each sibling align listed under a layout align takes the same shift.
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        _finalPositionX += margin.left;
        _finalPositionY -= margin.top;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
    case Align::LOCATION_BELOW_CENTER:
        _finalPositionY -= margin.top;
        break;
    case Align::PARENT_TOP_RIGHT:
    case Align::LOCATION_LEFT_OF_TOPALIGN:
        _finalPositionX -= margin.right;
        _finalPositionY -= margin.top;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
    case Align::LOCATION_RIGHT_OF_CENTER:
        _finalPositionX += margin.left;
        break;
    case Align::CENTER_IN_PARENT:
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
    case Align::LOCATION_LEFT_OF_CENTER:
        _finalPositionX -= margin.right;
        break;
    case Align::PARENT_LEFT_BOTTOM:
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        _finalPositionX += margin.left;
        _finalPositionY += margin.bottom;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
    case Align::LOCATION_ABOVE_CENTER:
        _finalPositionY += margin.bottom;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        _finalPositionX -= margin.right;
        _finalPositionY += margin.bottom;
        break;
    case Align::LOCATION_ABOVE_LEFTALIGN:
        _finalPositionY += margin.bottom;
        _finalPositionX += margin.left;
        break;
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        _finalPositionY += margin.bottom;
        _finalPositionX -= margin.right;
        break;
    case Align::LOCATION_BELOW_LEFTALIGN:
        _finalPositionY -= margin.top;
        _finalPositionX += margin.left;
        break;
    case Align::LOCATION_BELOW_RIGHTALIGN:
        _finalPositionY -= margin.top;
        _finalPositionX -= margin.right;
        break;
    }
}

}  // namespace ui
}  // namespace reef
