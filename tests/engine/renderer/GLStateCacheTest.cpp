#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "renderer/GL.h"
#include "renderer/GLStateCache.h"

namespace reef {
namespace {

class GLStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::ensureGLContext());
        GL::invalidateStateCache();
        GL::enableVertexAttribs(0);
        test::resetGLCalls();
    }
};

TEST_F(GLStateCacheTest, RepeatedProgramIsOneCallUntilInvalidated)
{
    const GLuint program = glCreateProgram();
    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(test::glCalls().useProgram, 1);

    GL::invalidateStateCache();
    GL::useProgram(program);
    EXPECT_EQ(test::glCalls().useProgram, 2);

    // Deleting the current program forgets it, so using a program with the same id reaches GL.
    GL::deleteProgram(program);
    GL::useProgram(0);
    EXPECT_EQ(test::glCalls().useProgram, 3);
}

TEST_F(GLStateCacheTest, DisabledBlendingTwiceIsOneDisableAndNoBlendFunc)
{
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(test::glCalls().disabledCaps, std::vector<GLenum>{GL_BLEND});
    EXPECT_EQ(test::glCalls().blendFunc, 0);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(test::glCalls().enabledCaps, std::vector<GLenum>{GL_BLEND});
    EXPECT_EQ(test::glCalls().blendFunc, 1);
}

TEST_F(GLStateCacheTest, TextureBindingIsCachedPerUnit)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    test::resetGLCalls();

    GL::bindTextureOnUnit(1, texture);
    GL::bindTextureOnUnit(0, texture);
    EXPECT_EQ(test::glCalls().bindTexture, 2);
    EXPECT_EQ(test::glCalls().activeTexture, 2);
    GL::bindTexture2D(texture);
    EXPECT_EQ(test::glCalls().bindTexture, 2);
    EXPECT_EQ(test::glCalls().activeTexture, 2);

    // Deleting clears every unit that held it: binding it again reaches GL on each.
    GL::bindTextureOnUnit(2, texture);
    GL::deleteTexture(texture);
    test::resetGLCalls();
    GL::bindTextureOnUnit(0, texture);
    GL::bindTextureOnUnit(2, texture);
    EXPECT_EQ(test::glCalls().bindTexture, 2);
    GL::bindTextureOnUnit(0, 0);
    GL::bindTextureOnUnit(2, 0);
}

TEST_F(GLStateCacheTest, InvalidationForgetsTheActiveTextureUnit)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GL::bindTextureOnUnit(1, texture);
    // Someone switches the unit behind the cache and says so.
    glActiveTexture(GL_TEXTURE0);
    GL::invalidateStateCache();
    test::resetGLCalls();

    // The next bind on unit 1 must select the unit again, or it would land on unit 0.
    GL::bindTextureOnUnit(1, texture);
    EXPECT_EQ(test::glCalls().activeTexture, 1);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE1);
    GL::bindTextureOnUnit(1, 0);
    GL::deleteTexture(texture);
}

TEST_F(GLStateCacheTest, VertexAttribsChangeOnlyTheDifferingBits)
{
    GL::enableVertexAttribs(3);
    test::resetGLCalls();
    GL::enableVertexAttribs(7);
    EXPECT_EQ(test::glCalls().enabledAttribs, std::vector<GLuint>{2});
    EXPECT_EQ(test::glCalls().disableVertexAttribArray, 0);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(test::glCalls().disableVertexAttribArray, 2);
}

TEST_F(GLStateCacheTest, VertexArrayObjectsNeverReachGLWhenUnsupported)
{
    auto* const bind = GLExtensions::bindVertexArrayOES;
    GLExtensions::bindVertexArrayOES = nullptr;
    EXPECT_FALSE(GL::supportsVertexArrayObjects());
    GL::bindVAO(5);
    GL::enableVertexAttribs(1);
    GLExtensions::bindVertexArrayOES = bind;
    EXPECT_EQ(test::glCalls().bindVertexArray, 0);

    // The id stayed 0 in the cache, so binding 0 with support back costs nothing.
    ASSERT_TRUE(GL::supportsVertexArrayObjects());
    GL::bindVAO(0);
    EXPECT_EQ(test::glCalls().bindVertexArray, 0);
}

}  // namespace
}  // namespace reef
