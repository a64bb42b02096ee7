// Test helper: a headless director and sprite frames under the names the fish look up, all cut from
// one small white texture, plus fish kept alive and running for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "game/BaseFish.h"
#include "game/FishGameGlobals.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessDirector.h"
#include "support/WhiteFrames.h"

namespace fish_test {

constexpr int kFrameSide = reef::test::kWhiteFrameSide;  // every test frame is 20 x 20 points
constexpr float kDt = 1.0f / 30.0f;                       // one frame of the game clock, in seconds

class FishFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!reef::test::headlessDirector()) {
            GTEST_SKIP() << "no headless GL context";
        }
        std::vector<std::string> names;
        for (int n = 0; n <= 32; ++n) {
            names.push_back("fish" + std::to_string(n) + "_1.png");
        }
        for (const char* name : {"tm0.png", "fish17_act1.png", "fish18_act1.png", "Radiance_0.png", "HGS_font_0.png",
                                 "HGS_font_1.png", "CrabsStart_1.png"}) {
            names.push_back(name);
        }
        texture = reef::test::addWhiteFrames(names);
        ASSERT_NE(texture, nullptr);
        SelfChairID = 2;
        BaseFish::resetSharedCounters();
    }
    void TearDown() override
    {
        for (BaseFish* fish : made) {
            fish->onExit();
            fish->release();
        }
        reef::SpriteFrameCache::getInstance()->removeSpriteFrames();
        REEF_SAFE_RELEASE(texture);
        SelfChairID = 0;
    }

    // A fish of `kind`, kept alive and running (so that its actions run) until the test ends.
    BaseFish* fish(int kind)
    {
        BaseFish* f = BaseFish::create(kind);
        if (f) {
            f->retain();
            f->onEnter();
            made.push_back(f);
        }
        return f;
    }

    reef::Texture2D* texture = nullptr;
    std::vector<BaseFish*> made;
};

}  // namespace fish_test
