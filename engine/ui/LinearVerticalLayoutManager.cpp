/*
 * Stacks a layout's children from the layout's top edge downward. The cursor top holds the y that
 * the next child's top edge starts from. The left edge meets x = 0 unless the child's linear
 * gravity is RIGHT or CENTER_HORIZONTAL.
 */
#include "ui/LinearVerticalLayoutManager.h"

#include <new>

#include "2d/Node.h"
#include "ui/LayoutProtocol.h"
#include "ui/LayoutParameterProtocol.h"
#include "ui/LinearLayoutParameter.h"

namespace reef {
namespace ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    if (manager != nullptr) {
        manager->autorelease();
    }
    return manager;
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();  // the copy keeps them alive meanwhile
    float top = layoutSize.height;
    for (Node* node : elements) {
        // Any node showing a layout parameter is placed, not only widgets.
        auto* child = dynamic_cast<LayoutParameterProtocol*>(node);
        if (child == nullptr) {
            continue;
        }
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
        if (parameter == nullptr) {
            continue;
        }
        const Vec2 ap = node->getAnchorPoint();
        const Size cs = node->getContentSize();
        float x = ap.x * cs.width;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = layoutSize.width - (1.0f - ap.x) * cs.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - cs.width * (0.5f - ap.x);
            break;
        default:
            break;
        }
        float y = top - (1.0f - ap.y) * cs.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        node->setPosition(Vec2(x, y));
        // The next top is this child's bottom edge less its bottom margin. Example: layout height
        // 200, child 50x30 with anchor (0.5, 0.5) and top margin 5: y = 200 - 15 - 5 = 180, so top
        // becomes 180 - 15 = 165.
        top = (node->getPosition().y - ap.y * cs.height) - margin.bottom;
    }
}

}  // namespace ui
}  // namespace reef
