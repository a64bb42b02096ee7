// A full-window layer whose children are menu items: it claims a touch that begins on an enabled
// item, shows the item under the finger as selected and activates the one the finger is lifted on.
#pragma once

#include <cstdarg>
#include <string>

#include "2d/Layer.h"
#include "base/Vector.h"

namespace reef {

class MenuItem;

class Menu : public Layer {
public:
    enum class State : int32_t {
        WAITING = 0,
        TRACKING_TOUCH = 1,
    };

    static Menu* create();
    // The items of a null-terminated list, in order.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(const Vector<MenuItem*>& arrayOfItems);
    static Menu* createWithItems(MenuItem* firstItem, va_list args);

    ~Menu() override = default;

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& arrayOfItems);

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool value) { _enabled = value; }

    // The enabled, visible item under the touch, the one drawn on top first; null when none.
    MenuItem* getItemForTouch(Touch* touch);
    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    using Layer::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    void onExit() override;
    void setOpacityModifyRGB(bool /*value*/) override {}
    bool isOpacityModifyRGB() const override { return false; }
    std::string getDescription() const override;

protected:
    Menu() = default;

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;  // a child; not retained

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Menu)
};

}  // namespace reef
