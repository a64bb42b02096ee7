/*
 * Loads, simulates and owns a fixed-capacity array of particles for one emitter. An emitter is set
 * up either by initWithTotalParticles alone or by initWithFile, which reads a property-list
 * dictionary through initWithDictionary. That call sizes the array, copies each setting, and loads
 * the texture from a file or from base64, compressed image data embedded in the dictionary. While
 * the node is on the running scene, update runs each frame: it emits new particles through
 * addParticle and initParticle, moves each live particle in gravity or radius mode, and compacts
 * dead ones out of the array by moving the last record into their place. setTexture and the blend
 * setters keep the blend function in step with the texture.
 */
#include "2d/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/Base64.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
// 2^-31: rand() yields 0 .. 2^31 - 1.
constexpr float kRandScale = 1.0f / 2147483648.0f;
// Suffix of the cache key of an embedded texture that has no name of its own.
constexpr const char* kEmbeddedTextureKeySuffix = "#textureImageData";

// A fresh random number in [-1, 1], in single precision as the simulation has always drawn it.
float randomMinus1To1() { return 2.0f * static_cast<float>(rand()) * kRandScale - 1.0f; }

// Returns a pointer into the dictionary, or null when the key is absent, so callers can tell a
// missing key from a stored zero.
const Value* find(const ValueMap& dictionary, const char* key)
{
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

// Each read helper falls back to zero, false or an empty string when the key is missing, so an
// incomplete file leaves those settings at zero instead of failing the load.
float readFloat(const ValueMap& dictionary, const char* key)
{
    const Value* value = find(dictionary, key);
    return value != nullptr ? value->asFloat() : 0.0f;
}

int readInt(const ValueMap& dictionary, const char* key)
{
    const Value* value = find(dictionary, key);
    return value != nullptr ? value->asInt() : 0;
}

bool readBool(const ValueMap& dictionary, const char* key)
{
    const Value* value = find(dictionary, key);
    return value != nullptr && value->asBool();
}

std::string readString(const ValueMap& dictionary, const char* key)
{
    const Value* value = find(dictionary, key);
    return value != nullptr ? value->asString() : std::string();
}

// Truncates toward zero. A GL factor never lies outside 32 bits; a value that does (or NaN) has no
// truncation, and reads as 0 instead of undefined behaviour.
uint32_t truncateToUnsigned(float value)
{
    constexpr float kTwoTo32 = 4294967296.0f;
    // The test is written as a negated range so that NaN, which fails every comparison, also lands
    // here; for example -0.5 gives 0, 771.9 gives 771 and 5e9 gives 0.
    if (!(value > -1.0f && value < kTwoTo32)) {
        return 0;
    }
    return static_cast<uint32_t>(value);
}

float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

}  // namespace

ParticleSystem::ParticleSystem() = default;

// The particle array comes from calloc, so it is released with free; the texture was retained by
// setTexture.
ParticleSystem::~ParticleSystem()
{
    free(_particles);
    _particles = nullptr;
    if (_texture != nullptr) {
        _texture->release();
    }
}

bool ParticleSystem::init() { return initWithTotalParticles(kDefaultTotalParticles); }

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    // The full path is kept in _plistFile; later log messages and the cache key of an unnamed
    // embedded texture use it.
    _plistFile = fileUtils->fullPathForFilename(plistFile);
    ValueMap dictionary = fileUtils->getValueMapFromFile(_plistFile);
    // A missing or unreadable file reads as an empty dictionary; it is no emitter, not an empty one.
    if (dictionary.empty()) {
        log("ParticleSystem: cannot read the particle file %s", plistFile.c_str());
        return false;
    }
    // The directory is taken from the name as given, including its trailing slash: "fx/fire.plist"
    // gives "fx/", and a bare name gives an empty directory.
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname)
{
    // A missing key reads as 0, which makes an emitter with room for no particles; only counts
    // above kMaxTotalParticles are refused here, and negative ones by initWithTotalParticles.
    const int maxParticles = readInt(dictionary, "maxParticles");
    if (maxParticles > kMaxTotalParticles) {
        log("ParticleSystem: %s asks for %d particles, more than %d", _plistFile.c_str(), maxParticles,
            kMaxTotalParticles);
        return false;
    }
    // This call resets the blend function, position type and mode to their defaults, so it has to
    // come before the settings below overwrite them.
    if (!initWithTotalParticles(maxParticles)) {
        log("ParticleSystem: cannot make room for %d particles (%s)", maxParticles, _plistFile.c_str());
        return false;
    }

    _configName = readString(dictionary, "configName");
    // Whether a config name is present changes how some numeric keys are read below.
    const bool hasConfigName = !_configName.empty();

    _angle = readFloat(dictionary, "angle");
    _angleVar = readFloat(dictionary, "angleVariance");
    _duration = readFloat(dictionary, "duration");

    // With a config name, the source factor is read as a float and truncated; without one, it is
    // read as an int.
    _blendFunc.src = hasConfigName ? truncateToUnsigned(readFloat(dictionary, "blendFuncSource"))
                                   : static_cast<uint32_t>(readInt(dictionary, "blendFuncSource"));
    _blendFunc.dst = static_cast<uint32_t>(readInt(dictionary, "blendFuncDestination"));

    _startColor = Color4F(readFloat(dictionary, "startColorRed"), readFloat(dictionary, "startColorGreen"),
                          readFloat(dictionary, "startColorBlue"), readFloat(dictionary, "startColorAlpha"));
    _startColorVar =
        Color4F(readFloat(dictionary, "startColorVarianceRed"), readFloat(dictionary, "startColorVarianceGreen"),
                readFloat(dictionary, "startColorVarianceBlue"), readFloat(dictionary, "startColorVarianceAlpha"));
    _endColor = Color4F(readFloat(dictionary, "finishColorRed"), readFloat(dictionary, "finishColorGreen"),
                        readFloat(dictionary, "finishColorBlue"), readFloat(dictionary, "finishColorAlpha"));
    _endColorVar =
        Color4F(readFloat(dictionary, "finishColorVarianceRed"), readFloat(dictionary, "finishColorVarianceGreen"),
                readFloat(dictionary, "finishColorVarianceBlue"), readFloat(dictionary, "finishColorVarianceAlpha"));

    _startSize = readFloat(dictionary, "startParticleSize");
    _startSizeVar = readFloat(dictionary, "startParticleSizeVariance");
    _endSize = readFloat(dictionary, "finishParticleSize");
    _endSizeVar = readFloat(dictionary, "finishParticleSizeVariance");

    // The file's source position places the node; the birth area stays centred on its origin.
    setPosition(readFloat(dictionary, "sourcePositionx"), readFloat(dictionary, "sourcePositiony"));
    _posVar.x = readFloat(dictionary, "sourcePositionVariancex");
    _posVar.y = readFloat(dictionary, "sourcePositionVariancey");

    _startSpin = readFloat(dictionary, "rotationStart");
    _startSpinVar = readFloat(dictionary, "rotationStartVariance");
    _endSpin = readFloat(dictionary, "rotationEnd");
    _endSpinVar = readFloat(dictionary, "rotationEndVariance");

    // The stored type must match a Mode value exactly; any other number fails the whole load after
    // the array has already been sized.
    const int emitterType = readInt(dictionary, "emitterType");
    if (emitterType == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        modeA.gravity.x = readFloat(dictionary, "gravityx");
        modeA.gravity.y = readFloat(dictionary, "gravityy");
        modeA.speed = readFloat(dictionary, "speed");
        modeA.speedVar = readFloat(dictionary, "speedVariance");
        modeA.radialAccel = readFloat(dictionary, "radialAcceleration");
        modeA.radialAccelVar = readFloat(dictionary, "radialAccelVariance");
        modeA.tangentialAccel = readFloat(dictionary, "tangentialAcceleration");
        modeA.tangentialAccelVar = readFloat(dictionary, "tangentialAccelVariance");
        modeA.rotationIsDir = readBool(dictionary, "rotationIsDir");
    } else if (emitterType == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        // Files written with a config name keep whole numbers in these three keys.
        auto readRadiusValue = [&](const char* key) {
            return hasConfigName ? static_cast<float>(readInt(dictionary, key)) : readFloat(dictionary, key);
        };
        modeB.startRadius = readRadiusValue("maxRadius");
        modeB.startRadiusVar = readFloat(dictionary, "maxRadiusVariance");
        modeB.endRadius = readRadiusValue("minRadius");
        modeB.endRadiusVar = find(dictionary, "minRadiusVariance") != nullptr ? readFloat(dictionary, "minRadiusVariance")
                                                                              : 0.0f;
        modeB.rotatePerSecond = readRadiusValue("rotatePerSecond");
        modeB.rotatePerSecondVar = readFloat(dictionary, "rotatePerSecondVariance");
    } else {
        log("ParticleSystem: %s has the unknown emitter type %d", _plistFile.c_str(), emitterType);
        return false;
    }

    _life = readFloat(dictionary, "particleLifespan");
    _lifeVar = readFloat(dictionary, "particleLifespanVariance");
    // The rate emits a full set of particles over one lifespan; for example, 200 particles with a
    // life of 2 seconds emit 100 per second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    _opacityModifyRGB = false;

    // A failed texture load fails the whole init, but a missing texture with no embedded data does
    // not.
    if (!loadTexture(dictionary, resolveTextureName(readString(dictionary, "textureFileName"), dirname))) {
        return false;
    }

    const Value* flipped = find(dictionary, "yCoordFlipped");
    // When the key is absent the factor defaults to 1; update multiplies vertical motion by this
    // value.
    _yCoordFlipped = flipped != nullptr ? flipped->asInt() : 1;
    return true;
}

// Places the texture name next to the particle file. Names that are absolute or contain a ".."
// component are cut to their last component, and a directory part that differs from dirname is
// replaced by dirname.
std::string ParticleSystem::resolveTextureName(const std::string& name, const std::string& dirname)
{
    std::string textureName = name;
    const bool absolute = !textureName.empty() && textureName[0] == '/';
    bool climbs = false;
    // Walks each slash-separated component, including an empty last one after a trailing slash,
    // looking for ".."; the loop ends once start passes the end of the string.
    for (size_t start = 0; start <= textureName.size();) {
        size_t end = textureName.find('/', start);
        if (end == std::string::npos) {
            end = textureName.size();
        }
        if (textureName.compare(start, end - start, "..") == 0) {
            climbs = true;
        }
        start = end + 1;
    }
    if (absolute || climbs) {
        const size_t slash = textureName.rfind('/');
        textureName = slash == std::string::npos ? textureName : textureName.substr(slash + 1);
        // A name ending in ".." or "." has no file name left, so an empty name is returned and
        // only embedded data can supply the texture.
        if (textureName == ".." || textureName == ".") {
            return std::string();
        }
    }

    const size_t slash = textureName.rfind('/');
    if (slash != std::string::npos) {
        // A path is kept only when its whole directory part equals dirname, as "fx/a.png" is with
        // "fx/"; "img/fire.png" becomes "fx/fire.png".
        if (!dirname.empty() && textureName.compare(0, slash + 1, dirname) != 0) {
            textureName = dirname + textureName.substr(slash + 1);
        }
    } else if (!dirname.empty() && !textureName.empty()) {
        // A bare name such as "fire.png" is simply placed under dirname.
        textureName = dirname + textureName;
    }
    return textureName;
}

// Tries the named file through the texture cache first, then the dictionary's embedded image data.
// Returns false only when embedded data exists but cannot be decoded, and true when there is
// simply no texture.
bool ParticleSystem::loadTexture(ValueMap& dictionary, const std::string& textureName)
{
    if (!textureName.empty()) {
        // A texture file that is missing is no error (embedded data may stand in), so it must not
        // raise the missing-file report.
        FileUtils* fileUtils = FileUtils::getInstance();
        const bool notify = fileUtils->isPopupNotify();
        fileUtils->setPopupNotify(false);
        Texture2D* texture = TextureCache::getInstance()->addImage(textureName);
        // The previous setting is restored whatever the lookup returned.
        fileUtils->setPopupNotify(notify);
        if (texture != nullptr) {
            setTexture(texture);
            return true;
        }
    }

    const Value* embedded = find(dictionary, "textureImageData");
    if (embedded == nullptr) {
        return true;
    }
    const std::string text = embedded->asString();
    if (text.empty()) {
        return true;
    }
    // base64Decode takes an unsigned int length, so longer text could not be passed whole.
    if (text.size() > UINT32_MAX) {
        log("ParticleSystem: the texture data of %s is too long", _plistFile.c_str());
        return false;
    }

    unsigned char* decoded = nullptr;
    const unsigned int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                                    static_cast<unsigned int>(text.size()), &decoded);
    // Success is judged by the output pointer, not by decodedLength.
    if (decoded == nullptr) {
        log("ParticleSystem: the texture data of %s is not base64", _plistFile.c_str());
        return false;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = ZipUtils::inflateMemory(decoded, decodedLength, &inflated);
    // The decoded buffer is freed as soon as it has been inflated; the inflated buffer is freed
    // after the image has read it.
    free(decoded);
    if (inflated == nullptr || inflatedLength <= 0) {
        free(inflated);
        log("ParticleSystem: the texture data of %s does not inflate", _plistFile.c_str());
        return false;
    }

    auto* image = new (std::nothrow) Image();
    const bool decodedImage = image != nullptr && image->initWithImageData(inflated, inflatedLength);
    free(inflated);
    if (!decodedImage) {
        if (image != nullptr) {
            image->release();
        }
        log("ParticleSystem: the texture data of %s is no image", _plistFile.c_str());
        return false;
    }

    // The cache key is the texture's name; data without a name is keyed by its file, so that two
    // unnamed embedded textures never stand in for each other.
    Texture2D* texture = nullptr;
    if (!textureName.empty()) {
        texture = TextureCache::getInstance()->addImageWithKey(image, textureName);
    } else if (!_plistFile.empty()) {
        texture = TextureCache::getInstance()->addImageWithKey(image, _plistFile + kEmbeddedTextureKeySuffix);
    } else {
        // With neither a name nor a file there is no key, so the texture is built outside the
        // cache and autoreleased; setTexture below retains it.
        texture = new (std::nothrow) Texture2D();
        if (texture != nullptr && !texture->initWithImage(image)) {
            texture->release();
            texture = nullptr;
        }
        if (texture != nullptr) {
            texture->autorelease();
        }
    }
    // The image is released on every path once a texture has been built from it or the attempt has
    // failed.
    image->release();
    if (texture != nullptr) {
        setTexture(texture);
    }
    return true;
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    // A negative count is a size no allocation can give.
    if (numberOfParticles < 0) {
        return false;
    }
    // Any earlier array is dropped and all counts are zeroed first, so a failed allocation leaves
    // an empty system and no stale indices.
    free(_particles);
    _particles = nullptr;
    _allocatedParticles = 0;
    _particleCount = 0;
    _particleIdx = 0;
    _totalParticles = numberOfParticles;
    // One record at least, so that an empty emitter still owns a valid array.
    _particles = static_cast<Particle*>(calloc(static_cast<size_t>(std::max(numberOfParticles, 1)), sizeof(Particle)));
    if (_particles == nullptr) {
        log("ParticleSystem: not enough memory for %d particles", numberOfParticles);
        return false;
    }
    // This records the requested count, not the one record allocated for zero, so addParticle
    // never uses that spare record.
    _allocatedParticles = numberOfParticles;
    // Reinitialising also restores these defaults, overwriting any earlier settings.
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    // Live particles are not removed here; their lifetime is zeroed so that the next update
    // compacts them away.
    for (int i = 0; i < _particleCount; ++i) {
        _particles[i].timeToLive = 0.0f;
    }
}

bool ParticleSystem::addParticle()
{
    // The capacity in use never exceeds the records allocated, and a count left above a lowered
    // capacity must not write past it either.
    if (_particleCount >= std::min(_totalParticles, _allocatedParticles)) {
        return false;
    }
    // New particles are appended after the live ones, which keeps live records contiguous at the
    // front of the array.
    initParticle(&_particles[_particleCount]);
    ++_particleCount;
    return true;
}

// Each varied setting is its value plus its variance times a fresh random number in [-1, 1]; a
// life of 2 with variance 0.5 gives a lifespan between 1.5 and 2.5. Rates of change are the
// difference between start and end values divided by that lifespan, so each end value is reached
// as the particle dies.
void ParticleSystem::initParticle(Particle* particle)
{
    particle->timeToLive = std::max(0.0f, _life + _lifeVar * randomMinus1To1());

    particle->pos.x = _sourcePosition.x + _posVar.x * randomMinus1To1();
    particle->pos.y = _sourcePosition.y + _posVar.y * randomMinus1To1();

    Color4F start;
    // Colour components are clamped to [0, 1] before their per-second change is derived.
    start.r = clamp01(_startColor.r + _startColorVar.r * randomMinus1To1());
    start.g = clamp01(_startColor.g + _startColorVar.g * randomMinus1To1());
    start.b = clamp01(_startColor.b + _startColorVar.b * randomMinus1To1());
    start.a = clamp01(_startColor.a + _startColorVar.a * randomMinus1To1());
    Color4F end;
    end.r = clamp01(_endColor.r + _endColorVar.r * randomMinus1To1());
    end.g = clamp01(_endColor.g + _endColorVar.g * randomMinus1To1());
    end.b = clamp01(_endColor.b + _endColorVar.b * randomMinus1To1());
    end.a = clamp01(_endColor.a + _endColorVar.a * randomMinus1To1());
    const float ttl = particle->timeToLive;
    particle->color = start;
    particle->deltaColor.r = (end.r - start.r) / ttl;
    particle->deltaColor.g = (end.g - start.g) / ttl;
    particle->deltaColor.b = (end.b - start.b) / ttl;
    particle->deltaColor.a = (end.a - start.a) / ttl;

    const float startSize = std::max(0.0f, _startSize + _startSizeVar * randomMinus1To1());
    particle->size = startSize;
    // The START_SIZE_EQUAL_TO_END_SIZE marker in _endSize keeps the size constant for the whole
    // life.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        particle->deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, _endSize + _endSizeVar * randomMinus1To1());
        particle->deltaSize = (endSize - startSize) / ttl;
    }

    const float startAngle = _startSpin + _startSpinVar * randomMinus1To1();
    const float endAngle = _endSpin + _endSpinVar * randomMinus1To1();
    particle->rotation = startAngle;
    particle->deltaRotation = (endAngle - startAngle) / ttl;

    // startPos records where the emitter was at birth, so update can offset the particle by how
    // far the emitter has moved since.
    if (_positionType == PositionType::FREE) {
        particle->startPos = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        particle->startPos = _position;
    }

    // The emission angle, stored in degrees, is converted to radians; gravity mode uses it as the
    // direction of the initial velocity, and radius mode as the starting angle.
    const float a = (_angle + _angleVar * randomMinus1To1()) * kRadiansPerDegree;

    if (_emitterMode == Mode::GRAVITY) {
        const Vec2 v(std::cos(a), std::sin(a));
        const float speed = modeA.speed + modeA.speedVar * randomMinus1To1();
        particle->modeA.dir = v * speed;
        particle->modeA.radialAccel = modeA.radialAccel + modeA.radialAccelVar * randomMinus1To1();
        particle->modeA.tangentialAccel = modeA.tangentialAccel + modeA.tangentialAccelVar * randomMinus1To1();
        if (modeA.rotationIsDir) {
            // The rotation is taken from the velocity direction, negated and in degrees, and
            // replaces the spin start value.
            particle->rotation = -std::atan2(particle->modeA.dir.y, particle->modeA.dir.x) * kDegreesPerRadian;
        }
    } else {
        const float startRadius = modeB.startRadius + modeB.startRadiusVar * randomMinus1To1();
        const float endRadius = modeB.endRadius + modeB.endRadiusVar * randomMinus1To1();
        particle->modeB.radius = startRadius;
        // The START_RADIUS_EQUAL_TO_END_RADIUS marker in modeB.endRadius keeps the radius fixed.
        particle->modeB.deltaRadius =
            modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : (endRadius - startRadius) / ttl;
        particle->modeB.angle = a;
        particle->modeB.angularSpeed =
            (modeB.rotatePerSecond + modeB.rotatePerSecondVar * randomMinus1To1()) * kRadiansPerDegree;
    }
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // The system advances itself every frame while it is on the running scene.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt)
{
    // _emitCounter accumulates time, and one particle is added for each 1/_emissionRate seconds
    // owed; at 50 per second the rate is 0.02, so a 0.05 second frame adds two particles and
    // carries 0.01 into the next frame.
    if (_isActive && _emissionRate != 0.0f) {
        const float rate = 1.0f / _emissionRate;
        // Time is owed only while there is room, so a full system does not burst once room frees.
        if (_particleCount < _totalParticles) {
            _emitCounter += dt;
        }
        // addParticle also refuses when fewer records were allocated than _totalParticles, which
        // ends this loop.
        while (_particleCount < _totalParticles && _emitCounter > rate) {
            if (!addParticle()) {
                break;
            }
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // Past a finite duration the emitter stops emitting and clamps its elapsed time, but
        // existing particles live out their lifespans in the loop below.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) {
            _isActive = false;
            _elapsed = _duration;
            _emitCounter = 0.0f;
        }
    }

    _particleIdx = 0;
    // This is the emitter's current position in the same space as startPos; for other position
    // types it stays zero, and particles are placed at their own positions.
    Vec2 currentPosition = Vec2::ZERO;
    if (_positionType == PositionType::FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        currentPosition = _position;
    }
    // The transform is computed once per frame and used for every particle.
    const Mat4 worldToNode = getWorldToNodeTransform();

    while (_particleIdx < _particleCount) {
        Particle* p = &_particles[_particleIdx];
        p->timeToLive -= dt;

        if (p->timeToLive > 0.0f) {
            if (_emitterMode == Mode::GRAVITY) {
                Vec2 radial = Vec2::ZERO;
                // Radial acceleration points away from the origin; a particle exactly at the
                // origin gets none, so a zero vector is never normalised.
                if (p->pos.x != 0.0f || p->pos.y != 0.0f) {
                    radial = p->pos.getNormalized();
                }
                Vec2 tangential(-radial.y, radial.x);
                tangential *= p->modeA.tangentialAccel;
                radial *= p->modeA.radialAccel;
                p->modeA.dir += (radial + tangential + modeA.gravity) * dt;
                p->pos += p->modeA.dir * dt * static_cast<float>(_yCoordFlipped);
            } else {
                p->modeB.angle += p->modeB.angularSpeed * dt;
                p->modeB.radius += p->modeB.deltaRadius * dt;
                // Radius mode sets the position directly from angle and radius, with no velocity
                // to integrate.
                p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius * static_cast<float>(_yCoordFlipped);
            }

            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            p->size = std::max(0.0f, p->size + p->deltaSize * dt);
            p->rotation += p->deltaRotation * dt;

            // FREE mode subtracts, in node space, how far the emitter has moved since birth, so
            // particles stay where they were emitted in the world; RELATIVE does the same in
            // parent coordinates.
            Vec2 newPosition = p->pos;
            if (_positionType == PositionType::FREE) {
                Vec3 p1;
                Vec3 p2;
                worldToNode.transformVector(currentPosition.x, currentPosition.y, 0.0f, 1.0f, &p1);
                worldToNode.transformVector(p->startPos.x, p->startPos.y, 0.0f, 1.0f, &p2);
                newPosition.x -= p1.x - p2.x;
                newPosition.y -= p1.y - p2.y;
            } else if (_positionType == PositionType::RELATIVE) {
                newPosition = p->pos - (currentPosition - p->startPos);
            }
            updateQuadWithParticle(p, newPosition);
            ++_particleIdx;
        } else {
            // Dead: the last live record takes its place and is handled in this same pass.
            if (_particleIdx != _particleCount - 1) {
                _particles[_particleIdx] = _particles[_particleCount - 1];
            }
            --_particleCount;
            if (_particleCount == 0 && _isAutoRemoveOnFinish) {
                unscheduleUpdate();
                // The parent may hold the last reference; nothing of this object is touched after.
                removeFromParentAndCleanup(true);
                return;
            }
        }
    }

    // postStep runs only for visible systems, after every live particle's quad has been updated.
    if (_visible) {
        postStep();
    }
}

// Advances by zero seconds: no particle ages or moves, while quads are rebuilt and particles
// already at zero lifetime, such as those cleared by resetSystem, are compacted away.
void ParticleSystem::updateWithNoTime() { update(0.0f); }

void ParticleSystem::updateQuadWithParticle(Particle* /*particle*/, const Vec2& /*newPosition*/) {}

void ParticleSystem::postStep() {}

// Retains the new texture before releasing the old one and returns early on the same texture, so
// setting the current texture again never frees it; it then re-derives blending for the new
// texture.
void ParticleSystem::setTexture(Texture2D* texture)
{
    if (_texture == texture) {
        return;
    }
    if (texture != nullptr) {
        texture->retain();
    }
    if (_texture != nullptr) {
        _texture->release();
    }
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc()
{
    if (_texture == nullptr) {
        return;
    }
    _opacityModifyRGB = false;
    // Only the default premultiplied blend is adjusted: it is kept, with opacity applied to RGB,
    // for premultiplied textures and switched to non-premultiplied otherwise, while custom blend
    // functions are left as set.
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha()) {
            _opacityModifyRGB = true;
        } else {
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    // An unchanged value skips updateBlendFunc.
    if (_blendFunc != blendFunc) {
        _blendFunc = blendFunc;
        updateBlendFunc();
    }
}

bool ParticleSystem::isBlendAdditive() const { return _blendFunc == BlendFunc::ADDITIVE; }

// Turning additive off picks the alpha blend that matches the texture, premultiplied when there is
// no texture; unlike setBlendFunc, this does not call updateBlendFunc, so _opacityModifyRGB keeps
// its earlier value.
void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (_texture != nullptr && !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

}  // namespace reef
