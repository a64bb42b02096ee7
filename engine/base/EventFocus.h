// Focus moving from one widget to another; either may be null.
#pragma once

#include "base/Event.h"

namespace reef {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;   // not owned
    ui::Widget* _widgetLoseFocus;  // not owned
};

}  // namespace reef
