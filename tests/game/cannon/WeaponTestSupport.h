// Test helper for bullets, cannons and the award tray: a headless director, sprite frames under the
// names they look up (cut from one white texture, sizes as the pack draws them), the animations the
// scene would cache, the number files made at test time, an injected game clock, and the fish
// game's globals put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "math/Vec2.h"

namespace weapon_test {

constexpr float kFrameDt = 1.0f / 30.0f;  // the game's frame interval
constexpr float kTurretHeight = 110.0f;   // "cannon%d.png"
constexpr float kGaugeBarHeight = 91.0f;  // "scene/bar.start"

class WeaponFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // `node` kept alive and running (so that its actions step) until the test ends.
    template <class T>
    T* keep(T* node)
    {
        if (node != nullptr) {
            node->retain();
            node->onEnter();
            kept.push_back(node);
        }
        return node;
    }
    // Runs the action manager by `seconds` in frames of the game's interval.
    static void stepActions(float seconds);
    // Whether `sprite` shows the frame `name`.
    static bool shows(const reef::Sprite* sprite, const std::string& name);

    // The injected game clock, in milliseconds.
    int64_t nowMs = 1000000;

private:
    std::vector<reef::Node*> kept;
};

}  // namespace weapon_test
