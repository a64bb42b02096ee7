#include "math/Geometry.h"

#include "base/Utils.h"

namespace reef {

namespace {

// The two parts of a pair form as numbers, or false when the text is not such a form.
bool readPair(const std::string& text, float* first, float* second)
{
    std::vector<std::string> parts;
    if (!splitWithForm(text, parts)) {
        return false;
    }
    *first = static_cast<float>(truncatedAtof(parts[0].c_str()));
    *second = static_cast<float>(truncatedAtof(parts[1].c_str()));
    return true;
}

}  // namespace

bool splitWithForm(const std::string& text, std::vector<std::string>& parts)
{
    parts.clear();
    if (text.empty()) {
        return false;
    }
    const size_t left = text.find('{');
    const size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || right < left) {
        return false;
    }
    const std::string inner = text.substr(left + 1, right - left - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) {
        return false;
    }

    size_t start = 0;
    for (;;) {
        const size_t comma = inner.find(',', start);
        if (comma == std::string::npos) {
            parts.push_back(inner.substr(start));
            break;
        }
        parts.push_back(inner.substr(start, comma - start));
        start = comma + 1;
    }

    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
        parts.clear();
        return false;
    }
    return true;
}

Vec2 pointFromString(const std::string& text)
{
    Vec2 point;
    if (!readPair(text, &point.x, &point.y)) {
        return Vec2::ZERO;
    }
    return point;
}

Size sizeFromString(const std::string& text)
{
    Size size;
    if (!readPair(text, &size.width, &size.height)) {
        return Size::ZERO;
    }
    return size;
}

Rect rectFromString(const std::string& text)
{
    if (text.empty()) {
        return Rect::ZERO;
    }
    const size_t left = text.find('{');
    if (left == std::string::npos) {
        return Rect::ZERO;
    }
    // The closing brace of the whole form is the third '}' of the text. Every search starts from
    // a found position, never from a wrapped-around "not found" index, and the form must close
    // after it opens.
    size_t right = text.find('}');
    for (int more = 0; more < 2 && right != std::string::npos; ++more) {
        right = text.find('}', right + 1);
    }
    if (right == std::string::npos || right < left) {
        return Rect::ZERO;
    }

    const std::string content = text.substr(left + 1, right - left - 1);
    const size_t pointClose = content.find('}');
    if (pointClose == std::string::npos) {
        return Rect::ZERO;
    }
    const size_t separator = content.find(',', pointClose);
    if (separator == std::string::npos) {
        return Rect::ZERO;
    }

    Rect rect;
    if (!readPair(content.substr(0, separator), &rect.origin.x, &rect.origin.y) ||
        !readPair(content.substr(separator + 1), &rect.size.width, &rect.size.height)) {
        return Rect::ZERO;
    }
    return rect;
}

}  // namespace reef
