// A scroll view whose inner container lays its item widgets out in one line, vertically or
// horizontally, with a fixed gap between them, and which reports the item the user touched.
#pragma once

#include <functional>
#include <string>

#include "base/Vector.h"
#include "ui/ScrollView.h"

namespace reef {
namespace ui {

class ListView : public ScrollView {
public:
    enum class Gravity {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    ~ListView() override;

    bool init() override;
    std::string getDescription() const override { return "ListView"; }

    // Horizontal and vertical only; any other direction is ignored.
    void setDirection(Direction direction) override;

    // ---- items ----
    void pushBackItem(Widget* item);
    // Nothing for an index outside 0 .. count - 1.
    void removeItem(ssize_t index);
    // Null for an index outside 0 .. count - 1.
    Widget* getItem(ssize_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    // The index of the item last touched; -1 when the touched widget was not inside an item.
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }
    void addEventListener(const ccListViewCallback& callback) { _listViewEventCallback = callback; }
    using ScrollView::addEventListener;
    // The widget copies take their item model from; null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }

    // Every widget child becomes an item. Removing children re-measures the inner container at the next
    // layout pass, as removing items does.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void doLayout() override;
    void forceDoLayout() override;
    // Whether the next layout pass re-measures the items.
    bool isRefreshDirty() const { return _refreshViewDirty; }

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    ListView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void remedyLayoutParameter(Widget* item);
    void refreshView();
    void updateInnerContainerSize();
    void selectedItemEvent(TouchEventType event);

    Widget* _model = nullptr;  // retained
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    float _itemsMargin = 0.0f;
    ssize_t _curSelectedIndex = 0;
    bool _refreshViewDirty = true;
    ccListViewCallback _listViewEventCallback;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(ListView)
};

}  // namespace ui
}  // namespace reef
