#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "base/Configuration.h"
#include "base/Log.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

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
    // The built-in programs are built on their first request, not here: compiling all 22 on the
    // software rasteriser takes about a tenth of a second, most of it for programs a 2D game never
    // asks for, and it would hold back the first frame.
    if (!s_sharedCache) {
        s_sharedCache = new (std::nothrow) GLProgramCache();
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

GLProgram* GLProgramCache::getGLProgram(const std::string& key)
{
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        return it->second;
    }
    for (int kind = 0; kind < kShaderType_MAX; ++kind) {
        if (key == kBuiltinShaders[kind].key) {
            return addBuiltInProgram(kind);
        }
    }
    return nullptr;
}

void GLProgramCache::loadBuiltInPrograms()
{
    for (int kind = 0; kind < kShaderType_MAX; ++kind) {
        if (_programs.find(kBuiltinShaders[kind].key) == _programs.end()) {
            addBuiltInProgram(kind);
        }
    }
}

GLProgram* GLProgramCache::addBuiltInProgram(int kind)
{
    auto* program = new (std::nothrow) GLProgram();
    if (!program) {
        return nullptr;
    }
    // A program may be asked for in the middle of a draw (a label comparing its own program with
    // another key): building binds the new program to set its samplers, so the one bound before
    // is bound again.
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    loadBuiltInProgram(program, kind);
    GL::useProgram(static_cast<GLuint>(bound));
    // The cache keeps the reference the program was created with; an entry already there stays.
    const auto inserted = _programs.emplace(kBuiltinShaders[kind].key, program);
    if (!inserted.second) {
        program->release();
    }
    return inserted.first->second;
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
