// The particle emitter that draws: every live particle becomes one textured, coloured, rotated
// square, and the live quads go to the renderer as one quad command per frame.
#pragma once

#include <string>

#include "2d/ParticleSystem.h"
#include "renderer/QuadCommand.h"

namespace reef {

class ParticleSystemQuad : public ParticleSystem {
public:
    // Loads the particle property list; null when it cannot be loaded.
    static ParticleSystemQuad* create(const std::string& plistFile);

    ~ParticleSystemQuad() override;

    // Uses part of a texture (rect in points) for every particle.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // Recomputes the texture coordinates of every slot for the whole texture.
    void updateTexCoords();

    // The quads of all slots; the first getParticleIndex() are the live ones of the last update.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }

    bool initWithTotalParticles(int numberOfParticles) override;
    void setTexture(Texture2D* texture) override;
    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    void setTotalParticles(int totalParticles) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

protected:
    ParticleSystemQuad();

    // (Re)allocates one zeroed quad per particle slot.
    bool allocMemory();
    void initTexCoordsWithRect(const Rect& rect);

    V3F_C4B_T2F_Quad* _quads = nullptr;
    QuadCommand _quadCommand;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(ParticleSystemQuad)
};

}  // namespace reef
