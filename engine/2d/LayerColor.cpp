/*
 * Draws a node as one flat quad with four corners. setContentSize keeps the corner positions in
 * step with the node's size, and updateColor fills all four corner colours from the displayed
 * colour and opacity. draw queues a custom render command and, in the same call, projects the
 * corners into eye space through the node's model-view transform. When the command runs, onDraw
 * passes those eye-space corners and the colours to GL as client-side arrays and draws a triangle
 * strip with the stored blend function.
 */
#include "2d/LayerColor.h"

#include <cstdio>
#include <new>

#include "director/Director.h"
#include "math/Vec4.h"
#include "renderer/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace reef {

namespace {
// The number of corners in the quad, which is also the vertex count of the triangle strip.
constexpr int kCornerCount = 4;
}  // namespace

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create()
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::createWithColor(const Color4B& color)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init()
{
    const Size size = _director->getWinSize();
    return initWithColorAndSize(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size size = _director->getWinSize();
    return initWithColorAndSize(color, size.width, size.height);
}

bool LayerColor::initWithColorAndSize(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    // Replaces the member's premultiplied default, because updateColor stores colour channels that
    // are not multiplied by opacity.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    // Corner 0, the lower left, stays at the origin; setContentSize below places the other three
    // corners.
    for (Vec2& corner : _squareVertices) {
        corner = Vec2::ZERO;
    }
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

std::string LayerColor::getDescription() const
{
    char text[48];
    std::snprintf(text, sizeof(text), "<LayerColor | Tag = %d>", _tag);
    return text;
}

void LayerColor::setContentSize(const Size& size)
{
    // In strip order, a 100 by 50 layer gets corners (0,0), (100,0), (0,50) and (100,50): lower
    // left, lower right, upper left, upper right.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Bytes are scaled to the 0..1 range, and every corner gets the same colour, so the quad is
    // filled evenly.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);

    // The corners go to GL already in model-view space, so the program only applies the projection.
    for (int i = 0; i < kCornerCount; ++i) {
        // Each corner takes the node's z and w = 1. Dividing by the resulting w returns a 3D
        // point, and for an affine model-view matrix w stays 1.
        Vec4 position(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        Vec4 eye;
        _modelViewTransform.transformVector(position, &eye);
        _noMVPVertices[i] = Vec3(eye.x / eye.w, eye.y / eye.w, eye.z / eye.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltinsWithMatrix(transform);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // Unbinding the array buffer makes the two attribute pointers below read this object's arrays
    // from client memory rather than as offsets into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kCornerCount);

    Renderer* renderer = _director->getRenderer();
    // Adds one batch of four vertices to the renderer's drawn counters.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(kCornerCount);
}

}  // namespace reef
