// The process-wide table that gives every shader program exactly one program state.
#pragma once

#include <unordered_map>

namespace reef {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    // Releases every state and deletes the cache.
    static void destroyInstance();

    ~GLProgramStateCache();

    // The stored state of the program, created (and held only by the cache) on first request.
    GLProgramState* getGLProgramState(GLProgram* program);
    void removeAllGLProgramState();

private:
    GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> _states;
};

}  // namespace reef
