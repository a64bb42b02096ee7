// The clipping node: children drawn only inside (or, inverted, outside) the stencil's shape, nesting as
// the intersection, the stencil state found before restored, the mended cases (no stencil, alpha
// threshold per node at draw time) and the statistics of the clearing quad.
#include <gtest/gtest.h>

#include <vector>

#include "2d/ClippingNode.h"
#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "SceneTestSupport.h"
#include "director/Director.h"
#include "math/Vec4.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace reef {
namespace {

const Color4B kGreen(0, 255, 0, 255);

DrawNode* rectangle(float x0, float y0, float x1, float y1)
{
    DrawNode* node = DrawNode::create();
    const Vec2 corners[] = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
    node->drawPolygon(corners, 4, Color4F(1, 1, 1, 1), Color4F(0, 0, 0, 0), 0.0f);
    return node;
}

LayerColor* greenLayer()
{
    return LayerColor::createWithColor(kGreen);
}

struct StencilState {
    GLboolean enabled;
    GLint func, ref, valueMask, writeMask, fail, depthFail, depthPass;
    bool operator==(const StencilState& o) const
    {
        return enabled == o.enabled && func == o.func && ref == o.ref && valueMask == o.valueMask &&
               writeMask == o.writeMask && fail == o.fail && depthFail == o.depthFail && depthPass == o.depthPass;
    }
};

StencilState readStencilState()
{
    StencilState s{};
    s.enabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_FUNC, &s.func);
    glGetIntegerv(GL_STENCIL_REF, &s.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
    return s;
}

class ClippingNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = test::sceneDirector();
        if (director == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
};

TEST_F(ClippingNodeTest, PlainAndInvertedClipToTheStencil)
{
    for (bool inverted : {false, true}) {
        Scene* frame = Scene::create();
        ClippingNode* clipper = ClippingNode::create();
        clipper->setStencil(rectangle(20, 10, 50, 40));
        clipper->setInverted(inverted);
        clipper->addChild(greenLayer());
        frame->addChild(clipper);
        test::drawFrame(frame);

        const Color4B inside = inverted ? test::kClear : kGreen;
        const Color4B outside = inverted ? kGreen : test::kClear;
        EXPECT_EQ(test::pixel(21, 11), inside) << inverted;
        EXPECT_EQ(test::pixel(49, 39), inside) << inverted;
        EXPECT_EQ(test::pixel(19, 20), outside) << inverted;
        EXPECT_EQ(test::pixel(30, 41), outside) << inverted;
        EXPECT_EQ(test::pixel(90, 60), outside) << inverted;
    }
}

TEST_F(ClippingNodeTest, NestedNodesDrawTheIntersectionAndRestoreTheStencilState)
{
    ClippingNode* outer = ClippingNode::create();
    outer->setStencil(rectangle(10, 10, 50, 50));
    ClippingNode* inner = ClippingNode::create();
    inner->setStencil(rectangle(30, 0, 90, 30));
    inner->addChild(greenLayer());
    outer->addChild(inner);
    scene->addChild(outer);
    // Drawn after the clipping nodes: must not be clipped by anything they left behind.
    LayerColor* after = LayerColor::createWithColor(Color4B(255, 0, 0, 255));
    after->setContentSize(Size(6, 6));
    after->setPosition(Vec2(85, 55));
    scene->addChild(after);

    const StencilState before = readStencilState();
    test::drawFrame(scene);

    EXPECT_EQ(test::pixel(40, 20), kGreen);   // in both
    EXPECT_EQ(test::pixel(20, 20), test::kClear);   // outer only
    EXPECT_EQ(test::pixel(60, 20), test::kClear);   // inner only
    EXPECT_EQ(test::pixel(40, 40), test::kClear);   // outer only
    EXPECT_EQ(test::pixel(87, 57), Color4B(255, 0, 0, 255));
    EXPECT_TRUE(readStencilState() == before);

    // The next frame starts from the same state and draws the same picture.
    test::drawFrame();
    EXPECT_EQ(test::pixel(40, 20), kGreen);
    EXPECT_EQ(test::pixel(20, 20), test::kClear);
}

TEST_F(ClippingNodeTest, NothingToClipAndNoStencil)
{
    // Without children not even the stencil is drawn, and no clearing quad is counted.
    ClippingNode* empty = ClippingNode::create();
    empty->setStencil(rectangle(0, 0, 96, 64));
    scene->addChild(empty);
    test::drawFrame(scene);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);

    // With a child: the clearing quad (1 batch, 4 vertices), the stencil and the child.
    empty->addChild(greenLayer());
    test::drawFrame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 3);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 4 + 6 + 4);

    // Children but no stencil: drawn unclipped instead of failing.
    Scene* other = Scene::create();
    ClippingNode* bare = ClippingNode::create();
    bare->addChild(greenLayer());
    other->addChild(bare);
    test::drawFrame(other);
    EXPECT_EQ(test::pixel(5, 5), kGreen);
    EXPECT_EQ(test::pixel(90, 60), kGreen);
    test::drawFrame();
    EXPECT_EQ(test::pixel(50, 30), kGreen);
}

// A quad of one texture over its content size, drawn with whatever program the node holds (the
// clipping node gives its stencil the alpha-test program, which expects eye-space vertices).
class TexturedQuad : public Node {
public:
    static TexturedQuad* create(GLuint texture, const Size& size)
    {
        auto* node = new TexturedQuad(texture);
        node->init();
        node->setContentSize(size);
        node->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        const float w = _contentSize.width;
        const float h = _contentSize.height;
        const Vec2 corners[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(0, h), Vec2(w, h)};
        for (int i = 0; i < 4; ++i) {
            Vec4 eye;
            transform.transformVector(Vec4(corners[i].x, corners[i].y, 0, 1), &eye);
            _positions[i * 3] = eye.x;
            _positions[i * 3 + 1] = eye.y;
            _positions[i * 3 + 2] = eye.z;
        }
        _command.init(_globalZOrder, transform, flags);
        _command.func = [this, transform]() {
            GLProgram* program = getGLProgram();
            program->use();
            program->setUniformsForBuiltinsWithMatrix(transform);
            GL::bindTexture2D(_texture);
            GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            static const GLubyte kWhite[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                               255, 255, 255, 255, 255, 255, 255, 255};
            static const GLfloat kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _positions);
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, kWhite);
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, kTexCoords);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        };
        renderer->addCommand(&_command);
    }

private:
    explicit TexturedQuad(GLuint texture) : _texture(texture) {}
    GLuint _texture;
    GLfloat _positions[12] = {};
    CustomCommand _command;
};

GLuint halfAlphaTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GL::bindTexture2D(texture);
    const GLubyte texel[4] = {255, 255, 255, 128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

TEST_F(ClippingNodeTest, EachNodesAlphaThresholdHoldsWhenItsCommandsDraw)
{
    // Two clipping nodes in one frame share the alpha-test program; each threshold must be the one in
    // force while its own stencil draws. The stencil texels have alpha 128/255, about 0.5.
    const GLuint texture = halfAlphaTexture();
    struct Half {
        float threshold;
        float x;
    } halves[] = {{0.25f, 0.0f}, {0.75f, 48.0f}};
    for (const Half& half : halves) {
        ClippingNode* clipper = ClippingNode::create();
        TexturedQuad* stencil = TexturedQuad::create(texture, Size(48, 64));
        stencil->setPosition(Vec2(half.x, 0));
        clipper->setStencil(stencil);
        clipper->setAlphaThreshold(half.threshold);
        clipper->addChild(greenLayer());
        scene->addChild(clipper);
    }
    test::drawFrame(scene);

    // Below the texel alpha the stencil marks its pixels; above it every texel is discarded.
    EXPECT_EQ(test::pixel(20, 30), kGreen);
    EXPECT_EQ(test::pixel(70, 30), test::kClear);
    GL::deleteTexture(texture);
}

}  // namespace
}  // namespace reef
