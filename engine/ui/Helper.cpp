/*
 * Static helpers for the UI widgets. The UTF-8 cut first records the byte offset of every
 * character from its lead byte, then maps character positions to byte positions. The layout
 * refresh touches only the direct children of the given node. The cap-inset clamp works on each
 * axis on its own.
 */
#include "ui/Helper.h"

#include <vector>

#include "2d/Node.h"
#include "ui/LayoutComponent.h"

namespace reef {
namespace ui {

std::string Helper::getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                             std::string::size_type length)
{
    // Zero length returns empty before the text is scanned, even when the text is not valid UTF-8.
    if (length == 0) {
        return std::string();
    }
    // Byte offset of every character start, plus the end of the text.
    std::vector<std::string::size_type> offsets;
    std::string::size_type i = 0;
    while (i < str.size()) {
        const auto lead = static_cast<unsigned char>(str[i]);
        std::string::size_type bytes = 0;
        // The lead byte's high bits give the character's byte count: 0xxxxxxx is 1, 110xxxxx is 2,
        // 1110xxxx is 3 and 11110xxx is 4.
        if (lead < 0x80) {
            bytes = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            bytes = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            bytes = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            bytes = 4;
        } else {
            // A continuation byte, or any other pattern where a lead byte is expected, makes the
            // whole result empty.
            return std::string();
        }
        offsets.push_back(i);
        i += bytes;
    }
    const std::string::size_type characters = offsets.size();
    if (start >= characters) {
        return std::string();
    }
    const std::string::size_type startByte = offsets[start];
    std::string::size_type endByte = str.size();
    // Example: "abc" with start 1 and length 1 gives offsets {0,1,2}; 1 < 2, so endByte is
    // offsets[2] = 2 and the result is "b". A length that reaches the end, or npos, keeps endByte
    // at the text size.
    if (length != std::string::npos && length < characters - start) {
        endByte = offsets[start + length];
    }
    // A truncated last character must not run past the text.
    endByte = std::min(endByte, str.size());
    return str.substr(startByte, endByte - startByte);
}

void Helper::doLayout(Node* rootNode)
{
    // Only direct children are visited; deeper nodes are not refreshed by this call.
    for (Node* child : rootNode->getChildren()) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::NAME));
        if (component != nullptr && child->getParent() != nullptr) {
            component->refreshLayout();
        }
    }
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize)
{
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    // Each axis is checked on its own: an inset wider or taller than the texture zeroes that
    // axis's origin and extent. Example: texture 10x40 with insets (2,3,20,5) gives (0,3,0,5).
    if (textureSize.width < width) {
        x = 0.0f;
        width = 0.0f;
    }
    if (textureSize.height < height) {
        y = 0.0f;
        height = 0.0f;
    }
    return Rect(x, y, width, height);
}

}  // namespace ui
}  // namespace reef
