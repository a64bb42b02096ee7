/*
 * Keeps one texture atlas whose quads mirror the batch's sprite descendants, with each sprite's
 * atlas index equal to its position in _descendants. Adding a sprite through appendChild appends
 * its quad, then its sprite children's quads, at the end and marks the order dirty. Removing one
 * drops its quad and shifts the later indices down by one. On each visit, sortAllChildren (when
 * the order is dirty) sorts the children and walks the tree in draw order, swapping quads into
 * place. draw then updates the children's transforms and submits the whole atlas as one batch
 * command; text labels instead place quads directly by index.
 */
#include "2d/SpriteBatchNode.h"

#include <algorithm>
#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/String.h"
#include "director/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace reef {

// Allocates without throwing. When allocation or loading fails, the half-built node is deleted
// (deleting null does nothing) and null is returned; otherwise the caller gets an autoreleased
// node.
SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    auto* batch = new (std::nothrow) SpriteBatchNode();
    if (batch != nullptr && batch->initWithFile(fileImage, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

// Same pattern as create, but with an existing texture; a null texture makes initWithTexture fail,
// so the result is null.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    auto* batch = new (std::nothrow) SpriteBatchNode();
    if (batch != nullptr && batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

// Descendants are not retained, so only their back pointers are cleared. The atlas is owned and
// the texture retained, so both are released here.
SpriteBatchNode::~SpriteBatchNode()
{
    for (Sprite* sprite : _descendants) {
        sprite->setBatchNode(nullptr);  // children outliving the batch must not point at it
    }
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
    if (_texture != nullptr) {
        _texture->release();
    }
}

bool SpriteBatchNode::init()
{
    // Without an image, the batch is built on a freshly made empty texture, and capacity 0 becomes
    // DEFAULT_CAPACITY.
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return false;
    }
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    // The texture cache loads or reuses the image. A null result makes the whole init fail before
    // any atlas is made.
    Texture2D* texture = TextureCache::getInstance()->addImage(fileImage);
    return texture != nullptr && initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (texture == nullptr) {
        return false;
    }
    // The blend function is first picked from the texture's alpha. updateBlendFunc below picks it
    // again from _texture and also sets whether opacity modifies RGB.
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Asking for capacity 0 reserves DEFAULT_CAPACITY, which is 29 quads.
    if (capacity == 0) {
        capacity = DEFAULT_CAPACITY;
    }
    _textureAtlas = new (std::nothrow) TextureAtlas();
    if (_textureAtlas == nullptr || !_textureAtlas->initWithTexture(texture->getName(), capacity)) {
        return false;
    }
    // The texture is retained only after the atlas is ready, so a failed init leaves the texture's
    // reference count untouched.
    texture->retain();
    _texture = texture;
    updateBlendFunc();
    // Both child lists are reserved to the atlas capacity, since each batched sprite takes one
    // quad.
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    return true;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    // The new texture is retained before the old one is released. For the same object the counts
    // stay as they are, but the atlas name and blend function are still refreshed.
    if (texture != _texture) {
        if (texture != nullptr) {
            texture->retain();
        }
        if (_texture != nullptr) {
            _texture->release();
        }
        _texture = texture;
    }
    if (_textureAtlas != nullptr) {
        // A null texture gives the atlas the name 0.
        _textureAtlas->setTextureName(texture != nullptr ? texture->getName() : 0);
    }
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc()
{
    // A premultiplied texture draws with the premultiplied blend and lets opacity scale RGB. Every
    // other case, including no texture at all, uses the non-premultiplied blend.
    if (_texture != nullptr && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

bool SpriteBatchNode::increaseAtlasCapacity()
{
    // Grows by about a third: capacity 29 becomes (29 + 1) * 4 / 3 = 40 quads, and 40 becomes 41 *
    // 4 / 3 = 54.
    const ssize_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(quantity)) {
        log("SpriteBatchNode: the atlas cannot grow beyond %ld quads", static_cast<long>(_textureAtlas->getCapacity()));
        return false;
    }
    return true;
}

// ---- children ----

bool SpriteBatchNode::addSpriteChild(Node* child)
{
    // Non-sprite children are refused before the node tree changes; canAdopt then decides for
    // sprites.
    if (dynamic_cast<Sprite*>(child) == nullptr) {
        log("SpriteBatchNode::addChild: only sprites can be added to a batch node");
        return false;
    }
    return canAdopt(child);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag)
{
    if (!addSpriteChild(child)) {
        return;
    }
    // The node tree takes the child first; then its quad, and those of its sprite subtree, are
    // appended to the atlas.
    Node::addChild(child, zOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name)
{
    if (!addSpriteChild(child)) {
        return;
    }
    Node::addChild(child, zOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

bool SpriteBatchNode::appendChild(Sprite* sprite)
{
    // The order is marked dirty because the quad goes to the end of the atlas, not to its
    // draw-order place. The next sortAllChildren moves it there.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    // A full atlas is grown before inserting. If it cannot grow, the sprite is detached again and
    // false is returned, leaving _descendants and the atlas without it.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        sprite->setBatchNode(nullptr);
        return false;
    }
    _descendants.push_back(sprite);
    // The new index is the sprite's position at the end of _descendants, so index and position
    // stay equal. With 3 sprites already batched, the new one gets index 3.
    const ssize_t index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);

    // Sprite children follow their parent, depth first; non-sprite children get no quad. The first
    // failure stops the walk and is passed up.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            if (!appendChild(childSprite)) {
                return false;
            }
        }
    }
    return true;
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    // An index outside the atlas, such as INDEX_NOT_INITIALIZED, removes no quad.
    const ssize_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads()) {
        _textureAtlas->removeQuad(index);
    }
    sprite->setBatchNode(nullptr);

    // Every sprite after the removed one moves down one slot, so indices stay equal to positions
    // in _descendants. Removing index 2 of 5 turns indices 3 and 4 into 2 and 3.
    const auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        for (auto later = it + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(it);
    }
    // Sprite children are removed afterwards, with their indices already shifted for the parent's
    // removal.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(childSprite);
        }
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr) {
        return;
    }
    // Only a direct sprite child has its quads removed here; the node tree removal runs in either
    // case.
    if (_children.contains(child)) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Back pointers are cleared for every descendant, grandchildren included, before the node tree
    // drops the children. After that, the list and all quads are emptied.
    for (Sprite* sprite : _descendants) {
        sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int zOrder)
{
    // A null child or an unchanged Z order is ignored.
    if (child == nullptr || zOrder == child->getLocalZOrder()) {
        return;
    }
    Node::reorderChild(child, zOrder);
}

// ---- atlas order ----

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    // Stable: renumbered sprites all carry arrival 0, so equal Z keeps the current order.
    std::stable_sort(_children.begin(), _children.end(), compareChildOrder);
    // Children sort their own children first, so the index walk below sees every level in draw
    // order. Indices are then handed out from 0 along that walk.
    if (!_children.empty()) {
        for (Node* child : _children) {
            child->sortAllChildren();
        }
        ssize_t index = 0;
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                updateAtlasIndex(sprite, &index);
            }
        }
    }
    _reorderChildDirty = false;
}

void SpriteBatchNode::takeAtlasIndex(Sprite* sprite, ssize_t* curIndex)
{
    // The sprite takes the next slot; if its quad lies elsewhere, swap exchanges it with the quad
    // now in that slot. Example: a sprite at 5 taking slot 2 swaps quads 5 and 2, and the sprite
    // that was at 2 gets index 5.
    const ssize_t oldIndex = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*curIndex);
    sprite->setOrderOfArrival(0);
    if (oldIndex != *curIndex) {
        swap(oldIndex, *curIndex);
    }
    ++*curIndex;
}

void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* curIndex)
{
    // Gives a sprite its slot in draw order: sprite children with negative Z come before it and
    // the rest after. A childless sprite simply takes the next slot.
    const auto& children = sprite->getChildren();
    if (children.empty()) {
        takeAtlasIndex(sprite, curIndex);
        return;
    }
    bool needNewIndex = true;
    // When the first child has Z >= 0, the parent takes its slot before any child.
    if (children.front()->getLocalZOrder() >= 0) {
        takeAtlasIndex(sprite, curIndex);
        needNewIndex = false;
    }
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (childSprite == nullptr) {
            continue;
        }
        // Example: children with Z -1, 0 and 2 give the order child(-1), parent, child(0),
        // child(2).
        if (needNewIndex && childSprite->getLocalZOrder() >= 0) {
            takeAtlasIndex(sprite, curIndex);
            needNewIndex = false;
        }
        updateAtlasIndex(childSprite, curIndex);
    }
    // When no sprite child has Z >= 0, the parent comes last.
    if (needNewIndex) {
        takeAtlasIndex(sprite, curIndex);
    }
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) {
        return;  // a sprite the atlas could not take has no quad to move
    }
    // The quad array is swapped in place. The sprite displaced from newIndex gets oldIndex here;
    // the caller has already given the moving sprite newIndex.
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// ---- drawing ----

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Children are never visited one by one. The batch's single draw covers them all, after
    // sortAllChildren has put the atlas in draw order.
    if (!_visible || !isVisitableByVisitingCamera()) {
        return;
    }
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The model-view stack holds this node's transform during draw and is restored afterwards.
    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // An empty atlas submits no command.
    if (_textureAtlas->getTotalQuads() == 0) {
        return;
    }
    // Each direct child's updateTransform runs before the command is queued, so the atlas quads
    // reflect this frame's transforms.
    for (Node* child : _children) {
        child->updateTransform();
    }
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

// ---- direct placement ----

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    // Null sprites and negative indices are ignored.
    if (sprite == nullptr || index < 0) {
        return;
    }
    // The atlas grows until the index fits and a free quad exists; with capacity 29 and index 35,
    // one growth to 40 is enough. If growth fails, nothing is inserted.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) {
            return;
        }
    }
    // The sprite points at this batch and takes the index but joins neither the node tree nor
    // _descendants. It is then marked dirty and updateTransform runs.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* sprite, int zOrder, int tag)
{
    // The Z order serves as the atlas index. The sprite goes into _descendants before the first
    // sprite whose index is that value or higher, so the list stays sorted by index. The order
    // flag is cleared after the child is added, so the next sortAllChildren returns at once unless
    // something marks it again.
    sprite->setAtlasIndex(zOrder);
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [zOrder](Sprite* s) { return s->getAtlasIndex() >= zOrder; });
    _descendants.insert(it, sprite);
    Node::addChild(sprite, zOrder, tag);
    _reorderChildDirty = false;
    return this;
}

std::string SpriteBatchNode::getDescription() const
{
    return StringUtils::format("<SpriteBatchNode | tag = %d>", _tag);
}

}  // namespace reef
