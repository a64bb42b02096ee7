/*
 * Builds and grows the glyph pages of a font atlas. Only a FontFreeType font gets line metrics, a
 * pixel format and an empty page 0 from the constructor; for any other font the atlas just stores
 * what addLetterDefinition and addTexture give it. prepareLetterDefinitions places each new glyph
 * left to right in rows of a CPU-side page buffer and uploads only the rows it wrote. It starts a
 * new page when a row would cross the bottom. At the page cap it schedules a purge on the main
 * thread, which reaches the labels through the two custom events of purgeTexturesAtlas.
 */
#include "2d/FontAtlas.h"

#include <algorithm>
#include <new>

#include "2d/EventDispatcher.h"
#include "2d/Font.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFreeType.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"

namespace reef {

namespace {
constexpr float kPixelsBetweenGlyphs = 1.0f;
int s_maxPageCount = FontAtlas::kDefaultMaxPageCount;
}  // namespace

// The cap is shared by every atlas and is read whenever a page fills; setMaxPageCount(1) stores 2.
void FontAtlas::setMaxPageCount(int pages) { s_maxPageCount = std::max(pages, kMinMaxPageCount); }

int FontAtlas::getMaxPageCount() { return s_maxPageCount; }

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__rf_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__rf_RESET_FONTATLAS";

FontAtlas::FontAtlas(Font& theFont) : _font(&theFont)
{
    _font->retain();
    // Null for any other font kind: the rest is skipped, and prepareLetterDefinitions then answers
    // false.
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (_fontFreeType == nullptr) {
        return;
    }
    _commonLineHeight = static_cast<float>(_fontFreeType->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    if (_fontFreeType->isDistanceFieldEnabled()) {
        // Each glyph box grows by this on each axis (half on every side), leaving room for the
        // distance field's spread.
        _letterPadding = 2.0f * FontFreeType::DistanceMapSpread;
    }
    _pixelFormat = static_cast<int>(Texture2D::PixelFormat::A8);
    _bytesPerPixel = 1;
    const float outlineSize = _fontFreeType->getOutlineSize();
    if (outlineSize > 0.0f) {
        // Two bytes a pixel: the outline in the first, the glyph in the second.
        _commonLineHeight += 2.0f * outlineSize;
        _pixelFormat = static_cast<int>(Texture2D::PixelFormat::AI88);
        _bytesPerPixel = 2;
    }
    // One zeroed page of kPageSize by kPageSize pixels, e.g. 512 * 512 * 2 = 524288 bytes with an
    // outline; addPage reuses and re-zeroes it for every later page.
    _currentPageData.assign(static_cast<size_t>(kPageSize) * kPageSize * static_cast<size_t>(_bytesPerPixel), 0);

    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return;
    }
    texture->initWithData(_currentPageData.data(), static_cast<ssize_t>(_currentPageData.size()),
                          static_cast<Texture2D::PixelFormat>(_pixelFormat), kPageSize, kPageSize,
                          Size(kPageSize, kPageSize));
    addTexture(texture, 0);
    // addTexture took its own reference, so after this release the atlas holds the only one.
    texture->release();
}

FontAtlas::~FontAtlas()
{
    _font->release();
    releaseTextures();
}

void FontAtlas::releaseTextures()
{
    for (auto& page : _atlasTextures) {
        page.second->release();
    }
    _atlasTextures.clear();
}

void FontAtlas::addLetterDefinition(const FontLetterDefinition& letterDefinition)
{
    _letterDefinitions[letterDefinition.letteCharUTF16] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& letterDefinition) const
{
    const auto it = _letterDefinitions.find(letterCharUTF16);
    if (it == _letterDefinitions.end()) {
        letterDefinition.validDefinition = false;
        return false;
    }
    letterDefinition = it->second;
    return true;
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    // Retained before the old page is released, so re-adding the texture already in that slot
    // cannot free it in between.
    if (texture != nullptr) {
        texture->retain();
    }
    auto& page = _atlasTextures[slot];
    if (page != nullptr) {
        page->release();
    }
    page = texture;
    // operator[] inserted the slot; a null texture removes it again so getPageCount counts only
    // real pages.
    if (page == nullptr) {
        _atlasTextures.erase(slot);
    }
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    const auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

void FontAtlas::purgeTexturesAtlas()
{
    // Nothing is announced for a one-page or non-TrueType atlas.
    if (_fontFreeType == nullptr || _atlasTextures.size() <= 1) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr) {
        return;
    }
    // The labels drop this atlas on the first event, which may destroy it: nothing of it is touched after.
    // The second event carries its address only for the labels to recognise it; they fetch a fresh atlas.
    void* self = this;
    dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, self);
    dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, self);
}

void FontAtlas::uploadRows(int startRow, int rows)
{
    Texture2D* page = getTexture(_currentPage);
    // Clamped to the page: startRow 480 with 50 rows uploads 32.
    rows = std::min(rows, kPageSize - startRow);
    if (page == nullptr || startRow < 0 || rows <= 0) {
        return;
    }
    // The buffer is row-major, so row r starts r * stride bytes in.
    const size_t stride = static_cast<size_t>(kPageSize) * static_cast<size_t>(_bytesPerPixel);
    page->updateWithData(_currentPageData.data() + static_cast<size_t>(startRow) * stride, 0, startRow, kPageSize,
                         rows);
}

bool FontAtlas::addPage()
{
    // The caller has already uploaded the finished page, so the buffer is wiped for the new one.
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    ++_currentPage;
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return false;
    }
    // Only pages made here get this filtering; page 0 keeps the texture's defaults.
    if (_antialiasEnabled) {
        texture->setAntiAliasTexParameters();
    } else {
        texture->setAliasTexParameters();
    }
    texture->initWithData(_currentPageData.data(), static_cast<ssize_t>(_currentPageData.size()),
                          static_cast<Texture2D::PixelFormat>(_pixelFormat), kPageSize, kPageSize,
                          Size(kPageSize, kPageSize));
    addTexture(texture, _currentPage);
    texture->release();
    return true;
}

void FontAtlas::requestPurge()
{
    // A full atlas may be hit by many texts before the scheduled purge runs; only the first
    // schedules one.
    if (_purgeRequested) {
        return;
    }
    _purgeRequested = true;
    log("FontAtlas: %d pages are full; the atlas is purged and refilled with the glyphs in use", s_maxPageCount);
    // Not now: the labels drop this atlas on the purge event, and one of them is laying out with it.
    FontAtlas* self = this;
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [self]() { FontAtlasCache::purgeFontAtlas(self); });
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16Text)
{
    if (_fontFreeType == nullptr) {
        return false;
    }
    // Placement runs in pixels; U, V, width and height are divided by this into points, so with
    // scale 2 a glyph at pixel x 100 gets U 50.
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Rows from here to the bottom of the last pen row are uploaded at the end; a new page resets
    // this to 0.
    int startRow = static_cast<int>(_currentPageOrigY);
    bool added = false;
    const float halfPadding = _letterPadding / 2.0f;

    // Each UTF-16 unit is its own key, so the two halves of a surrogate pair are looked up and
    // rendered separately.
    for (char16_t unit : utf16Text) {
        // Units already defined, including invalid ones, are skipped, so each unit is rendered at
        // most once per atlas.
        if (_letterDefinitions.find(unit) != _letterDefinitions.end()) {
            continue;
        }
        added = true;
        FontLetterDefinition letter;
        letter.letteCharUTF16 = unit;
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        const unsigned char* bitmap = _fontFreeType->getGlyphBitmap(unit, bitmapWidth, bitmapHeight, rect, xAdvance);
        letter.xAdvance = xAdvance;

        if (bitmap != nullptr) {
            letter.width = rect.size.width + _letterPadding;
            letter.height = rect.size.height + _letterPadding;
            letter.offsetX = rect.origin.x + halfPadding;
            letter.offsetY = static_cast<float>(_fontAscender) + rect.origin.y - halfPadding;
            // Descent (line height minus ascender, truncated) less the box's extent below the
            // line's top minus the ascender: line height 30, ascender 24, no padding and a
            // 10-pixel box starting 10 above the baseline (origin.y -10) give 6 - (10 - 10) = 6.
            letter.clipBottom = static_cast<int32_t>(
                static_cast<float>(static_cast<int>(_commonLineHeight - static_cast<float>(_fontAscender))) -
                (halfPadding + rect.size.height + _letterPadding + rect.origin.y));
            letter.validDefinition = true;

            // Wrap to a new row when the box would cross the right edge: pen x 500 and a 20-pixel
            // box move to x 0, one line height lower.
            if (_currentPageOrigX + letter.width > kPageSize) {
                _currentPageOrigY += _commonLineHeight;
                _currentPageOrigX = 0.0f;
                // A new page when the next row cannot fit: with line height 30 the row at 480 fits
                // (510 < 512), the next at 510 does not.
                if (_currentPageOrigY + _commonLineHeight >= kPageSize) {
                    // With 16 pages this is hit while on page 15; units placed earlier in this
                    // call keep their definitions and are still uploaded below.
                    if (_currentPage + 1 >= s_maxPageCount) {
                        // Full: the units left get no definition now and are asked for again once
                        // the labels have moved to a fresh atlas.
                        requestPurge();
                        break;
                    }
                    // The finished page goes up from startRow to its bottom before addPage wipes
                    // the buffer.
                    uploadRows(startRow, kPageSize - startRow);
                    _currentPageOrigY = 0.0f;
                    if (!addPage()) {
                        return false;
                    }
                    startRow = 0;
                }
            }
            // Written into the buffer only; the texture sees it at the next upload.
            _fontFreeType->renderCharAt(_currentPageData.data(), static_cast<int>(_currentPageOrigX),
                                        static_cast<int>(_currentPageOrigY), bitmap, bitmapWidth, bitmapHeight);
            letter.textureID = _currentPage;
            letter.U = _currentPageOrigX / scale;
            letter.V = _currentPageOrigY / scale;
            // One blank column is left between neighbouring boxes.
            _currentPageOrigX += letter.width + kPixelsBetweenGlyphs;
            letter.width /= scale;
            letter.height /= scale;
        } else {
            // A blank, or a unit the face cannot draw: laid out only when it advances the pen.
            letter.validDefinition = xAdvance != 0;
            // No box is drawn, but the pen still moves by the gap.
            _currentPageOrigX += kPixelsBetweenGlyphs;
        }
        _letterDefinitions[unit] = letter;
    }

    if (added) {
        // From startRow through the bottom of the current pen row: startRow 60 and a row at 90
        // with line height 30 upload rows 60 to 119.
        uploadRows(startRow, static_cast<int>(_currentPageOrigY - static_cast<float>(startRow) + _commonLineHeight));
    }
    return true;
}

}  // namespace reef
