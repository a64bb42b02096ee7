// The base of grid effects: an off-screen texture that captures a node's drawing, a mesh of
// (columns + 1) x (rows + 1) points over it, and the switching of the projection while it captures.
#pragma once

#include "base/Ref.h"
#include "director/Director.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/GL.h"

namespace reef {

class GLProgram;
class Grabber;
class Node;

class GridBase : public Ref {
public:
    // The mesh is drawn with 16-bit indices, so it may have at most this many points.
    static constexpr int kMaxGridPoints = 65536;

    ~GridBase() override;

    // Makes a texture covering the window in pixels (power-of-two sized) and continues with initWithTexture;
    // false when the grid size is not at least one cell or has too many points, or the texture or its
    // framebuffer cannot be made.
    bool initWithSize(const Size& gridSize);

    bool isActive() const { return _active; }
    // Switching off restores the director's projection at once.
    void setActive(bool active);

    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return _gridSize; }
    // Size of one cell in points.
    const Vec2& getStep() const { return _step; }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    GLuint getTextureName() const { return _textureName; }
    // Texture size in pixels (power-of-two) and the part of it the window covers, in pixels.
    const Size& getTexturePixelSize() const { return _texturePixelSize; }
    const Size& getTextureContentSizeInPixels() const { return _textureContentSizeInPixels; }

    // Orthographic projection in window pixels, identity model-view, full-window viewport.
    void set2DProjection();
    // Before the node's children draw: 2D projection, rendering redirected into the texture.
    void beforeDraw();
    // After they drew: rendering back to the screen, the projection restored, and the mesh drawn.
    void afterDraw(Node* target);

    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

protected:
    GridBase() = default;

    // Takes over the texture (deleted with the grid); false when its framebuffer cannot be made.
    bool initWithTexture(const Size& gridSize, GLuint textureName, const Size& pixelSize,
                         const Size& contentSizeInPixels, bool flipped);

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    GLuint _textureName = 0;  // owned
    Size _texturePixelSize;
    Size _textureContentSizeInPixels;
    Vec2 _step;
    Grabber* _grabber = nullptr;  // owned
    bool _isTextureFlipped = false;
    GLProgram* _shaderProgram = nullptr;
    Director::Projection _directorProjection = Director::Projection::_3D;

private:
    GridBase(const GridBase&) = delete;
    GridBase& operator=(const GridBase&) = delete;
};

}  // namespace reef
