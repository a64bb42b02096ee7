// A node that shows one textured rectangle: a whole image, part of a texture or a sprite frame
// (possibly trimmed and stored rotated). Self-rendered it submits its own quad command; below a
// sprite batch node its quad lives in the batch's atlas and the batch draws it.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "renderer/QuadCommand.h"

namespace reef {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    // Atlas index of a sprite that is in no atlas.
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;
    // Key of the built-in 2 x 2 white texture that a sprite without texture shows.
    static const char* const WHITE_TEXTURE_KEY;

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    // ---- batch ----
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);

    // ---- texture and rect ----
    virtual void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect);

    // ---- frames ----
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame);
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A NEW autoreleased frame describing what the sprite shows (not the frame it was given).
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const;
    virtual SpriteFrame* displayFrame() const;
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- quad and atlas, read and written by the batch node ----
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedX(bool flippedX);
    bool isInsideBounds() const { return _insideBounds; }

    // ---- node overrides ----
    std::string getDescription() const override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPositionZ(float positionZ) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setVisible(bool visible) override;
    void setIgnoreAnchorPointForPosition(bool value) override;
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

protected:
    Sprite();

    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    void updateColor() override;
    void setDirtyFlagRecursively();
    // Quad positions of a self-rendered sprite from the offset position and the rect.
    void updateSelfRenderedPositions();

    // Read every frame by a self-rendered sprite's draw, kept together after the node's hot fields.
    bool _insideBounds = true;
    bool _dirty = false;
    bool _shouldBeHidden = false;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _rectRotated = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* _texture = nullptr;          // retained
    SpriteBatchNode* _batchNode = nullptr;  // not retained
    QuadCommand _quadCommand;
    // Read by the renderer, not by the visit: after the command, outside what a visit fetches.
    V3F_C4B_T2F_Quad _quad;

    TextureAtlas* _textureAtlas = nullptr;  // the batch's; not owned
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    SpriteFrame* _spriteFrame = nullptr;    // retained
    Rect _rect;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    Mat4 _transformToBatch;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Sprite)
};

}  // namespace reef
