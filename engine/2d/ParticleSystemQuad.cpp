/*
 * Turns the simulation of ParticleSystem into drawable geometry: initWithTotalParticles runs the
 * base init, then allocMemory gives one zeroed quad per slot and the shader state is attached. For
 * each particle brought up to date, updateQuadWithParticle writes the quad at _particleIdx with
 * its colour and corner positions, and draw hands the first _particleIdx quads to the renderer as
 * one quad command, falling back to the shared white texture. Texture changes recompute the
 * texture coordinates of the slots, and setTotalParticles grows the particle and quad arrays
 * together before restarting the system.
 */
#include "2d/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/String.h"
#include "director/Director.h"
#include "platform/Image.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {

namespace {

constexpr const char* kParticleProgramName = "ShaderPositionTextureColor_noMVP";
constexpr float kPi = 3.14159265358979323846f;
// Colour channels are floats in 0..1; multiplying by this gives byte values, so 1.0 becomes 255.
constexpr float kMaxColorByte = 255.0f;

constexpr int kWhiteTextureSide = 2;
// A 2x2 RGBA image with 8 bits per channel: 2 * 2 * 4 = 16 bytes, all set to 0xFF.
constexpr int kWhiteTextureBytes = kWhiteTextureSide * kWhiteTextureSide * 4;
constexpr int kBitsPerComponent = 8;

// The built-in white texture sprites show when they have none (shared through the cache): particles
// of a file without a texture draw as plain coloured squares.
Texture2D* whiteTexture()
{
    // Looked up first so that systems without a texture share one image instead of each building
    // its own.
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY);
    if (texture != nullptr) {
        return texture;
    }
    unsigned char pixels[kWhiteTextureBytes];
    std::fill(std::begin(pixels), std::end(pixels), 0xFF);
    // Null on allocation failure; draw then skips the frame.
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    if (image->initWithRawData(pixels, kWhiteTextureBytes, kWhiteTextureSide, kWhiteTextureSide, kBitsPerComponent,
                               false)) {
        texture = cache->addImageWithKey(image, Sprite::WHITE_TEXTURE_KEY);
    }
    // The image is released on both paths; the result is the cached texture, or null if the raw
    // data was refused.
    image->release();
    return texture;
}

// A colour channel as the low 8 bits of its value truncated toward zero; values beyond the range of
// int (never reached by a live particle) are clamped first, since their conversion is undefined.
GLubyte colorByte(float value)
{
    constexpr float kIntLimit = 2147483520.0f;  // the largest float below 2^31
    const float bounded = std::isnan(value) ? 0.0f : std::min(kIntLimit, std::max(-kIntLimit, value));
    // Example: 1.0 * 255 gives 255, while 256.7 truncates to 256, whose low 8 bits are 0.
    return static_cast<GLubyte>(static_cast<int>(bounded));
}

void fillQuads(V3F_C4B_T2F_Quad* quads, int count)
{
    // Value-initialised quads: every position, colour and texture coordinate is zero.
    std::fill(quads, quads + count, V3F_C4B_T2F_Quad{});
}

}  // namespace

// Null on allocation failure or when initWithFile fails; a failed system is deleted here, a good
// one is returned autoreleased.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system != nullptr && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad()
{
    // The quads come from malloc and realloc, so they are released with free.
    free(_quads);
    _quads = nullptr;
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    // Order matters: allocMemory sizes its array from _totalParticles as it stands after the base
    // init.
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles) || !allocMemory()) {
        return false;
    }
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(kParticleProgramName);
    if (state == nullptr) {
        log("ParticleSystemQuad: no shader program %s", kParticleProgramName);
        return false;
    }
    setGLProgramState(state);
    return true;
}

bool ParticleSystemQuad::allocMemory()
{
    // Any earlier array is freed first, so a second call replaces it instead of leaking it.
    free(_quads);
    // One quad at least, so that an empty emitter still owns a valid array.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(
        malloc(static_cast<size_t>(std::max(_totalParticles, 1)) * sizeof(V3F_C4B_T2F_Quad)));
    if (_quads == nullptr) {
        log("ParticleSystemQuad: not enough memory for %d quads", _totalParticles);
        return false;
    }
    // Same count as the allocation, so a total of 0 still zeroes the single quad.
    fillQuads(_quads, std::max(_totalParticles, 1));
    return true;
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    // A null texture compares as name 0, so switching from a texture to none counts as a change.
    const GLuint name = texture != nullptr ? texture->getName() : 0;
    // Only a different texture reaches the base setter; the same texture with a new rect only gets
    // new coordinates.
    if (_texture == nullptr || name != _texture->getName()) {
        ParticleSystem::setTexture(texture);
    }
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    // With no texture the rect is empty, so there is no size to divide by and the coordinates are
    // left as they are.
    const Size size = texture != nullptr ? texture->getContentSize() : Size::ZERO;
    setTextureWithRect(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

void ParticleSystemQuad::updateTexCoords()
{
    if (_texture != nullptr) {
        const Size size = _texture->getContentSize();
        initTexCoordsWithRect(Rect(0.0f, 0.0f, size.width, size.height));
    }
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect)
{
    // The rect is in points; the content scale turns it into pixels to divide by the texture's
    // pixel size. Example: scale 2 and a 32x32 point rect over a 64x64 pixel texture give
    // coordinates 0..1.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);

    // Without a texture the rect's own point size is the divisor.
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture != nullptr) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    // Nothing to divide by (no texture and an empty rect): the coordinates stay as they are.
    if (wide == 0.0f || high == 0.0f) {
        return;
    }

    // Example: a 16x16 pixel rect at (16, 0) on a 64x64 texture gives left 0.25, right 0.5, bottom
    // 0, top 0.25, which the swap turns into bottom 0.25 and top 0.
    const float left = rect.origin.x / wide;
    float bottom = rect.origin.y / high;
    const float right = left + rect.size.width / wide;
    float top = bottom + rect.size.height / high;
    // Texture rows run downwards.
    std::swap(top, bottom);

    // Bounded by both counts, so only slots that the total and the allocation both include are
    // written.
    const int slots = std::min(_totalParticles, _allocatedParticles);
    for (int i = 0; i < slots; ++i) {
        V3F_C4B_T2F_Quad& quad = _quads[i];
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
    }
}

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition)
{
    // The quad written is the one at _particleIdx; draw later covers quads 0 to _particleIdx - 1.
    V3F_C4B_T2F_Quad& quad = _quads[_particleIdx];

    const Color4F& c = particle->color;
    // With opacity-modifies-RGB the colour channels are premultiplied by alpha. Example: colour
    // (1, 0.5, 0, 0.5) gives bytes (127, 63, 0, 127).
    const float alpha = _opacityModifyRGB ? c.a : 1.0f;
    const Color4B color(colorByte(c.r * alpha * kMaxColorByte), colorByte(c.g * alpha * kMaxColorByte),
                        colorByte(c.b * alpha * kMaxColorByte), colorByte(c.a * kMaxColorByte));
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;

    // Half the side: the square spans size points centred on newPosition.
    const float s = particle->size / 2.0f;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation != 0.0f) {
        // Each corner (±s, ±s) is rotated by r and moved to (x, y); negating the degrees makes a
        // positive rotation turn the square clockwise.
        const float r = -particle->rotation * kPi / 180.0f;
        const float co = std::cos(r);
        const float si = std::sin(r);
        quad.bl.vertices.x = -s * co + s * si + x;
        quad.bl.vertices.y = -s * si - s * co + y;
        quad.br.vertices.x = s * co + s * si + x;
        quad.br.vertices.y = s * si - s * co + y;
        quad.tr.vertices.x = s * co - s * si + x;
        quad.tr.vertices.y = s * si + s * co + y;
        quad.tl.vertices.x = -s * co - s * si + x;
        quad.tl.vertices.y = -s * si + s * co + y;
    } else {
        // Unrotated squares skip the trigonometry.
        quad.bl.vertices.x = x - s;
        quad.bl.vertices.y = y - s;
        quad.br.vertices.x = x + s;
        quad.br.vertices.y = y - s;
        quad.tl.vertices.x = x - s;
        quad.tl.vertices.y = y + s;
        quad.tr.vertices.x = x + s;
        quad.tr.vertices.y = y + s;
    }
}

void ParticleSystemQuad::setTotalParticles(int totalParticles)
{
    // Growing reallocates both arrays; shrinking only lowers the total and keeps the allocation.
    if (totalParticles > _allocatedParticles) {
        const size_t count = static_cast<size_t>(totalParticles);
        auto* particles = static_cast<Particle*>(realloc(_particles, count * sizeof(Particle)));
        if (particles != nullptr) {
            _particles = particles;
        }
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(realloc(_quads, count * sizeof(V3F_C4B_T2F_Quad)));
        if (quads != nullptr) {
            _quads = quads;
        }
        if (particles == nullptr || quads == nullptr) {
            log("ParticleSystemQuad: not enough memory to grow to %d particles", totalParticles);
            return;
        }
        // Every slot, old and new, is reset, so live particles are dropped; resetSystem below
        // restarts emission.
        std::fill(_particles, _particles + totalParticles, Particle{});
        fillQuads(_quads, totalParticles);
        _allocatedParticles = totalParticles;
        _totalParticles = totalParticles;
        // The zeroed quads need their texture coordinates computed again.
        updateTexCoords();
    } else {
        _totalParticles = totalParticles;
    }
    // Keeps the system full with each particle living _life seconds. Example: 150 particles with a
    // life of 2 give 75 per second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Nothing brought up to date in the last update means nothing to draw.
    if (_particleIdx <= 0) {
        return;
    }
    Texture2D* texture = _texture != nullptr ? _texture : whiteTexture();
    if (texture == nullptr) {
        return;
    }
    // All live quads go in one command, since they share texture, program and blend function.
    _quadCommand.init(_globalZOrder, texture->getName(), getGLProgramState(), _blendFunc, _quads, _particleIdx,
                      transform, flags);
    renderer->addCommand(&_quadCommand);
}

std::string ParticleSystemQuad::getDescription() const
{
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
}

}  // namespace reef
