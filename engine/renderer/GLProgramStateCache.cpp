/*
 * Gives each GLProgram pointer a single GLProgramState, created on first request and owned by the
 * cache. Each state is released by removeAllGLProgramState, which the destructor and
 * destroyInstance also reach.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "renderer/GLProgramState.h"

namespace reef {

namespace {
GLProgramStateCache* s_sharedCache = nullptr;
constexpr float kMaxLoadFactor = 1.0f;
}  // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!s_sharedCache) {
        s_sharedCache = new (std::nothrow) GLProgramStateCache();
    }
    return s_sharedCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete s_sharedCache;
    s_sharedCache = nullptr;
}

GLProgramStateCache::GLProgramStateCache()
{
    _states.max_load_factor(kMaxLoadFactor);
}

GLProgramStateCache::~GLProgramStateCache()
{
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    auto it = _states.find(program);
    if (it != _states.end()) {
        return it->second;
    }
    auto* state = new (std::nothrow) GLProgramState();
    if (!state) {
        return nullptr;
    }
    // The state retains the program, so the program pointer used as the key stays valid while the
    // entry exists.
    state->init(program);
    // The map's reference is the creation reference: the cache holds the only one.
    _states.emplace(program, state);
    return state;
}

void GLProgramStateCache::removeAllGLProgramState()
{
    for (auto& entry : _states) {
        entry.second->release();
    }
    // Clearing after the releases means a later request for the same program builds a fresh state.
    _states.clear();
}

}  // namespace reef
