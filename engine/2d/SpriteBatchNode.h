// Draws many sprites of one texture with a single command: its sprite children and their sprite
// descendants keep their quads in the batch's texture atlas, in the order the scene graph would
// draw them, and the batch brings dirty quads up to date once per frame.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "renderer/BatchCommand.h"

namespace reef {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    // Quads reserved when a capacity of 0 is asked for.
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    // Null when the image cannot be loaded.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    bool init() override;
    bool initWithTexture(Texture2D* texture, ssize_t capacity);
    bool initWithFile(const std::string& fileImage, ssize_t capacity);

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Sprites in atlas-index order.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // Only sprites are taken; another node is refused with a log line.
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

    // Called by sprites when their subtree changes while batched. False when the atlas cannot grow.
    bool appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    // Direct placement for text labels: the quad goes to index, the sprite is no child.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* sprite, int zOrder, int tag);

protected:
    SpriteBatchNode() = default;

    void updateBlendFunc();
    bool increaseAtlasCapacity();
    void updateAtlasIndex(Sprite* sprite, ssize_t* curIndex);
    void takeAtlasIndex(Sprite* sprite, ssize_t* curIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    bool addSpriteChild(Node* child);

    TextureAtlas* _textureAtlas = nullptr;  // owned
    Texture2D* _texture = nullptr;          // retained; the atlas knows only its GL name
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;  // not retained: the node tree owns them

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(SpriteBatchNode)
};

}  // namespace reef
