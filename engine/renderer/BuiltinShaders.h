// The source texts of the engine's built-in shader programs, indexed by program kind.
#pragma once

namespace reef {

struct BuiltinShader {
    const char* key;
    const char* vertexSource;
    const char* fragmentSource;
    // Lit programs get the light-count defines put in front of both stages.
    bool lit;
};

constexpr int kBuiltinShaderCount = 22;

// Kind n of the program cache is kBuiltinShaders[n].
extern const BuiltinShader kBuiltinShaders[kBuiltinShaderCount];

}  // namespace reef
