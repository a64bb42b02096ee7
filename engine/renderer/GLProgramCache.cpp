#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "base/Configuration.h"
#include "base/Log.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"

namespace reef {

namespace {

GLProgramCache* s_sharedCache = nullptr;

constexpr float kMaxLoadFactor = 1.0f;
// Size of the buffer the light-count defines are formatted into.
constexpr size_t kLightDefinesBufferSize = 255;
// Program 10 also answers to this older name of its position attribute.
constexpr const char* kLegacyPositionAttribute = "aVertex";

}  // namespace

static_assert(GLProgramCache::kShaderType_MAX == kBuiltinShaderCount, "one source pair per built-in kind");

GLProgramCache* GLProgramCache::getInstance()
{
    if (!s_sharedCache) {
        s_sharedCache = new (std::nothrow) GLProgramCache();
        if (s_sharedCache) {
            s_sharedCache->loadBuiltInPrograms();
        }
    }
    return s_sharedCache;
}

void GLProgramCache::destroyInstance()
{
    REEF_SAFE_RELEASE_NULL(s_sharedCache);
}

GLProgramCache::GLProgramCache()
{
    _programs.max_load_factor(kMaxLoadFactor);
}

GLProgramCache::~GLProgramCache()
{
    for (auto& entry : _programs) {
        entry.second->release();
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::loadBuiltInPrograms()
{
    for (int kind = 0; kind < kShaderType_MAX; ++kind) {
        auto* program = new (std::nothrow) GLProgram();
        if (!program) {
            continue;
        }
        loadBuiltInProgram(program, kind);
        // The cache keeps the reference the program was created with.
        if (!_programs.emplace(kBuiltinShaders[kind].key, program).second) {
            program->release();
        }
    }
}

void GLProgramCache::loadBuiltInProgram(GLProgram* program, int kind)
{
    if (kind < 0 || kind >= kShaderType_MAX) {
        return;
    }
    const BuiltinShader& shader = kBuiltinShaders[kind];
    bool compiled = true;
    if (shader.lit) {
        const Configuration* config = Configuration::getInstance();
        const std::string defines =
            buildLightCountDefines(config->getMaxSupportDirLightInShader(), config->getMaxSupportPointLightInShader(),
                                   config->getMaxSupportSpotLightInShader());
        compiled = program->initWithByteArrays((defines + shader.vertexSource).c_str(),
                                               (defines + shader.fragmentSource).c_str());
    } else {
        compiled = program->initWithByteArrays(shader.vertexSource, shader.fragmentSource);
    }
    // A stage that failed to compile is left out; the program is still linked and stored so that
    // lookups by key keep working, and the log says which one is broken.
    if (!compiled) {
        log("GLProgramCache: built-in program \"%s\" did not compile", shader.key);
    }
    if (kind == kShaderType_Position_uColor) {
        program->bindAttribLocation(kLegacyPositionAttribute, GLProgram::VERTEX_ATTRIB_POSITION);
    }
    program->link();
    program->updateUniforms();
}

std::string GLProgramCache::buildLightCountDefines(int directional, int point, int spot)
{
    char text[kLightDefinesBufferSize];
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  directional, point, spot);
    return text;
}

}  // namespace reef
