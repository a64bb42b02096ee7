// Particle files as a game loads them: a property list file turned into a particle system, which
// reads its emitter settings and decodes an embedded texture when the file carries one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/ParticleSystemQuad.h"
#include "FuzzScratch.h"
#include "base/AutoreleasePool.h"
#include "renderer/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeScratchFile("input.plist", data, size);
    reef::ParticleSystemQuad::create(path);
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
    reef::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
