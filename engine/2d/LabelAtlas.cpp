/*
 * Builds and refreshes a label whose characters are cells of one grid image. initWithString loads
 * or takes the texture and sizes the atlas to the text. setString stores the text and rebuilds the
 * quads for every character through updateAtlasValues, while updateColor rewrites only the quad
 * colours. Each character byte, less the start character, picks a cell, and each quad spans one
 * item width along x. Text is handled byte by byte, with no UTF-8 decoding.
 */
#include "2d/LabelAtlas.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/String.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace reef {

LabelAtlas* LabelAtlas::create()
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (label != nullptr) {
        label->autorelease();
    }
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap)
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (label != nullptr && label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    // On a failed init the object was never autoreleased, so it is deleted here; deleting null
    // after a failed allocation does nothing.
    delete label;
    return nullptr;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(charMapFile);
    return texture != nullptr && initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    // The atlas starts with room for exactly one quad per byte of the initial text.
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()))) {
        return false;
    }
    _mapStartChar = static_cast<unsigned char>(startCharMap);
    setString(string);
    return true;
}

void LabelAtlas::setString(const std::string& label)
{
    if (_textureAtlas == nullptr) {
        return;
    }
    const auto len = static_cast<ssize_t>(label.size());
    // Growth is tried only when the text exceeds both the quads already filled and the capacity.
    // If resizing fails nothing below runs, so the text, quads and size all stay as they were.
    if (len > _textureAtlas->getTotalQuads() && len > _textureAtlas->getCapacity() &&
        !_textureAtlas->resizeCapacity(len)) {
        log("LabelAtlas::setString: %ld characters do not fit an atlas", static_cast<long>(len));
        return;
    }
    _string = label;
    updateAtlasValues();
    // Content size is in unscaled item units: 5 characters of 16 by 24 give 80 by 24.
    setContentSize(Size(static_cast<float>(len * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = len;
}

void LabelAtlas::updateAtlasValues()
{
    // A zero items-per-row would divide by zero below, so no quad is touched.
    if (_itemsPerRow == 0 || _textureAtlas == nullptr || _texture == nullptr) {
        return;
    }
    const auto n = static_cast<ssize_t>(_string.size());
    const float textureWide = static_cast<float>(_texture->getPixelsWide());
    const float textureHigh = static_cast<float>(_texture->getPixelsHigh());
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    // Cells the image holds; a character past them (or below the first) has no picture.
    const int chartCells = _itemsPerRow * _itemsPerColumn;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < n; ++i) {
        // The subtraction wraps in unsigned char, so a byte below the start character becomes a
        // large cell number. Example: start '0', a grid of 10 cells in one row, 16-pixel items and
        // a 160-pixel-wide image. Then '7' gives cell 7, column 7, row 0, and u runs from 0.7 to
        // 0.8.
        const auto cell = static_cast<unsigned char>(static_cast<unsigned char>(_string[static_cast<size_t>(i)]) -
                                                     _mapStartChar);
        if (cell >= chartCells) {
            // Outside the chart: an empty quad keeps the character's place and draws nothing, where
            // coordinates past the image would show whatever its edge holds.
            V3F_C4B_T2F_Quad& quad = quads[i];
            quad = V3F_C4B_T2F_Quad();
            const Vec3 corner(static_cast<float>(i * _itemWidth), 0, 0);
            quad.bl.vertices = quad.br.vertices = quad.tl.vertices = quad.tr.vertices = corner;
            continue;
        }
        const int column = cell % _itemsPerRow;
        const int row = cell / _itemsPerRow;
        const float left = static_cast<float>(column) * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        // Row 0 is at v = 0, so v grows downward through the image while the quad's y grows
        // upward; tl takes the top v and bl the bottom v.
        const float top = static_cast<float>(row) * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        const float x0 = static_cast<float>(i * _itemWidth);
        const float x1 = static_cast<float>((i + 1) * _itemWidth);
        const float h = static_cast<float>(_itemHeight);
        quad.bl.vertices = Vec3(x0, 0, 0);
        quad.br.vertices = Vec3(x1, 0, 0);
        quad.tl.vertices = Vec3(x0, h, 0);
        quad.tr.vertices = Vec3(x1, h, 0);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    }
    // The filled-quad count only grows; a shorter text leaves older quads past n in place.
    if (n > 0 && _textureAtlas->getTotalQuads() < n) {
        _textureAtlas->increaseTotalQuadsWith(n - _textureAtlas->getTotalQuads());
    }
}

void LabelAtlas::updateColor()
{
    if (_textureAtlas == nullptr) {
        return;
    }
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Example: opacity 128 turns red 255 into 255 * 128 / 255, truncated to 128.
    if (_isOpacityModifyRGB) {
        const float factor = _displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    const auto n = std::min(static_cast<ssize_t>(_string.size()), _textureAtlas->getCapacity());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < n; ++i) {
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(quad, i);
    }
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

}  // namespace reef
