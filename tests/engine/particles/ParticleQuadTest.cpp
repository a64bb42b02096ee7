// How particles become quads: vertex colours, rotated corners, texture coordinates, and changes of
// capacity.
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleTestSupport.h"
#include "engine/textures/TexturesTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {
namespace {

// Corner positions go through rotation arithmetic and are compared within this tolerance; texture
// coordinates are compared exactly.
constexpr float kVertexTolerance = 1e-4f;

class ParticleQuadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::particleFixturesDir().empty());
        // Every test starts from a fresh emitter built from the gravity dictionary.
        emitter = test::TestEmitter::create(test::gravityDictionary());
        ASSERT_NE(emitter, nullptr);
    }

    static void expectCorner(const V3F_C4B_T2F& vertex, float x, float y, const char* corner)
    {
        EXPECT_NEAR(vertex.vertices.x, x, kVertexTolerance) << corner;
        EXPECT_NEAR(vertex.vertices.y, y, kVertexTolerance) << corner;
    }
    static void expectTexCoords(const V3F_C4B_T2F& vertex, float u, float v, const char* corner)
    {
        EXPECT_FLOAT_EQ(vertex.texCoords.u, u) << corner;
        EXPECT_FLOAT_EQ(vertex.texCoords.v, v) << corner;
    }

    test::TestEmitter* emitter = nullptr;
};

TEST_F(ParticleQuadTest, VertexColourTruncatesAndMayCarryAlpha)
{
    struct Case {
        bool opacityModifyRGB;
        Color4B expected;
    };
    // Channels are scaled by 255 and truncated: 0.5 gives 127.5, hence 127. With
    // opacity-modify-RGB the colour is first multiplied by alpha, so green 0.5 * 0.5 * 255 = 63.75
    // gives 63 and red 1 * 0.5 gives 127, while alpha stays 127.
    const Case cases[] = {{false, Color4B(255, 127, 0, 127)}, {true, Color4B(127, 63, 0, 127)}};
    for (const Case& c : cases) {
        // Value-initialised, so rotation and every other field not set below start at zero.
        Particle p{};
        p.color = Color4F(1.0f, 0.5f, 0.0f, 0.5f);
        p.size = 2.0f;
        emitter->setOpacityModifyRGB(c.opacityModifyRGB);
        emitter->updateQuadWithParticle(&p, Vec2(5.0f, 5.0f));
        const V3F_C4B_T2F_Quad& quad = emitter->getQuads()[0];
        for (const V3F_C4B_T2F* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
            EXPECT_EQ(vertex->colors, c.expected) << "opacity-modify-RGB " << c.opacityModifyRGB;
        }
    }
}

TEST_F(ParticleQuadTest, RotationTurnsTheCornersClockwise)
{
    Particle p{};
    p.size = 2.0f;
    // A size of 2 gives a half-width of 1 about the centre (5, 5), so the corners sit at 4 and 6.
    emitter->updateQuadWithParticle(&p, Vec2(5.0f, 5.0f));
    const V3F_C4B_T2F_Quad upright = emitter->getQuads()[0];
    expectCorner(upright.bl, 4.0f, 4.0f, "bl");
    expectCorner(upright.br, 6.0f, 4.0f, "br");
    expectCorner(upright.tl, 4.0f, 6.0f, "tl");
    expectCorner(upright.tr, 6.0f, 6.0f, "tr");

    // 90 degrees of rotation turn each corner by -90 degrees about the centre: (x, y) -> (y, -x).
    p.rotation = 90.0f;
    emitter->updateQuadWithParticle(&p, Vec2(5.0f, 5.0f));
    const V3F_C4B_T2F_Quad& turned = emitter->getQuads()[0];
    // Worked case: bl at (4, 4) has dx = -1 and dy = -1, so it moves to (4, 6), the old top-left
    // position, which is a clockwise turn.
    auto expectTurned = [&](const V3F_C4B_T2F& before, const V3F_C4B_T2F& after, const char* corner) {
        const float dx = before.vertices.x - 5.0f;
        const float dy = before.vertices.y - 5.0f;
        expectCorner(after, 5.0f + dy, 5.0f - dx, corner);
    };
    expectTurned(upright.bl, turned.bl, "bl");
    expectTurned(upright.br, turned.br, "br");
    expectTurned(upright.tl, turned.tl, "tl");
    expectTurned(upright.tr, turned.tr, "tr");
}

TEST_F(ParticleQuadTest, TextureCoordinatesCoverTheTextureOrItsRect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(test::particleFixturesDir() + "effects/fire.png");
    ASSERT_NE(texture, nullptr);  // 8 x 8 pixels
    emitter->setTexture(texture);
    // After setTexture every quad spans the whole texture, with v = 1 at the bottom because the
    // rows are stored downwards.
    for (int i = 0; i < emitter->getTotalParticles(); ++i) {
        const V3F_C4B_T2F_Quad& quad = emitter->getQuads()[i];
        expectTexCoords(quad.bl, 0.0f, 1.0f, "bl");
        expectTexCoords(quad.br, 1.0f, 1.0f, "br");
        expectTexCoords(quad.tl, 0.0f, 0.0f, "tl");
        expectTexCoords(quad.tr, 1.0f, 0.0f, "tr");
    }

    // The quarter at the rect origin: the top-left of the image, whose rows the texture stores downwards.
    emitter->setTextureWithRect(texture, Rect(0.0f, 0.0f, 4.0f, 4.0f));
    // A 4 x 4 rect of the 8 x 8 image covers half of it in u and in v; quad 9 stands for any slot.
    const V3F_C4B_T2F_Quad& quad = emitter->getQuads()[9];
    expectTexCoords(quad.bl, 0.0f, 0.5f, "bl");
    expectTexCoords(quad.br, 0.5f, 0.5f, "br");
    expectTexCoords(quad.tl, 0.0f, 0.0f, "tl");
    expectTexCoords(quad.tr, 0.5f, 0.0f, "tr");
}

TEST_F(ParticleQuadTest, CapacityShrinksInPlaceAndGrowsWithNewCoordinates)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(test::particleFixturesDir() + "effects/fire.png");
    ASSERT_NE(texture, nullptr);
    emitter->setTexture(texture);
    for (int i = 0; i < 10; ++i) {
        // Ten particles fill the emitter's initial capacity.
        ASSERT_TRUE(emitter->addParticle());
    }

    // Shrinking keeps the ten-slot buffer, recomputes the rate as total over life and resets the
    // system, so it is active with zero elapsed time.
    emitter->setTotalParticles(5);
    EXPECT_EQ(emitter->getTotalParticles(), 5);
    EXPECT_EQ(emitter->getAllocatedParticles(), 10);
    EXPECT_FLOAT_EQ(emitter->getEmissionRate(), 2.5f);  // 5 over a life of 2 s
    EXPECT_TRUE(emitter->isActive());
    EXPECT_FLOAT_EQ(emitter->getElapsed(), 0.0f);
    // More particles alive than the capacity in use: no room for another.
    EXPECT_EQ(emitter->getParticleCount(), 10);
    EXPECT_FALSE(emitter->addParticle());
    EXPECT_EQ(emitter->getParticleCount(), 10);
    emitter->update(0.0f);  // the reset kills them
    EXPECT_EQ(emitter->getParticleCount(), 0);

    // Growing reallocates to twenty slots, and the new quads take coordinates from the current
    // texture, as the loop below checks.
    emitter->setTotalParticles(20);
    EXPECT_EQ(emitter->getTotalParticles(), 20);
    EXPECT_EQ(emitter->getAllocatedParticles(), 20);
    EXPECT_FLOAT_EQ(emitter->getEmissionRate(), 10.0f);
    for (int i = 0; i < 20; ++i) {
        const V3F_C4B_T2F_Quad& quad = emitter->getQuads()[i];
        expectTexCoords(quad.bl, 0.0f, 1.0f, "bl");
        expectTexCoords(quad.tr, 1.0f, 0.0f, "tr");
    }
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(emitter->addParticle());
    }
    // Twenty particles fit, and a twenty-first is refused.
    EXPECT_FALSE(emitter->addParticle());
}

}  // namespace
}  // namespace reef
