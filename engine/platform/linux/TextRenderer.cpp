/*
 * Lays out a text with Pango on a 1×1 Cairo surface to measure it. It then draws the text,
 * outlined when a stroke is set, onto an ARGB32 surface of the measured or fixed size and copies
 * the pixels out as RGBA. A font name is first turned into a family: a font file's own family once
 * fontconfig and Pango know the file, otherwise the bare name. The fallback families are appended
 * to that family. One PangoLayout serves both surfaces and is rebound with
 * pango_cairo_update_layout. The two Drawing holders free every Cairo and Pango object on each
 * return path.
 */
#include "platform/linux/TextRenderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "2d/FontDefinition.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace reef {

// Appended after the resolved family in Pango's comma-separated family list, so Pango tries it for
// glyphs the first family lacks.
const char* const TextRenderer::kFallbackFamilies = "WenQuanYi Micro Hei";

namespace {

// A constraint side that is not positive means "no limit".
constexpr unsigned int kUnbounded = INT_MAX;
// Values of both alignment nibbles: 2 is right or bottom and 3 is centre. Any other value, 1
// included, means left or top.
constexpr int kRightOrBottom = 2;
constexpr int kCenter = 3;

// Names the game's assets ask for that no Linux install carries, and what stands in for them.
struct FamilyAlias {
    const char* name;
    const char* family;
};
// Matched against the name after resolveFamily has stripped its folder and extension, so
// "fonts/SimSun.ttf" maps too when the file itself gives no family.
constexpr FamilyAlias kFamilyAliases[] = {
    {"\xE5\xAE\x8B\xE4\xBD\x93", "WenQuanYi Micro Hei"},  // the Chinese name of the Song typeface
    {"SimSun", "WenQuanYi Micro Hei"},
};

// Compares the text after the last dot without case: "Arial.TTF" counts, while "Arial" and
// "font.woff" do not.
bool hasFontFileExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext == "ttf" || ext == "otf" || ext == "ttc";
}

// The family fontconfig reads from a font file, after making the file known to it; empty when the
// file is not a font.
std::string familyOfFontFile(const std::string& path)
{
    // fontconfig has to be initialised before the file can be queried or added.
    FcInit();
    int count = 0;
    // Only face 0 is queried, so a collection file yields its first face's family.
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (pattern == nullptr) {
        return std::string();
    }
    std::string family;
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &value) == FcResultMatch && value != nullptr) {
        family = reinterpret_cast<const char*>(value);
    }
    FcPatternDestroy(pattern);
    // The file joins the application font set only when it gave a family, so a file that is not a
    // font is never registered.
    if (!family.empty() && FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
        // Pango keeps its own list of fonts; tell it that the set changed.
        PangoFontMap* map = pango_cairo_font_map_get_default();
        if (PANGO_IS_FC_FONT_MAP(map)) {
            pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
        }
    }
    return family;
}

// Takes only the horizontal nibble. For example, alignment 0x33 arrives here as 3 and centres the
// text.
PangoAlignment pangoAlignment(int horizontal)
{
    if (horizontal == kRightOrBottom) {
        return PANGO_ALIGN_RIGHT;
    }
    if (horizontal == kCenter) {
        return PANGO_ALIGN_CENTER;
    }
    return PANGO_ALIGN_LEFT;
}

// A positive side is truncated, so 100.7 gives 100. A side of 0.5, 0, a negative side or NaN all
// give kUnbounded.
unsigned int constraintOf(float side)
{
    const unsigned int whole = side > 0.0f ? static_cast<unsigned int>(side) : 0u;
    return whole > 0 ? whole : kUnbounded;
}

// Cairo's ARGB32 pixels are native-endian premultiplied words, alpha in the top byte; the engine
// wants the bytes R, G, B, A.
void copyAsRGBA(const unsigned char* src, int stride, int width, int height, unsigned char* dst)
{
    // Each source row starts at y * stride because Cairo may pad rows. The output rows are packed
    // at width * 4 bytes.
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<ptrdiff_t>(y) * stride);
        unsigned char* out = dst + static_cast<ptrdiff_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = row[x];
            // For example, the word 0x80800000 becomes the bytes 0x80, 0x00, 0x00, 0x80. The
            // colour values are not un-premultiplied.
            out[x * 4 + 0] = static_cast<unsigned char>((argb >> 16) & 0xFF);
            out[x * 4 + 1] = static_cast<unsigned char>((argb >> 8) & 0xFF);
            out[x * 4 + 2] = static_cast<unsigned char>(argb & 0xFF);
            out[x * 4 + 3] = static_cast<unsigned char>(argb >> 24);
        }
    }
}

// Frees the Cairo and Pango objects of one rendering whatever way it ends.
struct Drawing {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* layout = nullptr;
    PangoFontDescription* font = nullptr;
    // Frees in the reverse order of creation: the font description and layout go before the
    // context and surface.
    ~Drawing()
    {
        if (font != nullptr) {
            pango_font_description_free(font);
        }
        if (layout != nullptr) {
            g_object_unref(layout);
        }
        if (cr != nullptr) {
            cairo_destroy(cr);
        }
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
};

// Text metrics must not depend on the surface they are measured on: no hinting of metrics.
void setFontOptions(PangoLayout* layout)
{
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey antialiasing stores coverage only, with no per-channel subpixel colour.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Tells the layout that its context changed, so the new options apply to the measuring that
    // follows.
    pango_layout_context_changed(layout);
}

}  // namespace

std::string TextRenderer::resolveFamily(const std::string& fontName)
{
    // A name ending in a font extension is first looked up as a file through FileUtils. Only when
    // that gives no family does the name get reduced.
    if (hasFontFileExtension(fontName)) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!fullPath.empty() && FileUtils::getInstance()->isFileExist(fullPath)) {
            const std::string family = familyOfFontFile(fullPath);
            if (!family.empty()) {
                return family;
            }
        }
    }
    std::string name = fontName;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    // The dot > 0 test keeps a name such as ".hidden" whole instead of reducing it to an empty
    // string.
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    for (const FamilyAlias& alias : kFamilyAliases) {
        if (name == alias.name) {
            return alias.family;
        }
    }
    return name;
}

// Measures on a 1×1 surface, then sizes the bitmap from the measured extents and the fixed
// dimensions. Outline and fill are then drawn with the same layout on a second surface.
Data TextRenderer::getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment,
                                         int& width, int& height, bool& hasPremultipliedAlpha)
{
    Data result;
    // Returns before any Cairo object exists. As on every early return, width, height and
    // hasPremultipliedAlpha are left untouched.
    if (text == nullptr || textDefinition._fontSize <= 0) {
        return result;
    }
    const unsigned int constraintWidth = constraintOf(textDefinition._dimensions.width);
    const unsigned int constraintHeight = constraintOf(textDefinition._dimensions.height);
    // A fixed side beyond the limit can only give a bitmap beyond it.
    if ((constraintWidth != kUnbounded && constraintWidth > kMaxBitmapSide) ||
        (constraintHeight != kUnbounded && constraintHeight > kMaxBitmapSide)) {
        return result;
    }

    Drawing measure;
    measure.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    measure.cr = cairo_create(measure.surface);
    measure.layout = pango_cairo_create_layout(measure.cr);
    setFontOptions(measure.layout);
    PangoLayout* layout = measure.layout;

    std::string families = resolveFamily(textDefinition._fontName);
    // For example, "Arial" becomes "Arial," followed by the fallback list. An empty resolved name
    // leaves only the fallback.
    families = families.empty() ? std::string(kFallbackFamilies) : families + "," + kFallbackFamilies;
    measure.font = pango_font_description_new();
    pango_font_description_set_family(measure.font, families.c_str());
    // An absolute size in Pango units, so _fontSize is taken as pixels: 24 becomes 24 *
    // PANGO_SCALE.
    pango_font_description_set_absolute_size(measure.font, static_cast<double>(textDefinition._fontSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout, measure.font);
    pango_layout_set_text(layout, text, -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_alignment(layout, pangoAlignment(alignment & 0x0F));
    // Only a bounded width is set before measuring. Unbounded text therefore breaks only at its
    // own newlines.
    if (constraintWidth != kUnbounded) {
        pango_layout_set_width(layout, static_cast<int>(constraintWidth) * PANGO_SCALE);
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    if (pango_layout_get_unknown_glyphs_count(layout) > 0) {
        // The text itself is not logged: it may be what someone typed into a field.
        log("TextRenderer: no installed font has every glyph of a %zu-byte text (%s)", std::strlen(text),
            families.c_str());
    }
    // Logical extents are in Pango units and are rounded up, so a width of 10.2 pixels gives an
    // 11-pixel side.
    const int textWidth = static_cast<int>(std::ceil(static_cast<float>(logical.width) / PANGO_SCALE));
    const int textHeight = static_cast<int>(std::ceil(static_cast<float>(logical.height) / PANGO_SCALE));
    if (textWidth > kMaxBitmapSide || textHeight > kMaxBitmapSide) {
        return result;
    }

    // Reads the high nibble. For example, a fixed height of 100 with a text 40 high gives a gap of
    // 60: startY is 30 for centre and 60 for bottom.
    const int vertical = (alignment >> 4) & 0x0F;
    int startY = 0;
    // Vertical alignment needs a fixed height larger than the text. Otherwise startY stays 0, as
    // it does for top.
    if (constraintHeight != kUnbounded && static_cast<int>(constraintHeight) > textHeight && vertical != 1) {
        const int gap = static_cast<int>(constraintHeight) - textHeight;
        startY = vertical == kRightOrBottom ? gap : (vertical == kCenter ? gap / 2 : 0);
    }

    const int fixedWidth = static_cast<int>(textDefinition._dimensions.width);
    const int fixedHeight = static_cast<int>(textDefinition._dimensions.height);
    // Each side takes the fixed dimension when it is larger than the text, else the text's own
    // size. Fractional dimensions are truncated.
    int bitmapWidth = fixedWidth != 0 && fixedWidth > textWidth ? fixedWidth : textWidth;
    int bitmapHeight = fixedHeight != 0 && fixedHeight > textHeight ? fixedHeight : textHeight;
    const bool stroke = textDefinition._stroke._strokeEnabled;
    // For example, a stroke of 1.5 gives a pad of 2, which adds 4 pixels to each dimension.
    const int pad = stroke ? static_cast<int>(std::ceil(textDefinition._stroke._strokeSize)) : 0;
    bitmapWidth += 2 * pad;
    bitmapHeight += 2 * pad;
    // Checks again after the padding and fixed sides were added. A zero side occurs for an empty
    // text with no fixed dimension.
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || bitmapWidth > kMaxBitmapSide || bitmapHeight > kMaxBitmapSide) {
        return result;
    }

    Drawing draw;
    draw.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmapWidth, bitmapHeight);
    // Cairo reports a failed creation through the surface's status rather than a null pointer.
    if (cairo_surface_status(draw.surface) != CAIRO_STATUS_SUCCESS) {
        return result;
    }
    draw.cr = cairo_create(draw.surface);
    cairo_t* cr = draw.cr;
    // Rebinds the measured layout to the drawing context so that it follows the new surface.
    pango_cairo_update_layout(cr, layout);

    // The text sits pad pixels in from the left and the top so that a visible outline is not cut off.
    double originX = pad;
    // The width stays the one set before measuring when it was bounded. Otherwise it becomes the
    // text area's width, which is never below the measured text width, so no new line breaks
    // appear.
    if (constraintWidth == kUnbounded) {
        // Unbounded lines align inside the bitmap's text area, which may be wider than the text.
        pango_layout_set_width(layout, (bitmapWidth - 2 * pad) * PANGO_SCALE);
    } else if (textWidth > static_cast<int>(constraintWidth)) {
        // Shifts by the logical rectangle's x so that its left edge, not the layout's, lands at
        // the pad.
        originX -= static_cast<double>(logical.x) / PANGO_SCALE;  // a word wider than the constraint
    }
    // Subtracting logical.y likewise places the top of the logical rectangle at pad + startY.
    const double originY = pad + startY - static_cast<double>(logical.y) / PANGO_SCALE;
    cairo_translate(cr, originX, originY);

    // The outline is stroked along the glyph path before the fill. The fill then covers the inner
    // half of the line, which is centred on the path.
    if (stroke && textDefinition._stroke._strokeSize > 0.0f) {
        const Color3B& c = textDefinition._stroke._strokeColor;
        // Colours and alphas are 0–255 values scaled to Cairo's 0–1 range.
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, textDefinition._stroke._strokeAlpha / 255.0);
        cairo_move_to(cr, 0, 0);
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, static_cast<double>(textDefinition._stroke._strokeSize));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    const Color3B& fill = textDefinition._fontFillColor;
    cairo_set_source_rgba(cr, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0, textDefinition._fontAlpha / 255.0);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    // Completes pending drawing so the surface's pixel data can be read directly.
    cairo_surface_flush(draw.surface);

    // Computed in size_t. It is at most 32767 * 32767 * 4 bytes, since both sides were checked.
    const size_t size = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight) * 4u;
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    if (bytes == nullptr) {
        return result;
    }
    copyAsRGBA(cairo_image_surface_get_data(draw.surface), cairo_image_surface_get_stride(draw.surface), bitmapWidth,
               bitmapHeight, bytes);
    // The buffer is handed to result, and this function does not free it.
    result.fastSet(bytes, static_cast<ssize_t>(size));
    width = bitmapWidth;
    height = bitmapHeight;
    // The bytes come from Cairo's premultiplied ARGB32 data, and copyAsRGBA keeps the values as
    // they are.
    hasPremultipliedAlpha = true;
    return result;
}

}  // namespace reef
