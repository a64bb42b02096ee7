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

namespace fish_test {

constexpr int kFrameSide = 20;  // every test frame is 20 x 20 points

class FishFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!reef::test::headlessDirector()) {
            GTEST_SKIP() << "no headless GL context";
        }
        const std::vector<uint8_t> pixels(kFrameSide * kFrameSide * 4, 255);
        texture = new reef::Texture2D();
        ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                          reef::PixelFormat::RGBA8888, kFrameSide, kFrameSide,
                                          reef::Size(kFrameSide, kFrameSide)));
        reef::ValueMap frames;
        auto add = [&](const std::string& name) {
            reef::ValueMap frame;
            frame["frame"] = reef::Value("{{0,0},{20,20}}");
            frame["offset"] = reef::Value("{0,0}");
            frame["sourceSize"] = reef::Value("{20,20}");
            frames[name] = reef::Value(frame);
        };
        for (int n = 0; n <= 32; ++n) {
            add("fish" + std::to_string(n) + "_1.png");
        }
        for (const char* name : {"tm0.png", "fish17_act1.png", "fish18_act1.png", "Radiance_0.png", "HGS_font_0.png",
                                 "HGS_font_1.png", "CrabsStart_1.png"}) {
            add(name);
        }
        reef::ValueMap metadata;
        metadata["format"] = reef::Value(2);
        reef::ValueMap sheet;
        sheet["frames"] = reef::Value(frames);
        sheet["metadata"] = reef::Value(metadata);
        reef::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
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
