/*
 * Checks that the headless GL context has the requested depth, stencil and alpha sizes, that
 * extension names match only as whole words, and that the GPU probe records driver data without
 * leaving a GL error behind.
 */
#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "base/Configuration.h"
#include "renderer/GL.h"

namespace reef {
namespace {

TEST(GLContextTest, HeadlessContextHasTheRequestedBuffers)
{
    ASSERT_TRUE(test::ensureGLContext());
    GLint depth = 0;
    GLint stencil = 0;
    GLint alpha = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
    // Alpha must be exactly 8 bits, while depth and stencil may be larger than asked for.
    EXPECT_EQ(alpha, 8);
}

TEST(GLContextTest, ExtensionsAreMatchedAsWholeNames)
{
    const char* list = "GL_OES_mapbuffer GL_OES_vertex_array_object2 GL_EXT_discard_framebuffer";
    EXPECT_TRUE(GLExtensions::listed(list, "GL_OES_mapbuffer"));
    EXPECT_TRUE(GLExtensions::listed(list, "GL_EXT_discard_framebuffer"));
    // A name that is only a prefix of a listed one does not count.
    EXPECT_FALSE(GLExtensions::listed(list, "GL_OES_vertex_array_object"));
    // A null list matches nothing.
    EXPECT_FALSE(GLExtensions::listed(nullptr, "GL_OES_mapbuffer"));
}

TEST(GLContextTest, GPUProbeRecordsTheDriverAndLeavesNoGLError)
{
    ASSERT_TRUE(test::ensureGLContext());
    Configuration* config = Configuration::getInstance();
    // An error left pending (an unsupported query raises one on some drivers) must not outlive the
    // probe and be blamed on a later, unrelated call.
    glEnable(0xFFFF);
    config->gatherGPUInfo();
    // The error raised just before the probe must be gone, so the probe has to drain GL errors it
    // did not cause.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(config->getValue("gl.vendor").asString().empty());
    EXPECT_GT(config->getMaxTextureSize(), 0);
    EXPECT_TRUE(config->supportsVertexArrayObject());
    EXPECT_NE(config->getInfo().find("gl.supports_vertex_array_object"), std::string::npos);
}

}  // namespace
}  // namespace reef
