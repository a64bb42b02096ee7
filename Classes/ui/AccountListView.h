// The remembered-accounts list of the login screen: the engine's list view once the tree has it;
// until then a plain stand-in with the same item calls and selection events (items stacked from the
// top, no scrolling), so that the login screen's code is the same for both.
#pragma once

#if __has_include("ui/ListView.h")

#include "ui/ListView.h"

using AccountListView = reef::ui::ListView;

// Vertical and bouncing, as the login screen wants its list.
inline void configureAccountList(AccountListView* list)
{
    list->setDirection(reef::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
}

#else

#include <functional>

#include "base/Vector.h"
#include "ui/Layout.h"

class AccountListStandIn : public reef::ui::Layout {
public:
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(reef::Ref*, EventType)>;

    static AccountListStandIn* create();

    void pushBackItem(reef::ui::Widget* item);
    // Nothing for an index outside 0 .. count - 1.
    void removeItem(ssize_t index);
    // Null for an index outside 0 .. count - 1.
    reef::ui::Widget* getItem(ssize_t index) const;
    reef::Vector<reef::ui::Widget*>& getItems() { return _items; }
    void setItemsMargin(float margin) { _itemsMargin = margin; }
    // The item last touched; -1 when the touched widget was not inside an item.
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }
    void addEventListener(const ccListViewCallback& callback) { _callback = callback; }
    void removeAllChildren() override;

    void interceptTouchEvent(TouchEventType event, reef::ui::Widget* sender, reef::Touch* touch) override;

private:
    void stackItems();

    reef::Vector<reef::ui::Widget*> _items;
    float _itemsMargin = 0.0f;
    ssize_t _curSelectedIndex = -1;
    ccListViewCallback _callback;
};

using AccountListView = AccountListStandIn;

inline void configureAccountList(AccountListView*) {}

#endif
