// Particles drawn headless: where the quads land on screen, their texture and colour, and that an
// emitter without live particles draws nothing.
#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "ParticleTestSupport.h"
#include "engine/textures/TexturesTestSupport.h"

namespace reef {
namespace {

class ParticleRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::particleFixturesDir().empty());
    }

    // Particles that stay where they are born for as long as the test runs, added by hand only.
    static void makeStill(ParticleSystem* emitter)
    {
        emitter->setEmissionRate(0.0f);
        emitter->setGravity(Vec2::ZERO);
        emitter->setLife(1000.0f);
    }
};

TEST_F(ParticleRenderTest, ParticlesDrawAtTheEmitterWithTheirTextureAndColour)
{
    Scene* scene = Scene::create();
    // Red 8 x 8 texture, particles 8 points wide at (48, 32).
    ParticleSystemQuad* textured = ParticleSystemQuad::create("effects/sun.plist");
    // No texture: plain squares in the start colour (1, 0.5, 0.25).
    ParticleSystemQuad* plain = ParticleSystemQuad::create("plain.plist");
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(plain, nullptr);
    plain->setPosition(16.0f, 16.0f);
    makeStill(textured);
    makeStill(plain);
    scene->addChild(textured);
    scene->addChild(plain);

    test::drawFrame(scene);
    const Color4B background = test::pixel(90, 60);
    EXPECT_TRUE(test::near(test::pixel(48, 32), background)) << "nothing drawn before a particle lives";

    ASSERT_TRUE(textured->addParticle());
    ASSERT_TRUE(plain->addParticle());
    test::drawFrame();
    const Color4B red(255, 0, 0, 255);
    EXPECT_TRUE(test::near(test::pixel(48, 32), red));
    EXPECT_TRUE(test::near(test::pixel(45, 29), red));
    EXPECT_TRUE(test::near(test::pixel(51, 35), red));
    EXPECT_TRUE(test::near(test::pixel(53, 32), background)) << "the quad is 8 points wide";
    EXPECT_TRUE(test::near(test::pixel(48, 37), background));
    const Color4B orange = test::pixel(16, 16);
    EXPECT_TRUE(test::near(orange, Color4B(255, 127, 63, orange.a)))
        << int(orange.r) << "," << int(orange.g) << "," << int(orange.b);

    // Once the particles die the emitters add no quads.
    textured->resetSystem();
    plain->resetSystem();
    test::drawFrame();
    EXPECT_EQ(textured->getParticleIndex(), 0);
    EXPECT_TRUE(test::near(test::pixel(48, 32), background));
    EXPECT_TRUE(test::near(test::pixel(16, 16), background));
}

}  // namespace
}  // namespace reef
