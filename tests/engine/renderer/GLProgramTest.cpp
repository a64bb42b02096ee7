/*
 * Tests GLProgram: linking, the attribute and user-uniform tables, the built-in flags, the
 * per-location cache that filters repeated uniform values, failed compiles and links, and the
 * built-in programs of GLProgramCache. Each test starts with a current context, an invalidated
 * state cache and zeroed call counters, so the counted glUniform and glUseProgram calls belong to
 * that test alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLTestSupport.h"
#include "base/AutoreleasePool.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace reef {
namespace {

// RF_MVPMatrix is used without being declared here; linking sets FLAG_MVP_MATRIX for it.
const char* const kColorVertex =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "varying vec4 v_color;\n"
    "void main() { gl_Position = RF_MVPMatrix * a_position; v_color = a_color; }\n";
// u_tint and the three-element array u_palette are the only user uniforms.
const char* const kTintFragment =
    "uniform vec4 u_tint;\n"
    "uniform vec4 u_palette[3];\n"
    "varying vec4 v_color;\n"
    "void main() { gl_FragColor = v_color * u_tint + u_palette[2]; }\n";

class GLProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::ensureGLContext());
        GL::invalidateStateCache();
        test::resetGLCalls();
    }
};

TEST_F(GLProgramTest, LinkedProgramRecordsAttributesUserUniformsAndBuiltInFlags)
{
    GLProgram* program = GLProgram::createWithByteArrays(kColorVertex, kTintFragment);
    ASSERT_NE(program, nullptr);
    program->retain();

    // Only the MVP flag is set, because only RF_MVPMatrix is used.
    EXPECT_EQ(program->getFlags(), GLProgram::FLAG_MVP_MATRIX);
    ASSERT_NE(program->getVertexAttrib("a_position"), nullptr);
    // a_position gets index 0 and a_color gets index 1.
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(program->getVertexAttrib("a_color")->index, 1u);
    ASSERT_NE(program->getUniform("u_tint"), nullptr);
    EXPECT_EQ(program->getUniform("u_tint")->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    // Arrays are stored under their bare name; engine uniforms never enter the user table.
    ASSERT_NE(program->getUniform("u_palette"), nullptr);
    EXPECT_EQ(program->getUniform("u_palette")->size, 3);
    EXPECT_EQ(program->getUniform("RF_MVPMatrix"), nullptr);
    EXPECT_EQ(program->getUniforms().size(), 2u);
    program->release();
}

TEST_F(GLProgramTest, UniformCacheSendsOnlyChangedValues)
{
    GLProgram* program = GLProgram::createWithByteArrays(kColorVertex, kTintFragment);
    ASSERT_NE(program, nullptr);
    program->retain();
    // The program is bound so that the uniform calls below go to it.
    program->use();
    const GLint tint = program->getUniform("u_tint")->location;
    test::resetGLCalls();

    program->setUniformLocationWith4f(tint, 1, 0.5f, 0.25f, 1);
    program->setUniformLocationWith4f(tint, 1, 0.5f, 0.25f, 1);
    // The repeated identical value is filtered and sends nothing.
    EXPECT_EQ(test::glCalls().uniform4f, 1);
    program->setUniformLocationWith4f(tint, 1, 0.5f, 0.25f, 0);
    EXPECT_EQ(test::glCalls().uniform4f, 2);
    // Location -1 is skipped without a GL call.
    program->setUniformLocationWith4f(-1, 1, 1, 1, 1);
    EXPECT_EQ(test::glCalls().uniform4f, 2);

    // A location whose block holds 4 bytes: 16 bytes count as changed and regrow the block; the
    // same 16 bytes then match.
    const float floats[4] = {0, 0, 0, 0};
    EXPECT_TRUE(program->storeUniformValue(1000, floats, 4));
    EXPECT_TRUE(program->storeUniformValue(1000, floats, 16));
    EXPECT_FALSE(program->storeUniformValue(1000, floats, 16));
    // A 4-byte write that matches the start of the regrown block also counts as unchanged.
    EXPECT_FALSE(program->storeUniformValue(1000, floats, 4));
    program->release();
}

TEST_F(GLProgramTest, FailedCompileGivesNullAndFragmentOnlyProgramLinks)
{
    // A vertex shader that does not compile gives null.
    EXPECT_EQ(GLProgram::createWithByteArrays("void main() { not glsl }", kTintFragment), nullptr);

    // GLES needs both stages to link: the program is still made, reports nothing active and draws
    // nothing (the link failure is logged).
    GLProgram* fragmentOnly = GLProgram::createWithByteArrays(nullptr, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(fragmentOnly, nullptr);
    EXPECT_TRUE(fragmentOnly->getVertexAttribs().empty());
    EXPECT_TRUE(fragmentOnly->getUniforms().empty());
    EXPECT_EQ(fragmentOnly->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // The description still starts with "<GLProgram = " for a program that failed to link.
    EXPECT_EQ(fragmentOnly->getDescription().find("<GLProgram = "), 0u);
}

TEST_F(GLProgramTest, TimeUniformsComeAsAGroup)
{
    GLProgram* program = GLProgram::createWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = a_position * RF_SinTime.w; }\n",
        "void main() { gl_FragColor = vec4(1.0); }\n");
    ASSERT_NE(program, nullptr);
    // RF_SinTime alone sets FLAG_TIME, and RF_Time itself has no location because it is not
    // declared.
    EXPECT_EQ(program->getFlags(), GLProgram::FLAG_TIME);
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), -1);
    program->use();
    test::resetGLCalls();
    // Without a frame owner, t = 0: only the one declared uniform reaches GL.
    program->setUniformsForBuiltinsWithMatrix(Mat4::IDENTITY);
    EXPECT_EQ(test::glCalls().uniform4f, 1);
}

TEST_F(GLProgramTest, EveryBuiltInProgramCompilesAndLinks)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    const char* keys[] = {
        "ShaderPositionTextureColor", "ShaderPositionTextureColor_noMVP",
        "ShaderPositionTextureColorAlphaTest", "ShaderPositionTextureColorAlphaTest_NoMV",
        "ShaderPositionColor", "ShaderPositionColorTexAsPointsize", "ShaderPositionColor_noMVP",
        "ShaderPositionTexture", "ShaderPositionTexture_uColor", "ShaderPositionTextureA8Color",
        "ShaderPosition_uColor", "ShaderPositionLengthTextureColor", "ShaderLabelDFNormal",
        "ShaderLabelDFGlow", "ShaderLabelNormal", "ShaderLabelOutline", "Shader3DPosition",
        "Shader3DPositionTexture", "Shader3DSkinPositionTexture", "Shader3DPositionNormal",
        "Shader3DPositionNormalTexture", "Shader3DSkinPositionNormalTexture",
    };
    for (const char* key : keys) {
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        GLint linked = GL_FALSE;
        // GL's own link status is queried rather than relying on the wrapper.
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << "built-in program " << key << " failed to link";
        // Every built-in program uses either the MVP matrix or the projection matrix.
        EXPECT_NE(program->getFlags() & (GLProgram::FLAG_MVP_MATRIX | GLProgram::FLAG_P_MATRIX), 0u) << key;
    }
    EXPECT_EQ(cache->getGLProgram("NoSuchProgram"), nullptr);
    // A program is built once, on its first request: later requests, and loading the built-ins
    // again, give the same one.
    std::vector<GLProgram*> built;
    for (const char* key : keys) {
        built.push_back(cache->getGLProgram(key));
    }
    // Loading the built-ins again must neither rebuild nor replace programs that already exist.
    cache->loadBuiltInPrograms();
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_EQ(cache->getGLProgram(keys[i]), built[i]) << keys[i];
    }

    // The alpha-test threshold is an engine uniform, so it stays out of the user table.
    EXPECT_TRUE(cache->getGLProgram("ShaderPositionTextureColorAlphaTest")->getUniforms().empty());
    // "aVertex" shares location 0 with the position.
    EXPECT_EQ(glGetAttribLocation(cache->getGLProgram("ShaderPosition_uColor")->getProgram(), "a_position"), 0);
    ASSERT_NE(cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette"), nullptr);
    // An array uniform is reported with its element count.
    EXPECT_EQ(cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette")->size, 180);
}

TEST_F(GLProgramTest, BuildingAProgramOnItsFirstRequestKeepsTheBoundProgramBound)
{
    GLProgram* drawing = GLProgram::createWithByteArrays(kColorVertex, kTintFragment);
    ASSERT_NE(drawing, nullptr);
    drawing->retain();
    drawing->use();
    // A cache of its own, so that the key is asked for the first time.
    auto* cache = new GLProgramCache();
    ASSERT_NE(cache->getGLProgram("ShaderLabelOutline"), nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    // Building a program on request must leave the previously bound program current.
    EXPECT_EQ(static_cast<GLuint>(bound), drawing->getProgram());
    // The state cache agrees: using the drawing program again issues no call.
    test::resetGLCalls();
    drawing->use();
    // No call means the state cache still records the drawing program as bound.
    EXPECT_EQ(test::glCalls().useProgram, 0);
    cache->release();
    drawing->release();
}

TEST(GLProgramCacheTest, LightDefinesDeclareEachMaximum)
{
    // Each maximum is written as its own #define, with a newline before and after it.
    EXPECT_EQ(GLProgramCache::buildLightCountDefines(1, 1, 1),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n"
              "#define MAX_SPOT_LIGHT_NUM 1 \n");
}

}  // namespace
}  // namespace reef
