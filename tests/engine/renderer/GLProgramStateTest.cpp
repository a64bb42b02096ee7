/*
 * Tests GLProgramState objects handed out by the state cache: one per program, holding user
 * uniform values or callbacks that apply() sends through the program's uniform cache. SetUp makes
 * sure a context exists, invalidates the GL state cache and resets the call counters, so each
 * count starts at zero.
 */
#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "base/AutoreleasePool.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace reef {
namespace {

class GLProgramStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::ensureGLContext());
        GL::invalidateStateCache();
        test::resetGLCalls();
    }
};

TEST_F(GLProgramStateTest, OneStatePerProgramSharesItsValues)
{
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The program has one user uniform, u_color.
    EXPECT_EQ(first->getUniformCount(), 1u);

    first->setUniformVec4("u_color", Vec4(0.5f, 0.25f, 1, 1));
    // An unknown uniform name is ignored rather than added.
    first->setUniformVec4("no_such_uniform", Vec4(1, 1, 1, 1));
    // The counters are reset so that only the calls made by apply() are counted.
    test::resetGLCalls();
    second->apply(Mat4::IDENTITY);
    second->apply(Mat4::IDENTITY);
    // The colour reaches GL once: the repeated value is filtered by the program's cache.
    EXPECT_EQ(test::glCalls().uniform4f, 1);
    EXPECT_EQ(test::glCalls().useProgram, 1);
    // No attribute values are enabled, so applying issues no attribute calls at all.
    EXPECT_EQ(test::glCalls().enableVertexAttribArray + test::glCalls().disableVertexAttribArray, 0);
}

TEST_F(GLProgramStateTest, UnknownNameCreatesNothingAndEngineOnlyProgramsHaveNoValues)
{
    // An unknown program name gives null, and no state is made for it.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);
    GLProgramState* alphaTest = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColorAlphaTest");
    ASSERT_NE(alphaTest, nullptr);
    EXPECT_EQ(alphaTest->getUniformCount(), 0u);
}

TEST_F(GLProgramStateTest, CallbacksAndPlainValuesReplaceEachOther)
{
    // RF_MVPMatrix comes from the engine, which leaves u_tint as the only user uniform.
    GLProgram* program = GLProgram::createWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = RF_MVPMatrix * a_position; }\n",
        "uniform vec4 u_tint;\nvoid main() { gl_FragColor = u_tint; }\n");
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    int calls = 0;
    // A callback takes the place of a value and runs on every apply().
    state->setUniformCallback("u_tint", [&calls](GLProgram*, const Uniform* uniform) {
        ++calls;
        EXPECT_EQ(uniform->name, "u_tint");
    });
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(calls, 1);
    // A plain value replaces the callback: the next apply() does not run it and sends the colour
    // with one uniform4f.
    state->setUniformVec4("u_tint", Vec4(1, 0, 0, 1));
    test::resetGLCalls();
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(test::glCalls().uniform4f, 1);
    // The cache holds the only reference to the state, which holds one on the program.
    EXPECT_EQ(state->getReferenceCount(), 1u);
    // Clearing the cache releases the state, and with it the program, before the next test.
    GLProgramStateCache::getInstance()->removeAllGLProgramState();
}

}  // namespace
}  // namespace reef
