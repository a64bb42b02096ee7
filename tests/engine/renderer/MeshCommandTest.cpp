/*
 * Checks that two mesh commands of one material share a single texture bind while still drawing
 * separately, and that the depth and cull state they turn on is switched back off when the frame
 * ends. The test builds one triangle in raw GL buffers, enqueues two identical mesh commands
 * asking for depth test, depth write and face culling, turns all three off beforehand, and then
 * reads GL state after render.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GLTestSupport.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"

namespace reef {
namespace {

TEST(MeshCommandTest, MeshesOfOneMaterialShareSetUpAndRestoreTheRenderState)
{
    ASSERT_TRUE(test::ensureGLContext());
    test::TestRenderHost host;
    // Clears the cache before the renderer is built so nothing a previous test left in it is
    // mistaken for current GL state.
    GL::invalidateStateCache();
    Renderer renderer;
    renderer.initGLView();
    host.renderer = &renderer;

    // One triangle of three vertices, 3 floats each; each mesh draws its three indices, giving the
    // 6 vertices expected below.
    const float positions[] = {0, 0, 0, 8, 0, 0, 0, 8, 0};
    const GLushort indices[] = {0, 1, 2};
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("Shader3DPosition");
    ASSERT_NE(state, nullptr);
    const GLuint texture = test::makeSolidTexture(Color4B::WHITE);
    MeshCommand meshes[2];
    for (MeshCommand& mesh : meshes) {
        mesh.init(0, texture, state, BlendFunc::DISABLE, buffers[0], buffers[1], GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
                  Mat4::IDENTITY, 0);
        mesh.setDepthTestEnabled(true);
        mesh.setDepthWriteEnabled(true);
        mesh.setCullFaceEnabled(true);
        renderer.addCommand(&mesh);
    }
    // Sharing the set-up depends on the two ids being equal.
    ASSERT_EQ(meshes[0].getMaterialID(), meshes[1].getMaterialID());

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Unbinding through the cache means the mesh's texture must be bound afresh, and exactly once
    // for both meshes.
    GL::bindTexture2D(0);
    test::resetGLCalls();
    renderer.render();

    // Two draws but one texture bind show the second mesh reused the first one's material set-up.
    EXPECT_EQ(test::glCalls().drawElements, 2);
    EXPECT_EQ(test::glCalls().bindTexture, 1);
    EXPECT_EQ(renderer.getDrawnBatches(), 2);
    EXPECT_EQ(renderer.getDrawnVertices(), 6);
    // The states were off before render, so finding them off again shows the renderer undid what
    // the meshes enabled.
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);

    host.renderer = nullptr;
    glDeleteBuffers(2, buffers);
    GL::deleteTexture(texture);
}

}  // namespace
}  // namespace reef
