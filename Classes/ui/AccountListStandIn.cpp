/*
 * A plain layout list for the login screen's account items, built only under the same header check
 * as AccountListView.h. Items are kept both in _items and as children, and they are restacked from
 * the top after every add or remove. A touch that begins or ends inside an item records that
 * item's index and fires the listener with a selection-start or selection-end event.
 */
#include "ui/AccountListView.h"

#if !__has_include("ui/ListView.h")

#include <new>

AccountListStandIn* AccountListStandIn::create()
{
    auto* list = new (std::nothrow) AccountListStandIn();
    if (list && list->init()) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

void AccountListStandIn::pushBackItem(reef::ui::Widget* item)
{
    if (!item) {
        return;
    }
    _items.pushBack(item);
    addChild(item);
    stackItems();
}

void AccountListStandIn::removeItem(ssize_t index)
{
    reef::ui::Widget* item = getItem(index);
    if (!item) {
        return;
    }
    // The extra reference keeps the item alive while erase and removeChild each let go of theirs;
    // autorelease then drops it later instead of at once.
    item->retain();
    _items.erase(index);
    removeChild(item, true);
    item->autorelease();
    stackItems();
}

reef::ui::Widget* AccountListStandIn::getItem(ssize_t index) const
{
    if (index < 0 || index >= _items.size()) {
        return nullptr;
    }
    return _items.at(index);
}

void AccountListStandIn::removeAllChildren()
{
    // _items is cleared first so that it never points at children the layout has already released.
    _items.clear();
    Layout::removeAllChildren();
}

void AccountListStandIn::interceptTouchEvent(TouchEventType event, reef::ui::Widget* sender, reef::Touch* touch)
{
    Layout::interceptTouchEvent(event, sender, touch);
    if (event != TouchEventType::BEGAN && event != TouchEventType::ENDED) {
        return;
    }
    // The item is the child of the list on the sender's way up.
    reef::Node* node = sender;
    // Climbs from the touched widget to the list's direct child. The result is null when the
    // sender is not inside the list at all.
    while (node && node->getParent() != this) {
        node = node->getParent();
    }
    // The index stays -1 when no item holds the sender, for instance a child added with plain
    // addChild.
    _curSelectedIndex = -1;
    for (ssize_t i = 0; node && i < _items.size(); ++i) {
        if (_items.at(i) == node) {
            _curSelectedIndex = i;
        }
    }
    if (_callback) {
        // The list holds an extra reference during the call, so a listener that removes the list
        // does not free it mid-call.
        retain();
        _callback(this, event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                       : EventType::ON_SELECTED_ITEM_END);
        release();
    }
}

void AccountListStandIn::stackItems()
{
    // Example: a height of 300, two items 50 tall and a margin of 10 put the first item at y 250
    // and the second at y 190.
    float top = getContentSize().height;
    for (reef::ui::Widget* item : _items) {
        const reef::Size size = item->getContentSize();
        top -= size.height;
        item->setAnchorPoint(reef::Vec2::ZERO);
        item->setPosition(reef::Vec2(0.0f, top));
        top -= _itemsMargin;
    }
}

#endif
