// Screen shake (bounds, restore, clone and reverse) and the award tray (parts, placement for both
// rotations, the end after 60 updates).
#include <algorithm>
#include <cmath>
#include <string>

#include "2d/ActionManager.h"
#include "2d/LabelAtlas.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "WeaponTestSupport.h"
#include "director/Director.h"
#include "game/CAwardTray.h"
#include "game/CShake.h"

using weapon_test::WeaponFixture;

namespace {

// Adds a helper that runs a shake on a fresh node and tracks its largest offset from the start on
// each axis.
class ShakeTest : public WeaponFixture {
protected:
    // Runs `shake` on a node at (100, 200) frame by frame and checks every frame's offset.
    void expectShakeWithin(CShake* shake, float strengthX, float strengthY)
    {
        reef::Node* node = keep(reef::Node::create());
        node->setPosition(100, 200);
        // Keeps `shake` alive for the isDone() checks after its run has finished; the release at
        // the end balances it.
        shake->retain();
        node->runAction(shake);
        float largestX = 0.0f;
        float largestY = 0.0f;
        int frames = 0;
        // The 100-frame cap ends the loop even if the shake never reports done, so that case fails
        // the frame count instead of hanging.
        while (!shake->isDone() && frames < 100) {
            reef::Director::getInstance()->getActionManager()->update(weapon_test::kFrameDt);
            // The frame on which the shake finishes is left out, because the node is then back at
            // its start, which the last two checks cover.
            if (!shake->isDone()) {
                largestX = std::max(largestX, std::fabs(node->getPositionX() - 100));
                largestY = std::max(largestY, std::fabs(node->getPositionY() - 200));
            }
            ++frames;
        }
        EXPECT_EQ(frames, 31);  // 1 s at 30 frames: the first step at time 0, then 30 more
        EXPECT_LE(largestX, strengthX);
        EXPECT_LE(largestY, strengthY);
        EXPECT_GT(largestX, strengthX / 4);  // it does move
        EXPECT_GT(largestY, strengthY / 4);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
        EXPECT_FLOAT_EQ(node->getPositionY(), 200.0f);
        shake->release();
    }
};

TEST_F(ShakeTest, StaysWithinItsStrengthAndEndsWhereItStarted)
{
    // The two-argument and the equal three-argument forms must behave alike; the 30 by 8 case
    // checks each axis against its own bound.
    expectShakeWithin(CShake::create(1.0f, 20.0f), 20.0f, 20.0f);
    expectShakeWithin(CShake::create(1.0f, 20.0f, 20.0f), 20.0f, 20.0f);
    expectShakeWithin(CShake::create(1.0f, 30.0f, 8.0f), 30.0f, 8.0f);
    CShake* original = CShake::create(1.0f, 12.0f, 6.0f);
    // reverse() negates both strengths. Offsets are compared as absolute values, so the reversed
    // shake must still stay within 12 and 6.
    CShake* reversed = original->reverse();
    EXPECT_FLOAT_EQ(reversed->m_strengthX, -12.0f);
    EXPECT_FLOAT_EQ(reversed->m_strengthY, -6.0f);
    expectShakeWithin(reversed, 12.0f, 6.0f);
    // Only the duration is checked directly; the copy's strengths are checked through its 12 by 6
    // bounds.
    CShake* copy = original->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    expectShakeWithin(copy, 12.0f, 6.0f);
}

TEST_F(ShakeTest, StoppedEarlyItPutsTheNodeBack)
{
    reef::Node* node = keep(reef::Node::create());
    node->setPosition(640, 360);
    CShake* shake = CShake::create(1.0f, 20.0f);
    node->runAction(shake);
    // 0.2 s is six frames, partway through the 1 s shake, so the node is off its start.
    stepActions(0.2f);
    EXPECT_NE(node->getPositionX(), 640.0f);
    // stop() alone must restore the position, with no further update.
    shake->stop();
    EXPECT_FLOAT_EQ(node->getPositionX(), 640.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 360.0f);
}

using AwardTrayTest = WeaponFixture;

TEST_F(AwardTrayTest, PartsAndPlacesForBothRotations)
{
    struct Case {
        int rotation;
        float starsY;
        float amountY;
    };
    // Mirrored about the centre y of 360: with rotation 180, the stars move from 390 to 330 and
    // the amount from 302 to 418.
    const Case cases[] = {{0, 390, 302}, {180, 330, 418}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        CAwardTray* tray = keep(CAwardTray::create());
        ASSERT_NE(tray, nullptr);
        EXPECT_FALSE(tray->m_bShowing);
        tray->show(123456, reef::Vec2(640, 360), c.rotation);
        EXPECT_TRUE(tray->m_bShowing);
        EXPECT_EQ(tray->m_frames, 0);
        // Exactly the five parts tagged 300 to 304.
        ASSERT_EQ(tray->getChildrenCount(), 5);
        struct Part {
            int tag;
            float y;
            float scale;
            float rotation;
            const char* frame;
        };
        const float r = static_cast<float>(c.rotation);
        // The back plate and colour circle stay unturned at scale 2; the stars, front plate and
        // amount take the tray's rotation.
        const Part parts[] = {
            {300, 360, 2.0f, 0.0f, "CongratulationBack0.png"},
            {301, 360, 2.0f, 0.0f, "ColorCircle (1).png"},
            {302, c.starsY, 1.0f, r, "ColorCircle (1).png"},
            {303, 360, 1.0f, r, "CongratulationBack1.png"},
            {304, c.amountY, 0.9f, r, nullptr},
        };
        for (const Part& p : parts) {
            SCOPED_TRACE(p.tag);
            reef::Node* part = tray->getChildByTag(p.tag);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->getLocalZOrder(), 0);
            EXPECT_FLOAT_EQ(part->getPositionX(), 640.0f);
            EXPECT_FLOAT_EQ(part->getPositionY(), p.y);
            EXPECT_FLOAT_EQ(part->getScale(), p.scale);
            EXPECT_FLOAT_EQ(part->getRotation(), p.rotation);
            // The amount is a LabelAtlas, not a Sprite, so it has no frame to check.
            if (p.frame != nullptr) {
                EXPECT_TRUE(shows(static_cast<reef::Sprite*>(part), p.frame));
            }
        }
        auto* amount = static_cast<reef::LabelAtlas*>(tray->getChildByTag(304));
        EXPECT_EQ(amount->getString(), "123456");
        EXPECT_FLOAT_EQ(amount->getAnchorPoint().x, 0.5f);
        // The back plate turns and the stars take their own pictures from their first frame on.
        stepActions(0.25f);
        EXPECT_NE(tray->getChildByTag(300)->getRotation(), 0.0f);
        EXPECT_TRUE(shows(static_cast<reef::Sprite*>(tray->getChildByTag(302)), "CongratulationStar2.png"));
    }
}

TEST_F(AwardTrayTest, GoneWithItsPartsAtTheSixtiethUpdate)
{
    reef::Layer* hud = keep(reef::Layer::create());
    // Not kept: the hud holds the tray, and the test's own retain below keeps it alive after it
    // removes itself.
    CAwardTray* tray = CAwardTray::create();
    hud->addChild(tray, 9);
    tray->show(10000, reef::Vec2(300, 600), 180);
    reef::Node* parts[5];
    for (int tag = 300; tag <= 304; ++tag) {
        // Parts are retained so they can still be inspected after the tray drops them.
        parts[tag - 300] = tray->getChildByTag(tag);
        parts[tag - 300]->retain();
    }
    tray->retain();
    // Updates 1 to 59 leave the tray attached, counting one frame each.
    for (int update = 1; update < 60; ++update) {
        tray->update(weapon_test::kFrameDt);
    }
    EXPECT_EQ(tray->getParent(), hud);
    EXPECT_EQ(tray->m_frames, 59);
    tray->update(weapon_test::kFrameDt);
    EXPECT_EQ(tray->getParent(), nullptr);
    EXPECT_EQ(tray->getChildrenCount(), 0);
    // Records the plate's angle at removal; more action steps must leave it unchanged.
    const float turned = parts[0]->getRotation();
    stepActions(0.2f);
    EXPECT_FLOAT_EQ(parts[0]->getRotation(), turned);  // its turning stopped
    for (reef::Node* part : parts) {
        EXPECT_EQ(part->getParent(), nullptr);
        part->release();
    }
    tray->release();

    // Never shown: it never ends by itself.
    CAwardTray* idle = CAwardTray::create();
    hud->addChild(idle, 9);
    // 100 updates, well past 60, and without show() the frame count stays 0.
    for (int update = 0; update < 100; ++update) {
        idle->update(weapon_test::kFrameDt);
    }
    EXPECT_EQ(idle->getParent(), hud);
    EXPECT_EQ(idle->m_frames, 0);
}

}  // namespace
