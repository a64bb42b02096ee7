// An image stretched to any size without stretching its borders: cut into a 3 x 3 grid by cap insets,
// corners keep their size, edges stretch along one axis and the centre along both. With nine-slice
// scaling off it shows the whole image as one plain sprite at its natural size.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/Vector.h"

namespace reef {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace ui {

// Slices are kept outside Node's child list, in _protectedChildren, and drawn around this node's
// own draw. Ordinary children added to it are drawn as well.
class Scale9Sprite : public Node {
public:
    // Selects the shader that setState applies.
    enum class State { NORMAL = 0, GRAY = 1 };

    // Each factory returns an autoreleased object, or nullptr when construction or init fails.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    // rect selects a texture region, zero meaning the whole texture. capInsets are measured from
    // its top-left, zero meaning equal thirds.
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    ~Scale9Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    // offset and untrimmedSize describe a trimmed frame; a zero untrimmed size means rect.size.
    virtual bool initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                const Size& untrimmedSize, const Rect& capInsets);
    // batchNode must be non-null; only its texture is used.
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Applies a new image; false (and no slices) when there is no usable image.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& untrimmedSize, const Rect& capInsets);
    // With zero insets the image is cut into equal thirds.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);

    // Cuts again with new insets; the displayed size stays.
    void setCapInsets(const Rect& capInsets);
    // Returns the insets in use, which become equal thirds after cutting if zero was given.
    const Rect& getCapInsets() const { return _capInsetsInternal; }
    void setPreferredSize(const Size& size);
    // Reset to the natural size whenever a new image is applied.
    const Size& getPreferredSize() const { return _preferredSize; }
    // Turning slicing off removes the slices and draws the whole image at the node's anchor.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setState(State state);
    Sprite* getSprite() const { return _scale9Image; }
    // Untrimmed size of the current image region.
    const Size& getOriginalSize() const { return _originalSize; }
    // The slices that exist, in drawing order once sorted.
    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    // Flips are kept as a negative node scale, which the scale getters hide.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;

    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    // Called by visit on every frame.
    virtual void sortAllProtectedChildren();

protected:
    Scale9Sprite();

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    void createSlicedSprites();
    void layoutSlices();
    void removeSlices();

    // False until the first successful update; it decides whether saved colour and opacity are
    // reapplied.
    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    // Set by size, anchor and slicing changes, and cleared once the positions are laid out.
    bool _positionsAreDirty = true;
    Sprite* _scale9Image = nullptr;  // retained
    // Each slice is retained while set, and null when its cell has no area or slicing is off.
    Sprite* _topLeftSprite = nullptr;
    Sprite* _topSprite = nullptr;
    Sprite* _topRightSprite = nullptr;
    Sprite* _leftSprite = nullptr;
    Sprite* _centerSprite = nullptr;
    Sprite* _rightSprite = nullptr;
    Sprite* _bottomLeftSprite = nullptr;
    Sprite* _bottomSprite = nullptr;
    Sprite* _bottomRightSprite = nullptr;
    bool _scale9Enabled = true;
    // Untrimmed sizes taken at cutting time; layoutSlices stretches from these rather than from
    // the clipped slices.
    Size _topLeftSize;
    Size _centerSize;
    Size _bottomRightSize;
    // Shift of the clipped centre's middle from the untrimmed centre's middle, in node axes.
    Vec2 _centerOffset;
    Size _originalSize;
    Vec2 _offset;
    Size _preferredSize;
    // Insets as last passed in, before any default thirds; used to re-cut when slicing is turned
    // back on.
    Rect _capInsets;
    Vector<Node*> _protectedChildren;
    // Set when a slice is added and cleared after sorting.
    bool _reorderProtectedChildDirty = false;
    bool _flippedX = false;
    bool _flippedY = false;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Scale9Sprite)
};

}  // namespace ui
}  // namespace reef
