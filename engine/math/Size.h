// A width and a height in floats: content sizes of nodes, sprites and frames.
#pragma once

namespace reef {

class Size {
public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    Size(const Size& other) = default;
    Size& operator=(const Size& other) = default;

    void setSize(float w, float h)
    {
        width = w;
        height = h;
    }

    Size operator+(const Size& right) const;
    Size operator-(const Size& right) const;
    Size operator*(float s) const;
    // Division by zero is the caller's concern.
    Size operator/(float s) const;

    // True when both dimensions differ by less than FLT_EPSILON.
    bool equals(const Size& target) const;

    static const Size ZERO;
};

}  // namespace reef
