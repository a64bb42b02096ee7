/*
 * Chooses between a TrueType file and a system font for a Label by whether the name exists as a
 * file, and sets a size in whichever of the two the label uses.
 */
#include "ui/WidgetFont.h"

#include "2d/Label.h"
#include "platform/FileUtils.h"

namespace reef {
namespace ui {

bool WidgetFont::apply(Label* label, const std::string& name, int size, bool wasTrueType)
{
    if (FileUtils::getInstance()->isFileExist(name)) {
        // Starting from the label's current configuration keeps its other TrueType settings.
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = size;
        label->setTTFConfig(config);
        return true;
    }
    label->setSystemFontName(name);
    if (wasTrueType) {
        label->requestSystemFontRefresh();
    }
    return false;
}

void WidgetFont::applySize(Label* label, int size, bool trueType)
{
    if (trueType) {
        TTFConfig config = label->getTTFConfig();
        config.fontSize = size;
        label->setTTFConfig(config);
    } else {
        label->setSystemFontSize(static_cast<float>(size));
    }
}

}  // namespace ui
}  // namespace reef
