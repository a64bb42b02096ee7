/*
 * Implements the recharge test fixture. Once per suite it makes a key pair, logs the player in,
 * starts the pay world and points a freshly made pay client at it, asking for the pay
 * configuration. Each test then waits for that configuration and installs a design size and a room
 * scene maker. TearDown puts back what a test may change, including settings saved by useSettings.
 * The helpers draw frames with zero action time, tap named nodes at their centres, type through
 * the IME dispatcher and read tips and texts back.
 */
#include "RechargeSupport.h"

#include <chrono>
#include <thread>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "network/HttpClient.h"
#include "support/FreshMoneyRecord.h"
#include "support/HeadlessDirector.h"
#include "ui/AlipayBridge.h"
#include "ui/CTelHttpClient.h"
#include "ui/CTelPay.h"
#include "ui/RoomSceneRoute.h"
#include "ui/Text.h"
#include "ui/TextField.h"
#include "ui/UITextFieldTTF.h"

using namespace reef;

namespace recharge_test {

namespace {

const char16_t kAccount[] = u"玩家recharge";
const char16_t kOtherAccount[] = u"friend";

}  // namespace

const std::string kAccountUtf8 = "玩家recharge";
// Created in SetUpTestSuite and deleted in TearDownTestSuite, so every test of the suite shares
// one key pair and one world.
pay_test::KeyPair* RechargeTest::keys = nullptr;
pay_test::PayWorld* RechargeTest::world = nullptr;

void RechargeTest::SetUpTestSuite()
{
    keys = new pay_test::KeyPair(pay_test::KeyPair::generate());
    pay_test::logInPlayer(kPlayerId, kAccount);
    world = new pay_test::PayWorld();
    // With no private key or a world that did not start, the client is left unconfigured; SetUp's
    // private-key assertion then fails each test on its own.
    if (keys->privateKey.empty() || !world->start(keys->publicKey)) {
        return;
    }
    // Destroying first means the instance fetched next is made anew before it gets the world's
    // settings.
    CTelHttpClient::destroyInstance();
    CTelHttpClient* client = CTelHttpClient::getInstance();
    PaySettings settings;
    settings.baseUrl = world->baseUrl();
    settings.signKey = pay_test::kSignKey;
    settings.rsaPrivateKey = keys->privateKey;
    client->setSettings(settings);
    client->RequestPayConfig();
}

void RechargeTest::TearDownTestSuite()
{
    network::HttpClient::destroyInstance();
    CTelHttpClient::destroyInstance();
    delete world;
    world = nullptr;
    delete keys;
    keys = nullptr;
}

void RechargeTest::SetUp()
{
    if (test::headlessDirector() == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    ASSERT_FALSE(screens_test::resourceRoot().empty()) << "the test pictures could not be made";
    ASSERT_FALSE(keys->privateKey.empty());
    test::forgetMoneyInFlight();
    // A configuration the world refused (a wrong signing key) fails every test at once, not only
    // the first one that saw the refusal: the others ask again and stop at the failed request.
    CTelHttpClient* client = CTelHttpClient::getInstance();
    client->ensurePayConfig();
    // The wait ends on either a ready or a failed configuration, so a refusal stops the pumping at
    // once instead of running every round; the next assertion tells the two apart.
    ASSERT_TRUE(pumpFrames([client] { return client->isPayConfigReady() || client->isPayConfigFailed(); }))
        << "the pay configuration did not arrive";
    ASSERT_TRUE(client->isPayConfigReady()) << "the pay configuration failed";
    design = std::make_unique<screens_test::GameDesignSize>();
    // Leaving the pay screen for the room yields a bare scene named "RoomLayer", which a test can
    // check by name without building the room.
    RoomSceneRoute::setSceneMaker([] {
        Scene* scene = Scene::create();
        scene->setName("RoomLayer");
        return scene;
    });
}

void RechargeTest::TearDown()
{
    RoomSceneRoute::setSceneMaker(nullptr);
    // A text field that a test left attached would otherwise still be receiving keyboard input
    // when the next test starts.
    if (IMEDelegate* attached = IMEDispatcher::getInstance()->getAttachedDelegate()) {
        attached->detachWithIME();
    }
    // The next test starts from an empty scene, with no pay screen left over.
    frame(Scene::create());
    CTelHttpClient::getInstance()->setPayLayer(nullptr);
    // No payment of this test stays in flight for the next one, whoever it was of.
    logInSuitePlayer();
    test::forgetMoneyInFlight();
    resetPayResultStatus();
    // Set only once useSettings has saved the suite's settings, so tests that never changed them
    // restore nothing.
    if (_suiteSettings) {
        CTelHttpClient::getInstance()->setSettings(*_suiteSettings);
        _suiteSettings.reset();
    }
    design.reset();
}

void RechargeTest::logInSuitePlayer()
{
    pay_test::logInPlayer(kPlayerId, kAccount);
}

void RechargeTest::logInOtherPlayer()
{
    pay_test::logInPlayer(kOtherPlayerId, kOtherAccount);
}

void RechargeTest::useSettings(const PaySettings& settings)
{
    CTelHttpClient* client = CTelHttpClient::getInstance();
    // Only the first call saves, so after two calls in one test TearDown still restores the
    // suite's settings, not the first call's.
    if (!_suiteSettings) {
        _suiteSettings = client->getSettings();
    }
    client->setSettings(settings);
}

void RechargeTest::useService(const std::string& baseUrl)
{
    // When a test has already changed settings, the address goes onto the saved suite settings, so
    // useService discards those earlier changes rather than keeping them.
    PaySettings settings = _suiteSettings ? *_suiteSettings : CTelHttpClient::getInstance()->getSettings();
    settings.baseUrl = baseUrl;
    useSettings(settings);
}

void RechargeTest::frame(Scene* scene)
{
    // The zero delta is set again before the second draw below, so it is set once per drawn frame.
    Director::getInstance()->setNextDeltaTimeZero(true);
    if (scene != nullptr) {
        test::drawFrame(scene);
        // A replaced scene shows from the next frame.
        Director::getInstance()->setNextDeltaTimeZero(true);
        test::drawFrame();
    } else {
        test::drawFrame();
    }
}

bool RechargeTest::pumpFrames(const std::function<bool()>& done, int rounds)
{
    return pay_test::pumpWith(done, [] { frame(); }, rounds);
}

std::string RechargeTest::worldLog()
{
    return world->log();
}

std::string RechargeTest::worldUrl()
{
    return world->baseUrl();
}

bool RechargeTest::waitForLog(const std::string& text, size_t times)
{
    // Matches already in the log count too: with times 2 the wait ends at the second matching
    // line, not at two new ones.
    return pumpFrames([&] { return pay_test::count(world->log(), text) >= times; });
}

void RechargeTest::tapAt(float x, float y)
{
    screens_test::sendTouch(EventTouch::EventCode::BEGAN, x, y);
    screens_test::sendTouch(EventTouch::EventCode::ENDED, x, y);
}

void RechargeTest::tap(Node* parent, const std::string& name)
{
    Node* node = parent->getChildByName(name);
    ASSERT_NE(node, nullptr) << name;
    const Rect box = node->getBoundingBox();
    // The bounding box is in the parent's space, so its centre is converted to world space before
    // touching.
    const Vec2 centre = parent->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    tapAt(centre.x, centre.y);
}

void RechargeTest::type(Node* parent, const std::string& name, const std::string& text)
{
    auto* field = dynamic_cast<ui::TextField*>(parent->getChildByName(name));
    ASSERT_NE(field, nullptr) << name;
    // The frame after attaching lets the keyboard attachment settle before text is inserted.
    ASSERT_TRUE(field->getTextFieldRenderer()->attachWithIME());
    frame();
    IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size());
    frame();
}

void RechargeTest::deleteBackward(Node* parent, const std::string& name)
{
    auto* field = dynamic_cast<ui::TextField*>(parent->getChildByName(name));
    ASSERT_NE(field, nullptr) << name;
    ASSERT_TRUE(field->getTextFieldRenderer()->attachWithIME());
    frame();
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    frame();
}

std::vector<std::string> RechargeTest::tips(Node* screen)
{
    std::vector<std::string> texts;
    for (Node* child : screen->getChildren()) {
        // A tip is a child at the tip z-order whose first child is a Label; other children are
        // skipped, and the order is that of the screen's children.
        if (child->getLocalZOrder() != CTelPay::kTipZOrder || child->getChildren().empty()) {
            continue;
        }
        if (auto* label = dynamic_cast<Label*>(child->getChildren().at(0))) {
            texts.push_back(label->getString());
        }
    }
    return texts;
}

std::string RechargeTest::textOf(Node* parent, const std::string& name)
{
    Node* node = parent->getChildByName(name);
    if (auto* field = dynamic_cast<ui::TextField*>(node)) {
        return field->getString();
    }
    if (auto* text = dynamic_cast<ui::Text*>(node)) {
        return text->getString();
    }
    if (auto* label = dynamic_cast<Label*>(node)) {
        return label->getString();
    }
    // A missing or unrecognised node gives a placeholder naming it, so an equality assertion fails
    // with a readable value.
    return "<no text " + name + ">";
}

}  // namespace recharge_test
