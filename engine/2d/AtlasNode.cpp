/*
 * Sets up and draws a texture cut into equal cells as a batch of quads held in a TextureAtlas.
 * initWithTexture builds the atlas, retains the texture and works out how many cells fit per row
 * and column. Derived classes fill the quads through updateAtlasValues, and draw submits them as
 * one quad command. Colour, opacity and the premultiplied-alpha flag are tied together: when
 * opacity modifies RGB, the stored colour is scaled by the displayed opacity before it reaches
 * Node.
 */
#include "2d/AtlasNode.h"

#include <algorithm>
#include <new>

#include "director/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace reef {

AtlasNode::~AtlasNode()
{
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
    if (_texture != nullptr) {
        _texture->release();
    }
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    if (texture == nullptr) {
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B(255, 255, 255);
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    // A second init drops the earlier atlas before it builds a new one.
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
    _textureAtlas = new (std::nothrow) TextureAtlas();
    if (_textureAtlas == nullptr || !_textureAtlas->initWithTexture(texture->getName(), itemsToRender)) {
        if (_textureAtlas != nullptr) {
            _textureAtlas->release();
            _textureAtlas = nullptr;
        }
        return false;
    }
    // The texture is retained only after the atlas has been built, so a failed init leaves the old
    // texture in place.
    texture->retain();
    if (_texture != nullptr) {
        _texture->release();
    }
    _texture = texture;

    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

void AtlasNode::calculateMaxItems()
{
    Size size = _texture->getContentSize();
    if (_ignoreContentScaleFactor) {
        size = _texture->getContentSizeInPixels();
    }
    // Only whole cells count: a texture 256 high with 24-high items gives 10 rows (256/24 =
    // 10.67). A zero or negative item size gives 0 instead of dividing by zero.
    _itemsPerColumn = _itemHeight > 0 ? static_cast<int>(size.height / static_cast<float>(_itemHeight)) : 0;
    _itemsPerRow = _itemWidth > 0 ? static_cast<int>(size.width / static_cast<float>(_itemWidth)) : 0;
}

void AtlasNode::updateAtlasValues() {}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (texture != _texture) {
        if (texture != nullptr) {
            texture->retain();
        }
        if (_texture != nullptr) {
            _texture->release();
        }
        _texture = texture;
    }
    // The atlas knows only the GL name, so it is pointed at the name even when the texture object
    // is unchanged; a null texture sets name 0.
    if (_textureAtlas != nullptr) {
        _textureAtlas->setTextureName(texture != nullptr ? texture->getName() : 0);
    }
    updateBlendFunc();
    _isOpacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

void AtlasNode::updateBlendFunc()
{
    if (_texture != nullptr && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        // Goes through setOpacityModifyRGB so the shown colour is recomputed for the new mode.
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_textureAtlas == nullptr || _texture == nullptr) {
        return;
    }
    // Never past the quads the atlas holds, whatever a caller set.
    const ssize_t count = std::min(_quadsToDraw, _textureAtlas->getCapacity());
    if (count <= 0) {
        return;
    }
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), count, transform, flags);
    renderer->addCommand(&_quadCommand);
}

const Color3B& AtlasNode::getColor() const { return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor(); }

void AtlasNode::setColor(const Color3B& color)
{
    _colorUnmodified = color;
    Color3B tmp = color;
    if (_isOpacityModifyRGB) {
        // Premultiplies each channel by the displayed opacity in integer arithmetic: red 200 at
        // opacity 128 becomes 200*128/255 = 100.
        tmp.r = static_cast<uint8_t>(tmp.r * _displayedOpacity / 255);
        tmp.g = static_cast<uint8_t>(tmp.g * _displayedOpacity / 255);
        tmp.b = static_cast<uint8_t>(tmp.b * _displayedOpacity / 255);
    }
    Node::setColor(tmp);
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB) {
        setColor(_colorUnmodified);
    }
}

void AtlasNode::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    // Reads the colour under the old mode (unscaled when it premultiplied) and applies it again
    // under the new one, so switching modes never compounds the scaling.
    const Color3B oldColor = getColor();
    _isOpacityModifyRGB = isOpacityModifyRGB;
    setColor(oldColor);
}

}  // namespace reef
