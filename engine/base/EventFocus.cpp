/*
 * Builds a focus event from the widget losing focus, then the gaining one.
 */
#include "base/EventFocus.h"

namespace reef {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus)
{
}

}  // namespace reef
