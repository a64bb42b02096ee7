// Class-level helpers of the widget set: cutting UTF-8 text by characters, refreshing the layout
// components of a node's children, and keeping nine-slice cap insets inside a texture.
#pragma once

#include <string>

#include "math/Geometry.h"

namespace reef {

class Node;

namespace ui {

class Helper {
public:
    // The characters [start, start + length) of a UTF-8 text; length npos runs to the end. Empty when the
    // text is not valid UTF-8 in its lead bytes, or when start is past the last character.
    static std::string getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                                std::string::size_type length);
    static void doLayout(Node* rootNode);
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);
};

}  // namespace ui
}  // namespace reef
