/*
 * Keeps _items, the widget children of the scroll view in order, and gives each a linear layout
 * parameter matching the list's direction, gravity and item gap. Any change to items, gap, gravity
 * or size only sets _refreshViewDirty. The next doLayout or forceDoLayout then renumbers the
 * items' z order, reapplies their parameters and resizes the inner container to fit them. Touches
 * are watched to find which item holds the touched widget and to report selection to the two
 * callbacks.
 */
#include "ui/ListView.h"

#include <new>

#include "ui/LinearLayoutParameter.h"

namespace reef {
namespace ui {

ListView::ListView() = default;

ListView::~ListView() { REEF_SAFE_RELEASE(_model); }

ListView* ListView::create()
{
    auto* view = new (std::nothrow) ListView();
    // A list whose init fails is deleted here, so callers get either null or an autoreleased,
    // initialised list.
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Widget* ListView::createCloneInstance() { return ListView::create(); }

bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    setTouchEnabled(true);
    // Lists start vertical.
    setLayoutType(Type::VERTICAL);
    return true;
}

void ListView::setDirection(Direction direction)
{
    // Any other direction leaves both _direction and the layout type as they were.
    switch (direction) {
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        _direction = direction;
        break;
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        _direction = direction;
        break;
    default:
        break;
    }
}

// ---- items ----

void ListView::remedyLayoutParameter(Widget* item)
{
    // Reuses the item's own linear parameter when it has one and edits it in place; only a newly
    // made parameter has to be attached at the end.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool isNew = parameter == nullptr;
    if (isNew) {
        parameter = LinearLayoutParameter::create();
    }
    const ssize_t index = _items.getIndex(item);
    using LinearGravity = LinearLayoutParameter::LinearGravity;
    // A list gravity belonging to the other axis matches no case, so the item keeps the gravity it
    // had, NONE on a new parameter.
    switch (_direction) {
    case Direction::VERTICAL:
        switch (_gravity) {
        case Gravity::LEFT:
            parameter->setGravity(LinearGravity::LEFT);
            break;
        case Gravity::RIGHT:
            parameter->setGravity(LinearGravity::RIGHT);
            break;
        case Gravity::CENTER_HORIZONTAL:
            parameter->setGravity(LinearGravity::CENTER_HORIZONTAL);
            break;
        default:
            break;
        }
        // Every item but the first gets a top margin of _itemsMargin, so gaps sit only between
        // items. refreshView runs this again once the item is in _items, which settles which one
        // is first.
        parameter->setMargin(index == 0 ? Margin() : Margin(0.0f, _itemsMargin, 0.0f, 0.0f));
        break;
    case Direction::HORIZONTAL:
        switch (_gravity) {
        case Gravity::TOP:
            parameter->setGravity(LinearGravity::TOP);
            break;
        case Gravity::BOTTOM:
            parameter->setGravity(LinearGravity::BOTTOM);
            break;
        case Gravity::CENTER_VERTICAL:
            parameter->setGravity(LinearGravity::CENTER_VERTICAL);
            break;
        default:
            break;
        }
        parameter->setMargin(index == 0 ? Margin() : Margin(_itemsMargin, 0.0f, 0.0f, 0.0f));
        break;
    default:
        break;
    }
    if (isNew) {
        item->setLayoutParameter(parameter);
    }
}

void ListView::pushBackItem(Widget* item)
{
    // The parameter is fixed before addChild, which appends the item to _items.
    remedyLayoutParameter(item);
    addChild(item);
    _refreshViewDirty = true;
}

void ListView::removeItem(ssize_t index)
{
    Widget* item = getItem(index);
    if (item == nullptr) {
        return;
    }
    removeChild(item, true);
    _refreshViewDirty = true;
}

Widget* ListView::getItem(ssize_t index) const
{
    // Both ends are checked, so a negative index or one equal to the count gives null.
    if (index < 0 || index >= _items.size()) {
        return nullptr;
    }
    return _items.at(index);
}

void ListView::setItemsMargin(float margin)
{
    if (margin == _itemsMargin) {
        return;
    }
    _itemsMargin = margin;
    _refreshViewDirty = true;
}

void ListView::setGravity(Gravity gravity)
{
    if (gravity == _gravity) {
        return;
    }
    _gravity = gravity;
    _refreshViewDirty = true;
}

void ListView::setItemModel(Widget* model)
{
    if (model == nullptr) {
        return;
    }
    // Retained before the old model is released, so passing the current model again does not free
    // it.
    model->retain();
    REEF_SAFE_RELEASE(_model);
    _model = model;
}

// ---- children ----

void ListView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }

void ListView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getName()); }

// Every Widget child, whichever overload adds it, is appended to _items; non-widget children are
// added but never become items.
void ListView::addChild(Node* child, int localZOrder, int tag)
{
    ScrollView::addChild(child, localZOrder, tag);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
    }
}

void ListView::removeChild(Node* child, bool cleanup)
{
    // The item is taken out of _items before the scroll view removes the child.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.eraseObject(widget);
    }
    ScrollView::removeChild(child, cleanup);
    _refreshViewDirty = true;
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _items.clear();
    _refreshViewDirty = true;
}

// ---- layout ----

void ListView::doLayout()
{
    // The base layout runs before the item refresh.
    Layout::doLayout();
    if (_refreshViewDirty) {
        refreshView();
        _refreshViewDirty = false;
    }
}

void ListView::forceDoLayout()
{
    if (_refreshViewDirty) {
        refreshView();
        _refreshViewDirty = false;
    }
    _innerContainer->forceDoLayout();
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    _refreshViewDirty = true;
}

void ListView::refreshView()
{
    // An item's z order becomes its index, so z order follows list order.
    for (ssize_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    updateInnerContainerSize();
}

void ListView::updateInnerContainerSize()
{
    // Example: three items 40, 50 and 60 high with a margin of 10 give a height of 20 + 150 = 170;
    // the other side keeps the list's own width.
    const float gaps = _itemsMargin * static_cast<float>(_items.size() - 1);
    switch (_direction) {
    case Direction::VERTICAL: {
        float height = gaps;
        for (Widget* item : _items) {
            height += item->getContentSize().height;
        }
        setInnerContainerSize(Size(_contentSize.width, height));
        break;
    }
    case Direction::HORIZONTAL: {
        float width = gaps;
        for (Widget* item : _items) {
            width += item->getContentSize().width;
        }
        setInnerContainerSize(Size(width, _contentSize.height));
        break;
    }
    default:
        break;
    }
}

// ---- touch ----

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // The scroll view keeps the list and the touched widget alive until the frame's pool is drained, so
    // a selection callback may remove either.
    ScrollView::interceptTouchEvent(event, sender, touch);
    // Selection is tracked only for touch phases other than MOVED.
    if (event == TouchEventType::MOVED) {
        return;
    }
    // Walks up from the touched widget to the ancestor whose parent is the inner container, i.e.
    // the item holding it. If a non-widget parent is met first, the walk stops and the selected
    // index keeps its old value.
    for (Widget* walk = sender; walk != nullptr;) {
        Node* parent = walk->getParent();
        if (parent == _innerContainer) {
            _curSelectedIndex = _items.getIndex(walk);
            break;
        }
        walk = dynamic_cast<Widget*>(parent);
    }
    if (sender->isHighlighted()) {
        selectedItemEvent(event);
    }
}

void ListView::selectedItemEvent(TouchEventType event)
{
    // BEGAN maps to START; every other phase maps to END.
    const EventType code =
        event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    // Held across both callbacks, which may remove the list; both fire, the list-specific one
    // first.
    retain();
    if (_listViewEventCallback) {
        _listViewEventCallback(this, code);
    }
    if (_eventCallback) {
        _eventCallback(this, static_cast<int>(code));
    }
    release();
}

// ---- copies ----

void ListView::copySpecialProperties(Widget* widget)
{
    // A model that is not a ListView is ignored outright, base properties included.
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        return;
    }
    ScrollView::copySpecialProperties(widget);
    setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventCallback = model->_listViewEventCallback;
}

void ListView::copyClonedWidgetChildren(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        return;
    }
    // Each model item is cloned and appended through addChild, so the copy gets its own items in
    // the same order.
    for (Widget* item : model->_items) {
        Widget* made = item->clone();
        remedyLayoutParameter(made);
        addChild(made);
        _refreshViewDirty = true;
    }
}

}  // namespace ui
}  // namespace reef
