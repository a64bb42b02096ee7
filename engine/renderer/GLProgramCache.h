// The process-wide table of named shader programs; each built-in program is built on the first
// request of its key.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace reef {

class GLProgram;

class GLProgramCache : public Ref {
public:
    // Kinds of the built-in programs: the order of creation and the argument of loadBuiltInProgram.
    enum {
        kShaderType_PositionTextureColor,
        kShaderType_PositionTextureColor_noMVP,
        kShaderType_PositionTextureColorAlphaTest,
        kShaderType_PositionTextureColorAlphaTestNoMV,
        kShaderType_PositionColor,
        kShaderType_PositionColorTextureAsPointsize,
        kShaderType_PositionColor_noMVP,
        kShaderType_PositionTexture,
        kShaderType_PositionTexture_uColor,
        kShaderType_PositionTextureA8Color,
        kShaderType_Position_uColor,
        kShaderType_PositionLengthTexureColor,
        kShaderType_LabelDistanceFieldNormal,
        kShaderType_LabelDistanceFieldGlow,
        kShaderType_LabelNormal,
        kShaderType_LabelOutline,
        kShaderType_3DPosition,
        kShaderType_3DPositionTex,
        kShaderType_3DSkinPositionTex,
        kShaderType_3DPositionNormal,
        kShaderType_3DPositionNormalTex,
        kShaderType_3DSkinPositionNormalTex,
        kShaderType_MAX,
    };

    // Creates the cache on first use.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    GLProgramCache();
    ~GLProgramCache() override;

    // The program stored under the key, or null; a built-in key not asked for before is built now.
    GLProgram* getGLProgram(const std::string& key);

    // Builds every built-in program not built yet.
    void loadBuiltInPrograms();
    // Builds a built-in program of the given kind into the program; a kind out of range does nothing.
    void loadBuiltInProgram(GLProgram* program, int kind);

    // The light-count defines put in front of the lit stages.
    static std::string buildLightCountDefines(int directional, int point, int spot);

private:
    // Builds the built-in program of the kind and stores it under its key; returns the stored one.
    GLProgram* addBuiltInProgram(int kind);

    std::unordered_map<std::string, GLProgram*> _programs;
};

}  // namespace reef
