// Puts every widget class of the toolkit into the object factory under its short class name. Called
// once at start-up (and by tests); calling it again changes nothing, since the first registration wins.
#pragma once

namespace reef {
namespace ui {

class WidgetRegistry {
public:
    static void registerWidgetClasses();
};

}  // namespace ui
}  // namespace reef
