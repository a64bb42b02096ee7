// The recharge screen tests' fixture: the logged-in player, the world's payment service with its
// channels loaded into a client pointed at it, the headless director in the game's design size,
// frames that move no action time (actions are stepped by hand), touches on named nodes, typing
// into text fields, and the tips a screen shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PaySupport.h"
#include "ScreensTestSupport.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "ui/PaySettings.h"

class CTelPay;

namespace recharge_test {

// The vertical centre of the amount picker's cell (0 at the top): the cells run top-down from the top
// of its 553-unit list at y 30.
inline float cellCentreY(int index) { return 583.0f - 79.0f * index - 39.5f; }

// The world's channel 7 has a ratio of 0.1 and a minimum of 1000 fen.
constexpr int kAlipayMinimumYuan = 10;
extern const std::string kAccountUtf8;
// The player the suite logs in, and another one on the same device.
constexpr uint64_t kPlayerId = 4321;
constexpr uint64_t kOtherPlayerId = 100002;

class RechargeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Makes the scene the running one, draws a frame and returns its "mainLayer".
    template <typename Screen>
    Screen* open(reef::Scene* scene)
    {
        frame(scene);
        return dynamic_cast<Screen*>(scene->getChildByName("mainLayer"));
    }
    // One frame through the main loop with no time passing for actions.
    static void frame(reef::Scene* scene = nullptr);
    // Frames, with a short real pause for the network, until done() holds.
    static bool pumpFrames(const std::function<bool()>& done, int rounds = 3000);
    // Waits until the world has logged this many lines containing the text.
    static bool waitForLog(const std::string& text, size_t times = 1);
    static std::string worldLog();
    static std::string worldUrl();

    // A tap (began and ended) at the centre of the named child of the node (or at a design point).
    static void tap(reef::Node* parent, const std::string& name);
    static void tapAt(float x, float y);
    // Attaches the named text field to the keyboard, types the text and lets its event arrive.
    static void type(reef::Node* parent, const std::string& name, const std::string& text);
    // Deletes the field's last character the same way.
    static void deleteBackward(reef::Node* parent, const std::string& name);
    // The texts of the tips the screen shows, oldest first.
    static std::vector<std::string> tips(reef::Node* screen);
    // The string of the named text, text field or label child.
    static std::string textOf(reef::Node* parent, const std::string& name);

    // Logs the suite's player in again, or the other player (TearDown puts the suite's back).
    static void logInSuitePlayer();
    static void logInOtherPlayer();

    // Gives the pay client these settings for this test (or the suite's with another service's
    // address); TearDown puts the suite's back, however the test ended.
    void useSettings(const PaySettings& settings);
    void useService(const std::string& baseUrl);

    static pay_test::KeyPair* keys;
    static pay_test::PayWorld* world;
    std::unique_ptr<screens_test::GameDesignSize> design;

private:
    std::optional<PaySettings> _suiteSettings;
};

}  // namespace recharge_test
