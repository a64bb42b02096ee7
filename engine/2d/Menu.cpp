/*
 * Turns a window-sized layer into a touch menu. initWithArray adds the items as children in rising
 * z order and registers the menu's own one-by-one swallowing touch listener, whose lambdas call
 * the virtual handlers. A touch that begins on a hit item moves the menu from WAITING to
 * TRACKING_TOUCH. Moves reselect whichever item is under the finger, and the end activates the
 * last selected item and returns to WAITING. _selectedItem is not retained, so removeChild and
 * onExit clear it.
 */
#include "2d/Menu.h"

#include <new>

#include "2d/EventDispatcher.h"
#include "2d/MenuItem.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/String.h"
#include "base/Touch.h"
#include "director/Director.h"

namespace reef {

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

// The argument list must end with a null pointer, because the first null stops the walk in
// createWithItems; a null first item gives an empty menu.
Menu* Menu::create(MenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    Menu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

Menu* Menu::createWithItems(MenuItem* firstItem, va_list args)
{
    Vector<MenuItem*> items;
    for (MenuItem* item = firstItem; item != nullptr; item = va_arg(args, MenuItem*)) {
        items.pushBack(item);
    }
    return createWithArray(items);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& arrayOfItems)
{
    auto* menu = new (std::nothrow) Menu();
    if (menu != nullptr && menu->initWithArray(arrayOfItems)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& arrayOfItems)
{
    if (!Layer::init()) {
        return false;
    }
    _enabled = true;
    const Size winSize = _director->getWinSize();
    // Repeats the base layer's anchor settings and centres the menu's position on the window.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(winSize.width / 2, winSize.height / 2);

    int z = 0;
    for (MenuItem* item : arrayOfItems) {
        // The z order follows the array index, so later items are drawn above earlier ones, and
        // getItemForTouch checks them first.
        addChild(item, z);
        ++z;
    }
    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    // The listener is built here directly rather than through setTouchEnabled, so isTouchEnabled
    // stays false for a menu.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch)
{
    const Vec2 location = touch->getLocation();
    // Children are tested from last to first, so where items overlap the later one wins. Children
    // that are not items are skipped, as are hidden and disabled items.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        // The touch is converted into the item's own space and tested against (0,0) to
        // (width,height), so the item's position, scale and rotation are all taken into account.
        const Vec2 local = item->convertToNodeSpace(location);
        const Size size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // A second touch is refused while one is being tracked, as is any touch while the menu is
    // hidden or disabled. Returning false leaves the touch to other listeners.
    if (_state != State::WAITING || !_visible || !_enabled) {
        return false;
    }
    // A hidden ancestor hides the menu on screen even when the menu's own flag is set, so touches
    // are refused then as well.
    for (Node* node = _parent; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    _selectedItem = getItemForTouch(touch);
    if (_selectedItem == nullptr) {
        return false;
    }
    _state = State::TRACKING_TOUCH;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/)
{
    MenuItem* current = getItemForTouch(touch);
    // Sliding off every item unselects the last one and can leave _selectedItem null; lifting the
    // finger there activates nothing.
    if (current != _selectedItem) {
        if (_selectedItem != nullptr) {
            _selectedItem->unselected();
        }
        _selectedItem = current;
        if (_selectedItem != nullptr) {
            _selectedItem->selected();
        }
    }
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    retain();  // the item's callback may remove this menu
    // The item is unselected before activation, so it is back in its normal look when its callback
    // runs.
    if (_selectedItem != nullptr) {
        _selectedItem->unselected();
        _selectedItem->activate();
    }
    _state = State::WAITING;
    release();
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    // A cancelled touch only unselects the item; nothing is activated.
    retain();
    if (_selectedItem != nullptr) {
        _selectedItem->unselected();
    }
    _state = State::WAITING;
    release();
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // The selected item is not retained, so it is forgotten before removal; otherwise the end of a
    // touch could call into the removed item.
    if (child != nullptr && child == _selectedItem) {
        _selectedItem = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::onExit()
{
    // A touch still being tracked when the menu leaves the stage is dropped here. Otherwise the
    // item would stay highlighted and the TRACKING_TOUCH state would refuse every later touch.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem != nullptr) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Layer::onExit();
}

std::string Menu::getDescription() const { return StringUtils::format("<Menu | Tag = %d>", _tag); }

}  // namespace reef
