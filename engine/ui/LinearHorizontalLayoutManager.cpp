/*
 * Places a layout's children in a row from x = 0 rightward. Each child's top edge meets the
 * layout's top unless its linear gravity is BOTTOM or CENTER_VERTICAL. The running cursor left
 * carries each child's right boundary plus its right margin on to the next child.
 */
#include "ui/LinearHorizontalLayoutManager.h"

#include <new>

#include "ui/LayoutProtocol.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"

namespace reef {
namespace ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    if (manager != nullptr) {
        manager->autorelease();
    }
    return manager;
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();  // the copy keeps them alive meanwhile
    float left = 0.0f;
    for (Node* node : elements) {
        auto* child = dynamic_cast<Widget*>(node);
        if (child == nullptr) {
            continue;
        }
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
        if (parameter == nullptr) {
            continue;
        }
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        // Positions are of the anchor point. Example: layout height 100, child 20x10 with anchor
        // (0.5, 0.5): x = 0 + 10 = 10, y = 100 - 5 = 95, putting the top edge at 100.
        float x = left + ap.x * cs.width;
        float y = layoutSize.height - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = ap.y * cs.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = layoutSize.height / 2.0f - (0.5f - ap.y) * cs.height;
            break;
        default:
            break;
        }
        const Margin& margin = parameter->getMargin();
        // The top margin shifts down under every gravity, BOTTOM included.
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        left = child->getRightBoundary() + margin.right;
    }
}

}  // namespace ui
}  // namespace reef
