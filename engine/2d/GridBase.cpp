/*
 * Sets up and runs the capture behind grid effects. initWithSize checks the grid, makes a zeroed
 * power-of-two RGBA texture covering the window, and passes it to initWithTexture, which records
 * sizes and step, attaches a Grabber and lets the subclass lay out its mesh. Each frame,
 * beforeDraw switches to a window-pixel projection and redirects drawing into the texture;
 * afterDraw undoes both and runs the subclass's blit steps with the texture bound.
 */
#include "2d/GridBase.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "2d/Grabber.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "math/Mat4.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace reef {

namespace {
constexpr int kBytesPerPixel = 4;
// Depth range of the capture projection.
constexpr float kCaptureNear = -1.0f;
constexpr float kCaptureFar = 1.0f;
}  // namespace

GridBase::~GridBase()
{
    if (_textureName != 0) {
        GL::deleteTexture(_textureName);
    }
    REEF_SAFE_RELEASE(_grabber);
}

bool GridBase::initWithSize(const Size& gridSize)
{
    // Every cell needs its four corners, and every point a 16-bit index.
    if (!(gridSize.width >= 1.0f) || !(gridSize.height >= 1.0f)) {
        log("GridBase: a grid needs at least one column and one row (%g x %g)", gridSize.width, gridSize.height);
        return false;
    }
    // Computed in double with fractions dropped, as the mesh layout drops them: 255 x 255 gives
    // 65536 points and passes, 256 x 255 gives 65792 and fails.
    const double points = (std::floor(static_cast<double>(gridSize.width)) + 1.0) *
                          (std::floor(static_cast<double>(gridSize.height)) + 1.0);
    if (!(points <= kMaxGridPoints)) {
        log("GridBase: a %g x %g grid has more points than 16-bit indices reach", gridSize.width, gridSize.height);
        return false;
    }

    Director* director = Director::getInstance();
    const Size windowPixels = director->getWinSizeInPixels();
    const int pixelsWide = nextPowerOfTwo(static_cast<int>(static_cast<unsigned int>(windowPixels.width)));
    const int pixelsHigh = nextPowerOfTwo(static_cast<int>(static_cast<unsigned int>(windowPixels.height)));
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        return false;
    }

    // Zero-filled so the texture starts transparent black; a failed allocation returns false
    // instead of throwing out of init.
    std::vector<uint8_t> pixels;
    try {
        pixels.assign(static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) * kBytesPerPixel, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }

    GLuint textureName = 0;
    glGenTextures(1, &textureName);
    if (textureName == 0) {
        return false;
    }
    GL::bindTexture2D(textureName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelsWide, pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Any error from the upload, such as a size GL rejects, deletes the texture so that nothing
    // leaks.
    if (glGetError() != GL_NO_ERROR) {
        GL::deleteTexture(textureName);
        return false;
    }

    // The window's pixel size becomes the content size inside the larger texture, unflipped.
    return initWithTexture(gridSize, textureName, Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)),
                           windowPixels, false);
}

bool GridBase::initWithTexture(const Size& gridSize, GLuint textureName, const Size& pixelSize,
                               const Size& contentSizeInPixels, bool flipped)
{
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    _textureName = textureName;
    _texturePixelSize = pixelSize;
    _textureContentSizeInPixels = contentSizeInPixels;
    _isTextureFlipped = flipped;

    const float scale = Director::getInstance()->getContentScaleFactor();
    // The step is in points: 960 content pixels at scale 2 over 10 columns gives 48 points a cell.
    _step.x = contentSizeInPixels.width / scale / _gridSize.width;
    _step.y = contentSizeInPixels.height / scale / _gridSize.height;

    _grabber = new (std::nothrow) Grabber();
    // The texture is already recorded, so the destructor deletes it even when this returns false.
    if (_grabber == nullptr || !_grabber->grab(_textureName)) {
        return false;
    }
    _shaderProgram = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture");
    // Last, since the virtual layout reads the sizes and step set above.
    calculateVertexPoints();
    return true;
}

void GridBase::setActive(bool active)
{
    _active = active;
    if (!active) {
        Director* director = Director::getInstance();
        // Setting the director's own projection again reapplies it, replacing the 2D projection
        // used for capture.
        director->setProjection(director->getProjection());
    }
}

void GridBase::set2DProjection()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));

    director->loadIdentityMatrix(Director::MATRIX_STACK_PROJECTION);
    Mat4 orthographic;
    Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, kCaptureNear, kCaptureFar, &orthographic);
    director->multiplyMatrix(Director::MATRIX_STACK_PROJECTION, orthographic);
    director->loadIdentityMatrix(Director::MATRIX_STACK_MODELVIEW);
    GL::setProjectionMatrixDirty();
}

void GridBase::beforeDraw()
{
    // Saved before set2DProjection replaces the matrices; afterDraw sets it back.
    _directorProjection = Director::getInstance()->getProjection();
    set2DProjection();
    _grabber->beforeRender();
}

void GridBase::afterDraw(Node* /*target*/)
{
    // The framebuffer goes back first, so the mesh is drawn to the previous target and not into
    // its own texture.
    _grabber->afterRender();
    Director::getInstance()->setProjection(_directorProjection);
    GL::bindTexture2D(_textureName);

    beforeBlit();
    blit();
    afterBlit();
}

}  // namespace reef
