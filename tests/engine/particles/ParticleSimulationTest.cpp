// The simulation over fixed time steps: emission, duration, auto-remove, gravity and radius motion,
// interpolation of colour, size and spin over a particle's life, and the seeded random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "2d/Node.h"
#include "ParticleTestSupport.h"
#include "engine/textures/TexturesTestSupport.h"

namespace reef {
namespace {

// Absolute tolerance for the float checks on positions, colours, sizes and the emit counter; the
// radius test widens it to 0.2 where it cuts a step short on purpose.
constexpr float kTolerance = 1e-3f;

// Fixture for tests that drive emitters by calling update with chosen steps, so every time value
// below is exact and repeatable.
class ParticleSimulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body, so no test below runs without the textures
        // director.
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
    }

    // An emitter that emits nothing by itself: the test adds the particles.
    static test::TestEmitter* silentEmitter(ValueMap dictionary)
    {
        // A null emitter is passed back unchanged so the caller's ASSERT_NE reports it. A rate of
        // 0 keeps update from adding births, so addParticle is the only source of particles.
        test::TestEmitter* emitter = test::TestEmitter::create(std::move(dictionary));
        if (emitter != nullptr) {
            emitter->setEmissionRate(0.0f);
        }
        return emitter;
    }

    // Centre of the quad the particle at slot `index` was drawn with in the last update.
    static Vec2 quadCentre(const ParticleSystemQuad* emitter, int index)
    {
        const V3F_C4B_T2F_Quad& quad = emitter->getQuads()[index];
        // The bottom-left and top-right corners are opposite, so their average is the quad's
        // centre even when the quad is rotated. The result only means something for slots below
        // the particle count, and only after an update has rebuilt the quads.
        return Vec2((quad.bl.vertices.x + quad.tr.vertices.x) / 2.0f, (quad.bl.vertices.y + quad.tr.vertices.y) / 2.0f);
    }
};

TEST_F(ParticleSimulationTest, EmitsAtTheRateOfCapacityOverLife)
{
    ValueMap dictionary = test::gravityDictionary();
    dictionary["maxParticles"] = Value(50);
    test::TestEmitter* emitter = test::TestEmitter::create(dictionary);
    ASSERT_NE(emitter, nullptr);
    // With no rate given, the emitter derives one as capacity over lifespan: 50 particles over the
    // 2 s life from gravityDictionary gives 25 a second.
    ASSERT_FLOAT_EQ(emitter->getEmissionRate(), 25.0f);

    // 25 per second at 0.1 s a frame: 2 or 3 births a frame, the counter carrying the remainder.
    int previous = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        emitter->update(0.1f);
        // 25 × 0.1 = 2.5 births a frame, so the per-frame count moves between 2 and 3 as the
        // fraction carries over.
        const int born = emitter->getParticleCount() - previous;
        EXPECT_GE(born, 2) << "frame " << frame;
        EXPECT_LE(born, 3) << "frame " << frame;
        // No particle has died yet, since they live 2 s and at most 1 s has passed, so the next
        // free slot equals the count.
        EXPECT_EQ(emitter->getParticleIndex(), emitter->getParticleCount());
        previous = emitter->getParticleCount();
    }
    // Ten frames make 25 births in theory; float sums in the counter can leave the last one a hair
    // short, so 24 is allowed.
    EXPECT_GE(emitter->getParticleCount(), 24);
    EXPECT_LE(emitter->getParticleCount(), 25);

    // Births and deaths balance once the first particles die; the capacity is never passed.
    for (int frame = 0; frame < 30; ++frame) {
        emitter->update(0.1f);
        EXPECT_LE(emitter->getParticleCount(), 50);
    }
    // By 4 s the first second's particles have died, and 25 a second over a 2 s life keeps the
    // system near its cap of 50.
    EXPECT_GE(emitter->getParticleCount(), 45);
}

TEST_F(ParticleSimulationTest, FullSystemDoesNotOweTime)
{
    ValueMap dictionary = test::gravityDictionary();
    dictionary["maxParticles"] = Value(2);
    dictionary["particleLifespan"] = Value(10.0f);
    test::TestEmitter* emitter = test::TestEmitter::create(dictionary);
    ASSERT_NE(emitter, nullptr);
    // Overrides the derived rate of 2 / 10 = 0.2 a second.
    emitter->setEmissionRate(10.0f);  // one birth every 0.1 s

    // At one birth per 0.1 s, the 0.25 s step gives two births, which fills the capacity and
    // leaves 0.05 s in the counter.
    emitter->update(0.25f);
    EXPECT_EQ(emitter->getParticleCount(), 2);
    EXPECT_NEAR(emitter->getEmitCounter(), 0.05f, kTolerance);
    // Full through these steps: no time is owed, and both particles die in the second one.
    emitter->update(5.0f);
    EXPECT_NEAR(emitter->getEmitCounter(), 0.05f, kTolerance);
    // The total age is now 10.25 s, past the 10 s life.
    emitter->update(5.0f);
    EXPECT_EQ(emitter->getParticleCount(), 0);
    // 0.05 + 0.01 = 0.06 s is still below the 0.1 s interval.
    emitter->update(0.01f);
    EXPECT_EQ(emitter->getParticleCount(), 0) << "a full system must not burst once room frees";
    // 0.06 + 0.05 = 0.11 s crosses the interval once, so exactly one particle is born.
    emitter->update(0.05f);
    EXPECT_EQ(emitter->getParticleCount(), 1);
}

TEST_F(ParticleSimulationTest, DurationEndsEmissionAndParticlesLiveOn)
{
    ValueMap dictionary = test::gravityDictionary();
    dictionary["duration"] = Value(1.0f);
    test::TestEmitter* emitter = test::TestEmitter::create(dictionary);
    ASSERT_NE(emitter, nullptr);

    // Eleven frames reach 1.1 s, one step past the 1 s duration. The emitter has stopped, and its
    // elapsed time reports exactly the duration.
    for (int frame = 0; frame < 11; ++frame) {
        emitter->update(0.1f);
    }
    EXPECT_FALSE(emitter->isActive());
    EXPECT_FLOAT_EQ(emitter->getElapsed(), 1.0f);
    // Stopping also zeroes the counter, so no leftover time can cause a birth later.
    EXPECT_FLOAT_EQ(emitter->getEmitCounter(), 0.0f);
    const int alive = emitter->getParticleCount();
    // The derived rate is 10 / 2 = 5 a second, so about five births fall in the first second; the
    // bound of 4 allows for the counter landing just short.
    EXPECT_GE(alive, 4);

    // At 1.6 s even the oldest particle, born no earlier than 0.1 s, has time left before its 2 s
    // life ends.
    emitter->update(0.5f);
    EXPECT_EQ(emitter->getParticleCount(), alive) << "no births after the duration, no deaths before their time";
    // At 3.6 s every particle, each born by 1 s, has passed its 2 s life.
    emitter->update(2.0f);
    EXPECT_EQ(emitter->getParticleCount(), 0);

    // Restarting emits again.
    emitter->resetSystem();
    EXPECT_TRUE(emitter->isActive());
    emitter->update(0.5f);
    EXPECT_GT(emitter->getParticleCount(), 0);

    // Forever: still emitting after a long time.
    test::TestEmitter* forever = test::TestEmitter::create(test::gravityDictionary());
    ASSERT_NE(forever, nullptr);
    // The base dictionary has a duration of -1, so 10 s of updates never ends emission.
    for (int frame = 0; frame < 100; ++frame) {
        forever->update(0.1f);
    }
    EXPECT_TRUE(forever->isActive());
}

TEST_F(ParticleSimulationTest, ResetKillsLiveParticlesInTheNextUpdate)
{
    test::TestEmitter* emitter = silentEmitter(test::gravityDictionary());
    ASSERT_NE(emitter, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(emitter->addParticle());
    }
    // One update counts the three hand-added particles into the particle index.
    emitter->update(0.1f);
    EXPECT_EQ(emitter->getParticleIndex(), 3);
    emitter->resetSystem();
    // resetSystem only marks the particles; they stay counted until the next update removes them.
    EXPECT_EQ(emitter->getParticleCount(), 3);
    // A zero step is enough, because removal does not depend on time passing.
    emitter->update(0.0f);
    EXPECT_EQ(emitter->getParticleCount(), 0);
    EXPECT_EQ(emitter->getParticleIndex(), 0);
}

TEST_F(ParticleSimulationTest, AutoRemoveLeavesTheParentWhenTheLastParticleDies)
{
    for (const bool autoRemove : {true, false}) {
        Node* parent = Node::create();
        ValueMap dictionary = test::gravityDictionary();
        dictionary["duration"] = Value(0.3f);
        // At the derived rate of 10 / 1 = 10 a second, the 0.3 s duration yields a few particles,
        // all dead by 1.3 s, well inside the 3 s of updates.
        dictionary["particleLifespan"] = Value(1.0f);
        test::TestEmitter* emitter = test::TestEmitter::create(dictionary);
        ASSERT_NE(emitter, nullptr);
        // The extra reference keeps the emitter valid for the checks after auto-remove has taken
        // it off its parent; the release at the end of the iteration balances it.
        emitter->retain();
        parent->addChild(emitter);
        emitter->setAutoRemoveOnFinish(autoRemove);

        for (int frame = 0; frame < 30; ++frame) {
            emitter->update(0.1f);
        }
        EXPECT_EQ(emitter->getParticleCount(), 0);
        // With auto-remove, the emitter leaves its parent once emission has ended and its last
        // particle is gone; without it, the emitter stays a child.
        EXPECT_EQ(emitter->getParent() == parent, !autoRemove) << "auto-remove " << autoRemove;
        EXPECT_EQ(parent->getChildrenCount(), autoRemove ? 0 : 1);
        emitter->release();
    }
}

TEST_F(ParticleSimulationTest, GravityModeMovesBySpeedAndAccelerations)
{
    struct Case {
        const char* what;
        float speed;
        float gravityY;
        float radial;
        float tangential;
        int yCoordFlipped;
        float dt;
        Vec2 afterOneStep;
        Vec2 afterTwoSteps;
    };
    // Velocity is updated before position. In the gravity case, after 0.5 s vy = -5 and y = -5 ×
    // 0.5 = -2.5; after 1 s vy = -10 and y = -2.5 - 5 = -7.5, while x moves 50 each step. The
    // flipped case expects both coordinates negated. In the radial case x reaches 10, then the
    // speed becomes 10 + 20 = 30 and x reaches 40. The tangential case adds 5 along (0, 1).
    const Case cases[] = {
        {"gravity", 100.0f, -10.0f, 0.0f, 0.0f, 1, 0.5f, Vec2(50.0f, -2.5f), Vec2(100.0f, -7.5f)},
        {"flipped", 100.0f, -10.0f, 0.0f, 0.0f, -1, 0.5f, Vec2(-50.0f, 2.5f), Vec2(-100.0f, 7.5f)},
        // No radial direction at the origin; then (1, 0) pushed outwards and turned left.
        {"radial", 10.0f, 0.0f, 20.0f, 0.0f, 1, 1.0f, Vec2(10.0f, 0.0f), Vec2(40.0f, 0.0f)},
        {"tangential", 10.0f, 0.0f, 20.0f, 5.0f, 1, 1.0f, Vec2(10.0f, 0.0f), Vec2(40.0f, 5.0f)},
    };
    for (const Case& c : cases) {
        ValueMap dictionary = test::gravityDictionary();
        dictionary["angle"] = Value(0.0f);  // along +x
        dictionary["particleLifespan"] = Value(10.0f);
        dictionary["speed"] = Value(c.speed);
        dictionary["gravityy"] = Value(c.gravityY);
        dictionary["radialAcceleration"] = Value(c.radial);
        dictionary["tangentialAcceleration"] = Value(c.tangential);
        dictionary["yCoordFlipped"] = Value(c.yCoordFlipped);
        test::TestEmitter* emitter = silentEmitter(dictionary);
        ASSERT_NE(emitter, nullptr) << c.what;
        // The one particle sits in slot 0, at the emitter's origin.
        ASSERT_TRUE(emitter->addParticle());

        emitter->update(c.dt);
        EXPECT_NEAR(emitter->getParticles()[0].pos.x, c.afterOneStep.x, kTolerance) << c.what;
        EXPECT_NEAR(emitter->getParticles()[0].pos.y, c.afterOneStep.y, kTolerance) << c.what;
        emitter->update(c.dt);
        EXPECT_NEAR(emitter->getParticles()[0].pos.x, c.afterTwoSteps.x, kTolerance) << c.what;
        EXPECT_NEAR(emitter->getParticles()[0].pos.y, c.afterTwoSteps.y, kTolerance) << c.what;
        // The emitter has not moved: the quad sits on the particle.
        const Vec2 centre = quadCentre(emitter, 0);
        EXPECT_NEAR(centre.x, c.afterTwoSteps.x, kTolerance) << c.what;
        EXPECT_NEAR(centre.y, c.afterTwoSteps.y, kTolerance) << c.what;
    }
}

TEST_F(ParticleSimulationTest, RadiusModeCirclesTheEmitter)
{
    struct Case {
        const char* what;
        float endRadius;
        int yCoordFlipped;
        Vec2 afterOneSecond;
        Vec2 afterTwoSeconds;
    };
    // 90 degrees a second from angle 0; positions are (-cos a, -sin a) x radius.
    const Case cases[] = {
        {"constant radius", -1.0f, 1, Vec2(0.0f, -50.0f), Vec2(50.0f, 0.0f)},
        {"flipped", -1.0f, -1, Vec2(0.0f, 50.0f), Vec2(50.0f, 0.0f)},
        // From 50 to 0 over the life of 2 s.
        {"shrinking", 0.0f, 1, Vec2(0.0f, -25.0f), Vec2(0.0f, 0.0f)},
    };
    // The start radius is 50 and the angle starts at 0. After 1 s the angle is 90°, giving (-cos
    // 90°, -sin 90°) × 50 = (0, -50); after 2 s it is 180°, giving (50, 0). The flipped case
    // negates only y.
    for (const Case& c : cases) {
        ValueMap dictionary = test::gravityDictionary();
        dictionary["emitterType"] = Value(1);
        // The constant-radius cases get a 10 s life so the particle outlives both steps. The
        // shrinking case needs exactly 2 s, so its radius falls 50 / 2 = 25 a second and is 25
        // after the first second.
        dictionary["particleLifespan"] = Value(c.endRadius == -1.0f ? 10.0f : 2.0f);
        dictionary["maxRadius"] = Value(50.0f);
        dictionary["minRadius"] = Value(c.endRadius);
        dictionary["rotatePerSecond"] = Value(90.0f);
        dictionary["yCoordFlipped"] = Value(c.yCoordFlipped);
        test::TestEmitter* emitter = silentEmitter(dictionary);
        ASSERT_NE(emitter, nullptr) << c.what;
        ASSERT_TRUE(emitter->addParticle());

        emitter->update(1.0f);
        EXPECT_NEAR(emitter->getParticles()[0].pos.x, c.afterOneSecond.x, kTolerance) << c.what;
        EXPECT_NEAR(emitter->getParticles()[0].pos.y, c.afterOneSecond.y, kTolerance) << c.what;
        // Stepping 0.999 s instead of 1 s keeps the 2 s particle alive with 0.001 s left. The
        // shortfall moves it by less than 0.1 (the angle is 0.09° short and 0.025 of radius
        // remains), inside the 0.2 tolerance.
        emitter->update(0.999f);
        if (emitter->getParticleCount() == 1) {
            EXPECT_NEAR(emitter->getParticles()[0].pos.x, c.afterTwoSeconds.x, 0.2f) << c.what;
            EXPECT_NEAR(emitter->getParticles()[0].pos.y, c.afterTwoSeconds.y, 0.2f) << c.what;
        } else {
            ADD_FAILURE() << c.what << ": the particle died early";
        }
    }
}

TEST_F(ParticleSimulationTest, ColourSizeAndSpinFollowTheLife)
{
    ValueMap dictionary = test::gravityDictionary();
    dictionary["startColorRed"] = Value(1.0f);
    dictionary["startColorGreen"] = Value(0.0f);
    dictionary["startColorBlue"] = Value(0.0f);
    dictionary["startColorAlpha"] = Value(1.0f);
    dictionary["finishColorRed"] = Value(0.0f);
    dictionary["finishColorGreen"] = Value(0.0f);
    dictionary["finishColorBlue"] = Value(1.0f);
    dictionary["finishColorAlpha"] = Value(0.0f);
    dictionary["startParticleSize"] = Value(10.0f);
    dictionary["finishParticleSize"] = Value(30.0f);
    dictionary["rotationEnd"] = Value(90.0f);
    // Each property blends linearly from start to finish by the fraction of life used: red 1→0,
    // blue 0→1, alpha 1→0, size 10→30 and rotation 0→90.
    test::TestEmitter* emitter = silentEmitter(dictionary);
    ASSERT_NE(emitter, nullptr);
    ASSERT_TRUE(emitter->addParticle());

    emitter->update(0.5f);  // a quarter of the life
    const Particle& p = emitter->getParticles()[0];
    // 2 - 0.5 = 1.5 s is left. At a fraction of 0.25, red is 0.75, blue 0.25, alpha 0.75, size 10
    // + 20 × 0.25 = 15 and rotation 90 × 0.25 = 22.5.
    EXPECT_NEAR(p.timeToLive, 1.5f, kTolerance);
    EXPECT_NEAR(p.color.r, 0.75f, kTolerance);
    EXPECT_NEAR(p.color.b, 0.25f, kTolerance);
    EXPECT_NEAR(p.color.a, 0.75f, kTolerance);
    EXPECT_NEAR(p.size, 15.0f, kTolerance);
    EXPECT_NEAR(p.rotation, 22.5f, kTolerance);
    const Color4B& vertex = emitter->getQuads()[0].bl.colors;
    // Vertex bytes are the channels times 255, truncated: 0.75 × 255 = 191.25 gives 191 and 0.25 ×
    // 255 = 63.75 gives 63. Red is not multiplied by alpha.
    EXPECT_EQ(vertex, Color4B(191, 0, 63, 191));

    // 0.5 + 1.6 = 2.1 s passes the 2 s life, and the freed slot brings the index back to 0.
    emitter->update(1.6f);
    EXPECT_EQ(emitter->getParticleCount(), 0);
    EXPECT_EQ(emitter->getParticleIndex(), 0);

    // End size -1 keeps the start size.
    dictionary["finishParticleSize"] = Value(-1.0f);
    test::TestEmitter* constant = silentEmitter(dictionary);
    ASSERT_NE(constant, nullptr);
    ASSERT_TRUE(constant->addParticle());
    // At 1.5 s, three quarters of the way through the life, the size is still the start value.
    constant->update(1.5f);
    EXPECT_FLOAT_EQ(constant->getParticles()[0].size, 10.0f);
}

TEST_F(ParticleSimulationTest, ParticleBornWithoutLifeDiesUndrawn)
{
    ValueMap dictionary = test::gravityDictionary();
    // With a zero lifespan, a particle born in this update is removed in the same update, so it is
    // neither counted nor left in the particle index.
    dictionary["particleLifespan"] = Value(0.0f);
    test::TestEmitter* emitter = test::TestEmitter::create(dictionary);
    ASSERT_NE(emitter, nullptr);
    emitter->update(0.1f);
    EXPECT_EQ(emitter->getParticleCount(), 0);
    EXPECT_EQ(emitter->getParticleIndex(), 0);
}

TEST_F(ParticleSimulationTest, SeededDrawsAreRepeatableAndBounded)
{
    ValueMap dictionary = test::gravityDictionary();
    dictionary["maxParticles"] = Value(20);
    dictionary["sourcePositionVariancex"] = Value(10.0f);
    dictionary["sourcePositionVariancey"] = Value(5.0f);
    dictionary["particleLifespanVariance"] = Value(1.0f);

    constexpr unsigned kSeed = 42;
    std::vector<Vec2> first;
    for (int run = 0; run < 2; ++run) {
        test::TestEmitter* emitter = silentEmitter(dictionary);
        ASSERT_NE(emitter, nullptr);
        // The seed is set at the start of each run so both runs draw the same sequence.
        srand(kSeed);
        // The life is the first draw of a birth: 2 + 1 x R with R in [-1, 1] from rand().
        const float expectedLife = 2.0f + (2.0f * static_cast<float>(rand()) / 2147483648.0f - 1.0f);
        // Reseeding rewinds rand(), so the first birth uses the same value that was just drawn for
        // expectedLife.
        srand(kSeed);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(emitter->addParticle());
        }
        // A 21st particle is refused at the capacity of 20.
        EXPECT_FALSE(emitter->addParticle());
        EXPECT_FLOAT_EQ(emitter->getParticles()[0].timeToLive, expectedLife);
        for (int i = 0; i < 20; ++i) {
            const Particle& p = emitter->getParticles()[i];
            // The variances bound each offset from the origin to |x| ≤ 10 and |y| ≤ 5, and a life
            // of 2 ± 1 lies in [1, 3].
            EXPECT_LE(std::fabs(p.pos.x), 10.0f);
            EXPECT_LE(std::fabs(p.pos.y), 5.0f);
            EXPECT_GE(p.timeToLive, 1.0f);
            EXPECT_LE(p.timeToLive, 3.0f);
            if (run == 0) {
                first.push_back(p.pos);
            } else {
                // The second run uses the same seed and must reproduce every position exactly.
                EXPECT_EQ(p.pos, first[static_cast<size_t>(i)]) << "particle " << i;
            }
        }
    }
}

TEST_F(ParticleSimulationTest, PositionTypesPlaceTheQuads)
{
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 expectedCentre;  // in the emitter's space, after the emitter moved by (10, 0)
    };
    // The particle is born with the emitter at (20, 20), and then the emitter moves to (30, 20).
    // FREE and RELATIVE leave the particle where it was born, so in the emitter's own space it
    // lies 10 to the left. GROUPED carries it along, so it stays at the emitter's origin.
    const Case cases[] = {
        {ParticleSystem::PositionType::FREE, Vec2(-10.0f, 0.0f)},
        {ParticleSystem::PositionType::RELATIVE, Vec2(-10.0f, 0.0f)},
        {ParticleSystem::PositionType::GROUPED, Vec2(0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh parent, so emitters from earlier cases do not share it.
        Node* parent = Node::create();
        test::TestEmitter* emitter = silentEmitter(test::gravityDictionary());
        ASSERT_NE(emitter, nullptr);
        parent->addChild(emitter);
        emitter->setPositionType(c.type);
        emitter->setPosition(20.0f, 20.0f);
        ASSERT_TRUE(emitter->addParticle());
        // A zero step rebuilds the quads without ageing the particle; the second zero step, after
        // the move, makes the quads reflect the new emitter position.
        emitter->update(0.0f);
        emitter->setPosition(30.0f, 20.0f);
        emitter->update(0.0f);
        const Vec2 centre = quadCentre(emitter, 0);
        EXPECT_NEAR(centre.x, c.expectedCentre.x, kTolerance) << static_cast<int>(c.type);
        EXPECT_NEAR(centre.y, c.expectedCentre.y, kTolerance) << static_cast<int>(c.type);
    }
}

}  // namespace
}  // namespace reef
