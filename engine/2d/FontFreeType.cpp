/*
 * Renders glyphs through FreeType for labels. Each font owns one face opened from a cached copy of
 * the font file's bytes, plus an optional stroker for outlines. The library handle, a count of
 * fonts holding a face or stroker, and the byte cache are file-wide state, so a shutdown asked for
 * while fonts live waits until the last of them is destroyed. getGlyphBitmap loads one glyph into
 * a tight 8-bit image, or into a two-byte-per-pixel image pairing outline and glyph. renderCharAt
 * then copies it into an atlas page, first turning it into a signed distance map when distance
 * fields are on.
 */
#include "2d/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "2d/FontAtlas.h"
#include "base/Data.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "platform/FileUtils.h"

namespace reef {

namespace {

// At 72 dots per inch one point is one pixel, so the char size set later is in pixels.
constexpr int kDpi = 72;
constexpr int kFixed26Dot6 = 64;  // 26.6 fixed point: one pixel
constexpr int kGrayLevels = 256;
constexpr double kFar = 1000000.0;  // "no edge found yet" in the distance transform
// Gains smaller than this are ignored, so the transform's repeat-until-stable loop ends despite
// rounding.
constexpr double kDistanceEpsilon = 0.001;
// Weight of the side neighbours in the gradient kernel; corners weigh 1.
constexpr double kSqrt2 = 1.4142136;

FT_Library s_library = nullptr;
bool s_freeTypeInitialized = false;
// Fonts holding a face or a stroker: the library may close only when none does.
int s_fontsHoldingLibrary = 0;
// Set when shutdown was asked for while fonts still held the library.
bool s_shutdownPending = false;

struct FontDataEntry {
    Data bytes;
    // Number of live fonts that asked for this file; the entry is erased when it reaches zero.
    int referenceCount = 0;
};
// The bytes of a file must outlive every face made from them.
std::unordered_map<std::string, FontDataEntry> s_fontDataCache;

// Creates the library on first use; a failure returns null and the next call tries again. Any call
// cancels a pending shutdown, because the library is needed again.
FT_Library getFTLibrary()
{
    s_shutdownPending = false;
    if (!s_freeTypeInitialized) {
        if (FT_Init_FreeType(&s_library) != 0) {
            return nullptr;
        }
        s_freeTypeInitialized = true;
    }
    return s_library;
}

// Leaves the library alone when it was never opened, and always clears the pending flag.
void closeFTLibrary()
{
    if (s_freeTypeInitialized) {
        FT_Done_FreeType(s_library);
        s_library = nullptr;
        s_freeTypeInitialized = false;
    }
    s_shutdownPending = false;
}

// The face is kept as an untyped pointer in the font; this restores its type.
FT_Face face(void* ref) { return static_cast<FT_Face>(ref); }

// Copies a rendered glyph bitmap into a tight 8-bit buffer, whatever its pitch; one-bit bitmaps (embedded
// strikes) become 0 or 255. False for pixel modes a label cannot draw.
bool copyGlyphBitmap(const FT_Bitmap& bitmap, std::vector<unsigned char>& out)
{
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    // Sized and zero-filled first, so a bitmap with no buffer still returns a blank image of the
    // right size.
    out.assign(static_cast<size_t>(width) * rows, 0);
    if (width == 0 || rows == 0 || bitmap.buffer == nullptr) {
        return true;
    }
    const int pitch = bitmap.pitch;
    const unsigned absPitch = static_cast<unsigned>(pitch < 0 ? -pitch : pitch);
    for (unsigned j = 0; j < rows; ++j) {
        // A negative pitch stores the bottom row first.
        const unsigned sourceRow = pitch < 0 ? rows - 1 - j : j;
        const unsigned char* row = bitmap.buffer + static_cast<size_t>(sourceRow) * absPitch;
        unsigned char* dest = out.data() + static_cast<size_t>(j) * width;
        switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
            // A row shorter than the width would be read past its end, so such bitmaps are
            // refused.
            if (absPitch < width) {
                return false;
            }
            std::memcpy(dest, row, width);
            break;
        case FT_PIXEL_MODE_MONO:
            if (absPitch * 8 < width) {
                return false;
            }
            for (unsigned i = 0; i < width; ++i) {
                // The leftmost pixel is the high bit: pixel 10 reads byte 1 with mask 0x20.
                dest[i] = (row[i >> 3] & (0x80 >> (i & 7))) != 0 ? 255 : 0;
            }
            break;
        default:
            return false;
        }
    }
    return true;
}

// ---- anti-aliased Euclidean distance transform ----

// Gradient of the coverage at pixels strictly between empty and full, away from the border.
void computeGradient(const std::vector<double>& d, int w, int h, std::vector<double>& gx, std::vector<double>& gy)
{
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    // Border pixels are skipped because the 3x3 kernel would read outside the image, so they keep
    // a zero gradient.
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            // Only partly covered pixels carry an edge; full and empty ones keep zero.
            if (d[k] > 0.0 && d[k] < 1.0) {
                double x = -d[k - w - 1] - kSqrt2 * d[k - 1] - d[k + w - 1] + d[k - w + 1] + kSqrt2 * d[k + 1] +
                           d[k + w + 1];
                double y = -d[k - w - 1] - kSqrt2 * d[k - w] - d[k - w + 1] + d[k + w - 1] + kSqrt2 * d[k + w] +
                           d[k + w + 1];
                const double length = x * x + y * y;
                // A flat neighbourhood gives a zero vector, which is left as is rather than
                // divided by zero.
                if (length > 0.0) {
                    const double root = std::sqrt(length);
                    x /= root;
                    y /= root;
                }
                gx[k] = x;
                gy[k] = y;
            }
        }
    }
}

// Distance from a pixel's centre to the edge inside it, from the edge's direction and the coverage a.
double edgeDistance(double gx, double gy, double a)
{
    // A zero component means an axis-aligned edge, where distance is linear in coverage: a = 0.25
    // gives 0.25 and a = 0.75 gives -0.25, negative meaning the centre is inside.
    if (gx == 0.0 || gy == 0.0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    // Folds the direction into the first octant so gx >= gy >= 0; the formulas below are
    // symmetric.
    if (gx < gy) {
        std::swap(gx, gy);
    }
    // a1 is the coverage at which the edge line passes a pixel corner. Below it the covered part
    // is a corner triangle, up to 1 - a1 it is a band, and above that it is all but a triangle.
    // For a diagonal edge a1 = 0.5, and a = 0.25 gives 0.7071 - 0.5, about 0.207.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Propagates, for each pixel, the offset to its nearest edge pixel and the resulting distance
// across the image. It borrows the coverage and gradient arrays by reference, so they must outlive
// run(). xdist and ydist hold offsets and dist the distances, all indexed like data.
struct DistanceTransform {
    const std::vector<double>& data;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    int h;
    std::vector<int> xdist;
    std::vector<int> ydist;
    std::vector<double> dist;

    // Distance from pixel p through the edge pixel at offset (xi, yi) from it.
    double distanceVia(int p, int xi, int yi) const
    {
        // The edge pixel is p minus the offset in row-major order; indices off the image count as
        // no edge.
        const long closest = static_cast<long>(p) - xi - static_cast<long>(yi) * w;
        if (closest < 0 || closest >= static_cast<long>(data.size())) {
            return kFar;
        }
        const double a = std::clamp(data[static_cast<size_t>(closest)], 0.0, 1.0);
        // Empty pixels hold no edge, so they can never be the nearest one.
        if (a == 0.0) {
            return kFar;
        }
        const double di = std::sqrt(static_cast<double>(xi) * xi + static_cast<double>(yi) * yi);
        // At the pixel itself the measured gradient gives the edge direction; further away the
        // offset direction stands in for it.
        const double df = di == 0.0 ? edgeDistance(gx[static_cast<size_t>(closest)], gy[static_cast<size_t>(closest)], a)
                                    : edgeDistance(xi, yi, a);
        return di + df;
    }

    // Tries the neighbour at p - sx - sy * w, whose closest edge pixel lies at its offset plus the step.
    bool tryStep(int p, int sx, int sy)
    {
        // Covered pixels, and those whose centre is already inside an edge, are final at distance
        // zero or less.
        if (dist[p] <= 0.0) {
            return false;
        }
        const int n = p - sx - sy * w;
        // Inherits the neighbour's nearest edge, shifted by one step to be relative to p: a
        // neighbour 3 columns from its edge gives p an offset of 4 when sx = 1.
        const int nx = xdist[n] + sx;
        const int ny = ydist[n] + sy;
        const double candidate = distanceVia(p, nx, ny);
        // Only a gain larger than the epsilon counts as a change, which keeps the outer loop from
        // cycling.
        if (candidate < dist[p] - kDistanceEpsilon) {
            xdist[p] = nx;
            ydist[p] = ny;
            dist[p] = candidate;
            return true;
        }
        return false;
    }

    void run()
    {
        const size_t pixels = data.size();
        xdist.assign(pixels, 0);
        ydist.assign(pixels, 0);
        dist.assign(pixels, 0.0);
        // Fully covered pixels keep distance 0, empty ones start far away, and edge pixels start
        // from their own coverage.
        for (size_t i = 0; i < pixels; ++i) {
            if (data[i] <= 0.0) {
                dist[i] = kFar;
            } else if (data[i] < 1.0) {
                dist[i] = edgeDistance(gx[i], gy[i], data[i]);
            }
        }
        bool changed = true;
        // Repeats forward and backward sweeps until a whole round changes nothing.
        while (changed) {
            changed = false;
            // The forward sweep runs from row 1 down, and each pixel tries neighbours above and to
            // its left. A right-to-left pass along the row then brings in its right neighbour. Row
            // 0 has no row above it.
            for (int y = 1; y < h; ++y) {
                int i = y * w;
                changed |= tryStep(i, 0, 1);
                changed |= tryStep(i, -1, 1);
                for (int x = 1; x < w - 1; ++x) {
                    i = y * w + x;
                    changed |= tryStep(i, 1, 0);
                    changed |= tryStep(i, 1, 1);
                    changed |= tryStep(i, 0, 1);
                    changed |= tryStep(i, -1, 1);
                }
                // The last column leaves out the step that would read past the right edge, and the
                // block is skipped when column 0 is also the last.
                if (w > 1) {
                    i = y * w + w - 1;
                    changed |= tryStep(i, 1, 0);
                    changed |= tryStep(i, 1, 1);
                    changed |= tryStep(i, 0, 1);
                }
                for (int x = w - 2; x >= 0; --x) {
                    changed |= tryStep(y * w + x, -1, 0);
                }
            }
            // The backward sweep mirrors it from the second-last row up, trying neighbours below
            // and to the right, then a left-to-right pass along the row.
            for (int y = h - 2; y >= 0; --y) {
                int i = y * w + w - 1;
                changed |= tryStep(i, 0, -1);
                if (w > 1) {
                    changed |= tryStep(i, 1, -1);
                }
                for (int x = w - 2; x >= 1; --x) {
                    i = y * w + x;
                    changed |= tryStep(i, -1, 0);
                    changed |= tryStep(i, -1, -1);
                    changed |= tryStep(i, 0, -1);
                    changed |= tryStep(i, 1, -1);
                }
                if (w > 1) {
                    i = y * w;
                    changed |= tryStep(i, -1, 0);
                    changed |= tryStep(i, -1, -1);
                    changed |= tryStep(i, 0, -1);
                }
                for (int x = 1; x < w; ++x) {
                    changed |= tryStep(y * w + x, 1, 0);
                }
            }
        }
    }
};

}  // namespace

// ---- creation ----

FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    // Returned without autorelease; createFontAtlas gives up one reference when it finishes.
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (font == nullptr) {
        return nullptr;
    }
    font->setCurrentGlyphCollection(glyphs, customGlyphs);
    // The whole font fails when an outline got no stroker or the face will not load. delete runs
    // the destructor, which undoes whatever was counted so far.
    if ((outline > 0 && font->_stroker == nullptr) || !font->loadFontFace(fontName, fontSize)) {
        delete font;
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline) : _distanceFieldEnabled(distanceFieldEnabled)
{
    if (outline > 0) {
        // Outline width in pixels: outline 2 at scale 2 is 4, which becomes a stroker radius of
        // 256 in 26.6 units.
        _outlineSize = static_cast<float>(outline) * Director::getInstance()->getContentScaleFactor();
        FT_Library library = getFTLibrary();
        FT_Stroker stroker = nullptr;
        if (library != nullptr && FT_Stroker_New(library, &stroker) == 0) {
            // The stroker alone makes this font a library holder, and loadFontFace then does not
            // count it again.
            ++s_fontsHoldingLibrary;
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(_outlineSize * kFixed26Dot6), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            _stroker = stroker;
        }
    }
}

bool FontFreeType::loadFontFace(const std::string& fontName, int fontSize)
{
    _fontName = fontName;
    // Fonts of one file share one entry. The count rises even when reading fails, because the
    // destructor decrements once _dataReferenced is set.
    auto found = s_fontDataCache.find(fontName);
    if (found != s_fontDataCache.end()) {
        ++found->second.referenceCount;
    } else {
        FontDataEntry entry;
        entry.bytes = FileUtils::getInstance()->getDataFromFile(fontName);
        entry.referenceCount = 1;
        found = s_fontDataCache.emplace(fontName, std::move(entry)).first;
    }
    _dataReferenced = true;
    const Data& bytes = found->second.bytes;
    // A failed read stays cached with null bytes until its last user is destroyed, so later fonts
    // of that name also fail without rereading.
    if (bytes.isNull()) {
        log("FontFreeType: cannot read the font file %s", fontName.c_str());
        return false;
    }

    FT_Library library = getFTLibrary();
    if (library == nullptr) {
        return false;
    }
    FT_Face newFace = nullptr;
    // FreeType reads the face from this buffer in place, which is why the cache entry must outlive
    // the face.
    if (FT_New_Memory_Face(library, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &newFace) != 0) {
        log("FontFreeType: %s is not a font FreeType can read", fontName.c_str());
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Size in 26.6 units scaled to pixels: size 20 at scale 2 is 20 x 64 x 2 = 2560, which is 40
    // pixels at 72 dpi.
    const auto charSize = static_cast<FT_F26Dot6>(static_cast<float>(fontSize) * kFixed26Dot6 * scale);
    if (FT_Select_Charmap(newFace, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Char_Size(newFace, charSize, charSize, kDpi, kDpi) != 0) {
        log("FontFreeType: %s has no Unicode map or refuses size %d", fontName.c_str(), fontSize);
        FT_Done_Face(newFace);
        return false;
    }
    // Each font counts once as a holder, whether through its stroker or its face.
    if (_stroker == nullptr) {
        ++s_fontsHoldingLibrary;
    }
    _fontRef = newFace;
    return true;
}

FontFreeType::~FontFreeType()
{
    // Read before anything is freed, matching how the font was counted.
    const bool heldLibrary = _stroker != nullptr || _fontRef != nullptr;
    if (_stroker != nullptr) {
        FT_Stroker_Done(static_cast<FT_Stroker>(_stroker));
    }
    // The face is closed before its bytes can leave the cache below.
    if (_fontRef != nullptr) {
        FT_Done_Face(face(_fontRef));
    }
    if (_dataReferenced) {
        auto found = s_fontDataCache.find(_fontName);
        if (found != s_fontDataCache.end() && --found->second.referenceCount <= 0) {
            s_fontDataCache.erase(found);
        }
    }
    // The last holder to go completes a shutdown that was deferred.
    if (heldLibrary && --s_fontsHoldingLibrary == 0 && s_shutdownPending) {
        closeFTLibrary();
    }
}

// With no holder the library closes at once; otherwise the last font's destructor closes it. Only
// a library that exists is marked pending.
void FontFreeType::shutdownFreeType()
{
    if (s_fontsHoldingLibrary > 0) {
        // Closing now would free faces that live fonts still use.
        s_shutdownPending = s_freeTypeInitialized;
        return;
    }
    closeFTLibrary();
}

// Zero both for names never loaded and for entries already erased.
int FontFreeType::getFontDataReferenceCount(const std::string& fontName)
{
    const auto found = s_fontDataCache.find(fontName);
    return found == s_fontDataCache.end() ? 0 : found->second.referenceCount;
}

// ---- metrics ----

FontAtlas* FontFreeType::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (atlas == nullptr) {
        // Both paths give up one reference to this font, whether or not an atlas is made.
        release();
        return nullptr;
    }
    // Fixed collections are rendered up front; a dynamic one prepares nothing here.
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        const char* glyphs = getCurrentGlyphCollection();
        std::u16string utf16;
        // A collection that is null or not valid UTF-8 prepares nothing.
        if (glyphs != nullptr && StringUtils::UTF8ToUTF16(glyphs, utf16)) {
            atlas->prepareLetterDefinitions(utf16);
        }
    }
    release();
    return atlas;
}

int FontFreeType::getFontMaxHeight() const
{
    // Shifting by 6 drops the 26.6 fraction, e.g. 1300 becomes 20 pixels.
    return _fontRef == nullptr ? 0 : static_cast<int>(face(_fontRef)->size->metrics.height >> 6);
}

int FontFreeType::getFontAscender() const
{
    return _fontRef == nullptr ? 0 : static_cast<int>(face(_fontRef)->size->metrics.ascender >> 6);
}

int* FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const
{
    outNumLetters = 0;
    if (_fontRef == nullptr) {
        return nullptr;
    }
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) {
        return nullptr;
    }
    int* sizes = new (std::nothrow) int[static_cast<size_t>(outNumLetters)]();
    if (sizes == nullptr) {
        return nullptr;
    }
    if (FT_HAS_KERNING(face(_fontRef)) && outNumLetters > 1) {
        for (int c = 0; c < outNumLetters - 1; ++c) {
            // Stored one place later than in FontFNT: element i is the kerning before unit i, so
            // "AV" gives {0, kern(A,V)}.
            sizes[c + 1] = getHorizontalKerningForChars(text[static_cast<size_t>(c)], text[static_cast<size_t>(c) + 1]);
        }
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const
{
    if (_fontRef == nullptr) {
        return 0;
    }
    const FT_UInt first = FT_Get_Char_Index(face(_fontRef), firstChar);
    const FT_UInt second = FT_Get_Char_Index(face(_fontRef), secondChar);
    // Index 0 is the missing glyph, which never kerns.
    if (first == 0 || second == 0) {
        return 0;
    }
    FT_Vector kerning;
    if (FT_Get_Kerning(face(_fontRef), first, second, FT_KERNING_DEFAULT, &kerning) != 0) {
        return 0;
    }
    // The shift drops the 26.6 fraction, e.g. 192 becomes 3 pixels.
    return static_cast<int>(kerning.x >> 6);
}

// ---- glyphs ----

const unsigned char* FontFreeType::getGlyphBitmap(unsigned short theChar, long& outWidth, long& outHeight,
                                                  Rect& outRect, int& xAdvance)
{
    // Every failure zeroes all outputs, so a null result with a zero advance means the glyph is
    // unusable.
    auto fail = [&]() -> const unsigned char* {
        outRect.size.width = 0.0f;
        outRect.size.height = 0.0f;
        xAdvance = 0;
        outWidth = 0;
        outHeight = 0;
        return nullptr;
    };
    if (_fontRef == nullptr) {
        return fail();
    }
    FT_Face ftFace = face(_fontRef);
    const FT_UInt glyphIndex = FT_Get_Char_Index(ftFace, theChar);
    if (glyphIndex == 0) {
        return fail();
    }
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled) {
        // Distance fields skip hinting so the bitmap follows the unhinted outline.
        flags |= FT_LOAD_NO_HINTING;
    }
    if (FT_Load_Glyph(ftFace, glyphIndex, flags) != 0) {
        return fail();
    }
    const FT_Glyph_Metrics& metrics = ftFace->glyph->metrics;
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    // The top bearing is negated so that origin.y measures downward from the baseline.
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    std::vector<unsigned char> glyph;
    if (!copyGlyphBitmap(ftFace->glyph->bitmap, glyph)) {
        return fail();
    }
    const long glyphWidth = ftFace->glyph->bitmap.width;
    const long glyphHeight = ftFace->glyph->bitmap.rows;
    outWidth = glyphWidth;
    outHeight = glyphHeight;

    if (_outlineSize <= 0.0f) {
        if (glyph.empty()) {
            return nullptr;  // a blank such as a space: its advance still counts
        }
        // The returned pointer aims into _glyphImage and stays valid only until the next glyph is
        // requested.
        _glyphImage.swap(glyph);
        return _glyphImage.data();
    }

    std::vector<unsigned char> outline;
    long outlineWidth = 0;
    long outlineHeight = 0;
    if (!getOutlineBitmap(theChar, outline, outlineWidth, outlineHeight)) {
        return fail();
    }
    const long blendWidth = std::max(outlineWidth, glyphWidth);
    const long blendHeight = std::max(outlineHeight, glyphHeight);
    // The outline adds width on both sides: advance 10 with a 4-pixel outline becomes 18.
    xAdvance = static_cast<int>(static_cast<float>(xAdvance) + 2.0f * _outlineSize);
    if (blendWidth <= 0 || blendHeight <= 0) {
        // A blank such as a space: nothing to draw, but it still advances the pen.
        outRect.size.width = 0.0f;
        outRect.size.height = 0.0f;
        outWidth = 0;
        outHeight = 0;
        return nullptr;
    }
    // Two bytes per pixel, zero-filled so that uncovered bytes read as empty.
    _glyphImage.assign(static_cast<size_t>(blendWidth * blendHeight * 2), 0);
    // Outline in the first byte of each pixel, glyph in the second, both centred.
    long px = (blendWidth - outlineWidth) / 2;
    long py = (blendHeight - outlineHeight) / 2;
    for (long y = 0; y < outlineHeight; ++y) {
        for (long x = 0; x < outlineWidth; ++x) {
            _glyphImage[static_cast<size_t>(((px + x) + (py + y) * blendWidth) * 2)] =
                outline[static_cast<size_t>(x + y * outlineWidth)];
        }
    }
    // A 16-wide glyph in a 24-wide outline starts at column 4; odd differences round down.
    px = (blendWidth - glyphWidth) / 2;
    py = (blendHeight - glyphHeight) / 2;
    for (long y = 0; y < glyphHeight; ++y) {
        for (long x = 0; x < glyphWidth; ++x) {
            _glyphImage[static_cast<size_t>(((px + x) + (py + y) * blendWidth) * 2 + 1)] =
                glyph[static_cast<size_t>(x + y * glyphWidth)];
        }
    }
    outRect.size.width = static_cast<float>(blendWidth);
    outRect.size.height = static_cast<float>(blendHeight);
    outWidth = blendWidth;
    outHeight = blendHeight;
    return _glyphImage.data();
}

bool FontFreeType::getOutlineBitmap(unsigned short theChar, std::vector<unsigned char>& image, long& width,
                                    long& rows)
{
    FT_Face ftFace = face(_fontRef);
    const FT_UInt glyphIndex = FT_Get_Char_Index(ftFace, theChar);
    // Loads the vector outline rather than an embedded bitmap, since only an outline can be
    // stroked.
    if (FT_Load_Glyph(ftFace, glyphIndex, FT_LOAD_NO_BITMAP) != 0 || ftFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(ftFace->glyph, &glyph) != 0) {
        return false;
    }
    bool ok = false;
    // Keeps only the outside border (inside flag 0) and destroys the source glyph, which the
    // stroked one replaces.
    if (FT_Glyph_StrokeBorder(&glyph, static_cast<FT_Stroker>(_stroker), 0, 1) == 0 &&
        glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_BBox box;
        // The grid-fitted box has whole-pixel edges, so the shift by 6 gives exact pixel sizes.
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
        width = static_cast<long>((box.xMax - box.xMin) >> 6);
        rows = static_cast<long>((box.yMax - box.yMin) >> 6);
        if (width > 0 && rows > 0) {
            image.assign(static_cast<size_t>(width * rows), 0);
            FT_Bitmap bitmap;
            std::memset(&bitmap, 0, sizeof(bitmap));
            bitmap.buffer = image.data();
            bitmap.width = static_cast<unsigned>(width);
            bitmap.rows = static_cast<unsigned>(rows);
            bitmap.pitch = static_cast<int>(width);
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = kGrayLevels;
            FT_Raster_Params params;
            std::memset(&params, 0, sizeof(params));
            params.source = outline;
            params.target = &bitmap;
            params.flags = FT_RASTER_FLAG_AA;
            // Moves the box's lower-left corner to the origin so the outline renders inside the
            // buffer.
            FT_Outline_Translate(outline, -box.xMin, -box.yMin);
            ok = FT_Outline_Render(s_library, outline, &params) == 0;
        } else {
            // An empty stroke is not an error: it yields a zero-sized image, which the caller
            // treats as a blank.
            width = rows = 0;
            image.clear();
            ok = true;
        }
    }
    // The stroked glyph is freed on every path once rendering is done.
    FT_Done_Glyph(glyph);
    return ok;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap,
                                long bitmapWidth, long bitmapHeight)
{
    constexpr long kPage = FontAtlas::kPageSize;
    // Null images, empty sizes and negative positions write nothing.
    if (dest == nullptr || bitmap == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0 || posX < 0 || posY < 0) {
        return;
    }
    if (_distanceFieldEnabled) {
        const std::vector<unsigned char> distance =
            buildDistanceMap(bitmap, static_cast<int>(bitmapWidth), static_cast<int>(bitmapHeight));
        // The map is larger than the glyph by the spread on each side, so a 10-wide glyph gives 10
        // + 2 x DistanceMapSpread columns.
        const long width = bitmapWidth + 2 * DistanceMapSpread;
        const long height = bitmapHeight + 2 * DistanceMapSpread;
        // Columns and rows past the page's right and bottom edges are clipped rather than written.
        const long copyWidth = std::min(width, kPage - posX);
        for (long row = 0; row < height && posY + row < kPage && copyWidth > 0; ++row) {
            std::memcpy(dest + posX + kPage * (posY + row), distance.data() + row * width,
                        static_cast<size_t>(copyWidth));
        }
        return;
    }
    const long copyWidth = std::min(bitmapWidth, kPage - posX);
    if (copyWidth <= 0) {
        return;
    }
    // Outlined glyphs carry two bytes per pixel, so the page's row stride doubles as well.
    const long bytesPerPixel = _outlineSize > 0.0f ? 2 : 1;
    for (long y = 0; y < bitmapHeight && posY + y < kPage; ++y) {
        std::memcpy(dest + bytesPerPixel * (posX + kPage * (posY + y)), bitmap + bytesPerPixel * y * bitmapWidth,
                    static_cast<size_t>(copyWidth * bytesPerPixel));
    }
}

std::vector<unsigned char> FontFreeType::buildDistanceMap(const unsigned char* image, int width, int height)
{
    const int w = width + 2 * DistanceMapSpread;
    const int h = height + 2 * DistanceMapSpread;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<double> data(pixels, 0.0);
    // The glyph sits DistanceMapSpread columns in from the left and at the top row.
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            data[static_cast<size_t>(j * w + i + DistanceMapSpread)] = image[j * width + i] / 255.0;
        }
    }
    std::vector<double> gx(pixels);
    std::vector<double> gy(pixels);
    computeGradient(data, w, h, gx, gy);
    // The first pass measures how far outside pixels lie from the glyph.
    DistanceTransform outsideTransform{data, gx, gy, w, h, {}, {}, {}};
    outsideTransform.run();
    std::vector<double> outside = std::move(outsideTransform.dist);

    // Inverting the coverage makes the second pass measure how far inside pixels lie from the
    // background, so the gradient is recomputed first.
    for (double& value : data) {
        value = 1.0 - value;
    }
    computeGradient(data, w, h, gx, gy);
    DistanceTransform insideTransform{data, gx, gy, w, h, {}, {}, {}};
    insideTransform.run();
    const std::vector<double>& inside = insideTransform.dist;

    std::vector<unsigned char> out(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const double o = std::max(outside[i], 0.0);
        const double in = std::max(inside[i], 0.0);
        // The edge maps to 128 and each pixel of distance moves the value by 16. One pixel outside
        // gives 112, eight outside reach 0, and eight inside clamp at 255.
        out[i] = static_cast<unsigned char>(std::clamp(128.0 - 16.0 * (o - in), 0.0, 255.0));
    }
    return out;
}

}  // namespace reef
