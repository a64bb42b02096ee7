// The font rule the text-bearing widgets share: a font name that names an existing file selects that
// TrueType file, any other name the system font of that name.
#pragma once

#include <string>

namespace reef {

class Label;

namespace ui {

class WidgetFont {
public:
    // Gives the label the font; true when it is now a TrueType file. wasTrueType: whether the label used
    // a TrueType file before, so that leaving one rebuilds the system-font texture.
    static bool apply(Label* label, const std::string& name, int size, bool wasTrueType);
    // Sets the size in the TrueType configuration or as the system font size.
    static void applySize(Label* label, int size, bool trueType);
};

}  // namespace ui
}  // namespace reef
