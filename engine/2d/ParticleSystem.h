// A node that emits, moves, colours, resizes, spins and retires short-lived particles, configured
// from a particle property list. It runs the simulation only; ParticleSystemQuad draws it.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h"
#include "base/Value.h"
#include "math/Vec2.h"

namespace reef {

class ParticleBatchNode;
class Texture2D;

// One particle slot. Positions are relative to the emitter; deltas are per second.
struct Particle {
    Vec2 pos;
    Vec2 startPos;  // where the emitter was at birth
    Color4F color;
    Color4F deltaColor;
    float size = 0.0f;
    float deltaSize = 0.0f;
    float rotation = 0.0f;
    float deltaRotation = 0.0f;
    float timeToLive = 0.0f;
    unsigned int atlasIndex = 0;  // unused without batch rendering

    // Gravity-mode state.
    struct {
        Vec2 dir;  // velocity, points per second
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
    } modeA;

    // Radius-mode state.
    struct {
        float angle = 0.0f;         // radians
        float angularSpeed = 0.0f;  // radians per second
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    } modeB;
};

class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    // Duration of an emitter that never stops.
    static constexpr float DURATION_INFINITY = -1.0f;
    // End size (and end radius) meaning "keep the start value".
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;
    // Capacity a plain init gives.
    static constexpr int kDefaultTotalParticles = 150;
    // Largest "maxParticles" a particle file may ask for; files come by hot update, and a bigger
    // count would only reserve memory no effect on this screen needs.
    static constexpr int kMaxTotalParticles = 100000;

    ~ParticleSystem() override;

    // ---- loading ----
    // Loads the property list found through the file utilities; the folder of the name given is
    // where its texture is looked for.
    virtual bool initWithFile(const std::string& plistFile);
    // Applies a particle property list; texture names are resolved against `dirname` (ends with
    // "/" or is empty).
    virtual bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);

    // ---- control ----
    // Starts emitting again from elapsed 0; live particles die in the next update.
    void resetSystem();
    // Births one particle at the end of the live ones; false when the system is full.
    bool addParticle();

    // ---- node overrides ----
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setOpacityModifyRGB(bool opacityModifyRGB) override { _opacityModifyRGB = opacityModifyRGB; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // ---- hooks for the drawing subclass ----
    virtual void updateQuadWithParticle(Particle* particle, const Vec2& newPosition);
    virtual void postStep();
    virtual void updateWithNoTime();

    // ---- settings, plain field access ----
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }
    virtual const Vec2& getGravity() const { return modeA.gravity; }
    virtual void setGravity(const Vec2& gravity) { modeA.gravity = gravity; }
    virtual float getSpeed() const { return modeA.speed; }
    virtual void setSpeed(float speed) { modeA.speed = speed; }
    virtual float getSpeedVar() const { return modeA.speedVar; }
    virtual void setSpeedVar(float speedVar) { modeA.speedVar = speedVar; }
    virtual float getTangentialAccel() const { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return modeA.radialAccel; }
    virtual void setRadialAccel(float t) { modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { modeA.rotationIsDir = t; }
    virtual float getStartRadius() const { return modeB.startRadius; }
    virtual void setStartRadius(float startRadius) { modeB.startRadius = startRadius; }
    virtual float getStartRadiusVar() const { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float v) { modeB.startRadiusVar = v; }
    virtual float getEndRadius() const { return modeB.endRadius; }
    virtual void setEndRadius(float endRadius) { modeB.endRadius = endRadius; }
    virtual float getEndRadiusVar() const { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float v) { modeB.endRadiusVar = v; }
    virtual float getRotatePerSecond() const { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    // Always null: particle systems here draw themselves, never through a batch.
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(ParticleBatchNode* batchNode) { _batchNode = batchNode; }
    virtual int getTotalParticles() const { return _totalParticles; }
    virtual void setTotalParticles(int totalParticles) { _totalParticles = totalParticles; }
    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    virtual bool initWithTotalParticles(int numberOfParticles);
    virtual void updateBlendFunc();

    // ---- the remaining settings (not virtual) ----
    const std::string& getPlistFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    int getParticleCount() const { return _particleCount; }
    // Particles brought up to date by the last update: the quads a draw covers.
    int getParticleIndex() const { return _particleIdx; }
    int getAllocatedParticles() const { return _allocatedParticles; }
    const Particle* getParticles() const { return _particles; }
    float getElapsed() const { return _elapsed; }
    float getEmitCounter() const { return _emitCounter; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& pos) { _posVar = pos; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float size) { _startSizeVar = size; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float size) { _endSizeVar = size; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spin) { _startSpinVar = spin; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spin) { _endSpinVar = spin; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(int flipped) { _yCoordFlipped = flipped; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }

    // The texture name of a particle file resolved against the folder the file was loaded from.
    // Names that climb out of the folder (absolute, or with a ".." part) keep only their file name,
    // so that a downloaded file cannot point the loader elsewhere; "" when no file name is left.
    static std::string resolveTextureName(const std::string& name, const std::string& dirname);

protected:
    ParticleSystem();

    // Sets up the record at the end of the live particles for its birth.
    virtual void initParticle(Particle* particle);
    // Loads the texture named by the file (or embedded in it); false only for broken embedded data.
    bool loadTexture(ValueMap& dictionary, const std::string& textureName);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } modeA;

    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } modeB;

    Particle* _particles = nullptr;  // _allocatedParticles records, live ones packed at the front
    std::string _configName;
    float _emitCounter = 0.0f;
    int _particleIdx = 0;
    ParticleBatchNode* _batchNode = nullptr;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;  // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(ParticleSystem)
};

}  // namespace reef
