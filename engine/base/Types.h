// Plain value types shared by the renderer, nodes and widgets: colours, blend functions and the
// vertex records that sprites, batch nodes, atlases and render commands exchange.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/Vec2.h"
#include "math/Vec3.h"

namespace reef {

struct Color4B;
struct Color4F;

// A colour of three bytes.
struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    // The first three bytes; alpha is dropped.
    constexpr explicit Color3B(const Color4B& color);

    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// A colour of four bytes; GL reads it as normalised unsigned bytes.
struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    // Opaque: alpha 255.
    constexpr explicit Color4B(const Color3B& color) : r(color.r), g(color.g), b(color.b), a(255)
    {
    }
    // Each channel times 255, truncated toward zero, low 8 bits kept (1.0 -> 255, 0.5 -> 127).
    explicit Color4B(const Color4F& color);

    constexpr bool operator==(const Color4B& o) const
    {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// A colour of four floats, nominally in 0..1.
struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    // Each byte divided by 255.
    constexpr explicit Color4F(const Color4B& color)
        : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f)
    {
    }
    constexpr explicit Color4F(const Color3B& color, float alpha = 1.0f)
        : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(alpha)
    {
    }

    constexpr bool operator==(const Color4F& o) const
    {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

constexpr Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

inline Color4B::Color4B(const Color4F& color)
    : r(static_cast<uint8_t>(static_cast<int>(color.r * 255.0))),
      g(static_cast<uint8_t>(static_cast<int>(color.g * 255.0))),
      b(static_cast<uint8_t>(static_cast<int>(color.b * 255.0))),
      a(static_cast<uint8_t>(static_cast<int>(color.a * 255.0)))
{
}

// Orange's green channel is 127 in the byte forms; gray is 166 (0.65 as a float).
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

// GL blend factors, with the values of the GL enumerations (GLenum is a 32-bit unsigned integer),
// so that this header needs no GL header.
namespace blend {
constexpr uint32_t kZero = 0;                   // GL_ZERO
constexpr uint32_t kOne = 1;                    // GL_ONE
constexpr uint32_t kSrcAlpha = 0x0302;          // GL_SRC_ALPHA
constexpr uint32_t kOneMinusSrcAlpha = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
}  // namespace blend

// A source and a destination blend factor.
struct BlendFunc {
    uint32_t src;
    uint32_t dst;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Blending off: the source replaces the destination.
    static const BlendFunc DISABLE;
    // Colours already multiplied by their alpha.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // Plain colours.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

inline constexpr BlendFunc BlendFunc::DISABLE{blend::kOne, blend::kZero};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::kOne, blend::kOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::kSrcAlpha,
                                                              blend::kOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::kSrcAlpha, blend::kOne};

// A texture coordinate.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float uu, float vv) : u(uu), v(vv) {}
};

// One 2D vertex: position, colour and texture coordinate (20 bytes).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Three 2D vertices of one triangle (60 bytes).
struct V2F_C4B_T2F_Triangle {
    V2F_C4B_T2F a;
    V2F_C4B_T2F b;
    V2F_C4B_T2F c;
};

// One 3D vertex: position, colour and texture coordinate (24 bytes; offsets 0, 12 and 16 are the
// attribute offsets the renderer hands to GL).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Four corners of a textured quad, in the order top-left, bottom-left, top-right, bottom-right.
// Quad n of a buffer is drawn with the indices 4n, 4n+1, 4n+2, 4n+3, 4n+2, 4n+1.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// The byte layouts are read by GL as vertex attribute arrays.
static_assert(sizeof(Color4B) == 4, "Color4B is four bytes");
static_assert(sizeof(Tex2F) == 8, "Tex2F is two floats");
static_assert(sizeof(V2F_C4B_T2F) == 20, "V2F_C4B_T2F is 20 bytes");
static_assert(offsetof(V2F_C4B_T2F, colors) == 8, "V2F_C4B_T2F colour offset");
static_assert(offsetof(V2F_C4B_T2F, texCoords) == 12, "V2F_C4B_T2F texture offset");
static_assert(sizeof(V2F_C4B_T2F_Triangle) == 60, "V2F_C4B_T2F_Triangle is 60 bytes");
static_assert(sizeof(V3F_C4B_T2F) == 24, "V3F_C4B_T2F is 24 bytes");
static_assert(offsetof(V3F_C4B_T2F, vertices) == 0, "V3F_C4B_T2F position offset");
static_assert(offsetof(V3F_C4B_T2F, colors) == 12, "V3F_C4B_T2F colour offset");
static_assert(offsetof(V3F_C4B_T2F, texCoords) == 16, "V3F_C4B_T2F texture offset");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "V3F_C4B_T2F_Quad is four vertices");

}  // namespace reef
