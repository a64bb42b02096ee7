// The login and registration screens against the local world (tools/world) on loopback: a first
// login with a typed account stores the plaza fields and reaches the lobby, a new run in the same
// home offers the remembered account, a wrong password shows the server's text, a registration
// sends the typed passwords, logs on again and reaches the lobby, a logon the server never answers
// ends after ten seconds, counted afresh for each logon; no password or digest is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "game/handle/WorldProcess.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "platform/linux/LinuxPaths.h"
#include "ui/LoginLayer.h"
#include "ui/RegisterLayer.h"
#include "ui/RememberedAccounts.h"

namespace {

using handle_test::digestField;

using handle_test::LogCapture;
using handle_test::md5Hex;
using handle_test::occurrences;
using handle_test::widen;
using login_test::LoginScreenTest;

// A name of the longest length the registration takes.
const std::string kLongAccount(32, 'L');
const std::vector<std::string> kWorldOptions = {"--service", "login", "--account", "tester:secret123",
                                                "--account", "测试员:secret123", "--max-lifetime", "120"};
const std::vector<std::string> kSecrets = {"secret123", "wrongpass", "abc123", login_test::kDefaultBankPassword};

std::vector<uint8_t> bytesOf(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

class LoginWorldTest : public LoginScreenTest {
protected:
    void SetUp() override
    {
        LoginScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::vector<std::string> options = kWorldOptions;
        const std::vector<std::string> more = silences();
        options.insert(options.end(), more.begin(), more.end());
        ASSERT_TRUE(world.start(options)) << world.log();
        port = std::to_string(world.port());
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, port.c_str(), 1);
    }
    void TearDown() override
    {
        LoginScreenTest::TearDown();
        ::unsetenv(reef::CSocketMission::kLoginHostVariable);
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
        const std::string worldLog = world.stop();
        EXPECT_EQ(occurrences(worldLog, "check failure:"), 0u) << worldLog;
        // Neither the client's nor the world's log holds a password or its digest.
        for (const std::string& secret : kSecrets) {
            for (const std::string& text : {secret, md5Hex(secret)}) {
                EXPECT_EQ(LogCapture::all().find(text), std::string::npos) << text;
                EXPECT_EQ(worldLog.find(text), std::string::npos) << text;
            }
        }
    }

    // The world's options for the requests it leaves unanswered.
    virtual std::vector<std::string> silences() const { return {}; }

    // Types the credentials, optionally ticks the remember box, and presses the login button.
    void logIn(LoginLayer* layer, const std::string& account, const std::string& password, bool remember)
    {
        field(layer, LoginLayer::kAccountFieldName)->setString(account);
        field(layer, LoginLayer::kPasswordFieldName)->setString(password);
        if (remember) {
            tapNode(layer->getChildByName(LoginLayer::kCheckBoxName));
        }
        tapNode(layer->getChildByName(LoginLayer::kLoginButtonName));
    }
    bool reachedLobby()
    {
        return frames([] { return runningSceneName() == "RoomLayer"; });
    }
    static ::testing::AssertionResult storedPlazaFields(const std::string& account, const std::string& password)
    {
        ClientPlazz* plaza = ClientPlazz::getInstance();
        if (bytesOf(plaza->GetAccounts(), kAccountBytes) != handle_test::field(widen(account), kAccountBytes)) {
            return ::testing::AssertionFailure() << "account field";
        }
        if (bytesOf(plaza->GetPassword(), kPasswordBytes) != digestField(password)) {
            return ::testing::AssertionFailure() << "password digest field";
        }
        if (bytesOf(plaza->GetSecondPassword(), kPasswordBytes) != digestField(login_test::kDefaultBankPassword)) {
            return ::testing::AssertionFailure() << "bank password digest field";
        }
        return ::testing::AssertionSuccess();
    }

    handle_test::WorldProcess world;
    std::string port;
};

TEST_F(LoginWorldTest, AFirstLoginIsRememberedAndANewRunInTheSameHomeLogsOnWithIt)
{
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    logIn(layer, "tester", "secret123", true);
    EXPECT_TRUE(layer->isWaitingForLink());
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_TRUE(storedPlazaFields("tester", "secret123"));
    EXPECT_EQ(LogCapture::count("Login tester"), 1u);
    EXPECT_EQ(LogCapture::count("BaseLoginLayer::Callback"), 1u);
    EXPECT_EQ(occurrences(world.log(), "logon of 'tester'"), 1u);

    // The password went to the owner-only store, not to the user defaults.
    const std::string storePath = reef::SecureStore::getInstance()->getPath();
    EXPECT_EQ(login_test::fileMode(storePath), 0600u);
    EXPECT_NE(login_test::readFile(storePath).find("secret123"), std::string::npos);
    const std::string defaults =
        login_test::readFile(reef::LinuxPaths::configDirectory() + reef::UserDefault::kStoreFileName);
    EXPECT_NE(defaults.find("tester"), std::string::npos);
    EXPECT_EQ(defaults.find("secret123"), std::string::npos);

    // A new run in the same home: the list offers the account, and picking it logs on.
    login_test::TemporaryHome::newRun();
    ClientPlazz::getInstance()->ClearLoginInfo();
    kernel->Close();
    layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    tapNode(layer->getChildByName(LoginLayer::kArrowName));
    reef::test::drawFrame();  // the list lays its items out
    auto* list = dynamic_cast<reef::ui::ListView*>(layer->getChildByName(LoginLayer::kListName));
    ASSERT_EQ(list->getItems().size(), 1);
    tapNode(list->getItem(0)->getChildByTag(LoginLayer::kNameTextTag));
    EXPECT_EQ(field(layer, LoginLayer::kPasswordFieldName)->getString(), "secret123");
    tapNode(layer->getChildByName(LoginLayer::kLoginButtonName));
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_TRUE(storedPlazaFields("tester", "secret123"));
    EXPECT_EQ(occurrences(world.log(), "logon of 'tester'"), 2u);
}

// A run whose start-up gave the kernel no scheduler: the login polls its link on the director's.
TEST_F(LoginWorldTest, TheLinkIsPolledOnTheDirectorsSchedulerWhenTheKernelHasNone)
{
    CClientKernel::SetScheduler(nullptr);
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    logIn(layer, "tester", "secret123", false);
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_EQ(CClientKernel::GetScheduler(), reef::Director::getInstance()->getScheduler());
}

// The widget's UTF-8 reaches the account field as UTF-16LE units, which the world compares.
TEST_F(LoginWorldTest, AChineseAccountLogsOn)
{
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    logIn(layer, "测试员", "secret123", false);
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_EQ(bytesOf(ClientPlazz::getInstance()->GetAccounts(), kAccountBytes),
              handle_test::field(u"测试员", kAccountBytes));
    EXPECT_EQ(occurrences(world.log(), "logon of '测试员'"), 1u) << world.log();
}

// A registered name of 32 bytes fills all 32 units of the account field (it has no terminator), in
// the register request and in the logons that follow.
TEST_F(LoginWorldTest, ARegisteredNameOfThirtyTwoBytesKeepsEveryCharacter)
{
    auto* layer = show<RegisterLayer>(RegisterLayer::scene());
    ASSERT_NE(layer, nullptr);
    field(layer, RegisterLayer::kAccountFieldName)->setString(kLongAccount);
    field(layer, RegisterLayer::kPasswordFieldName)->setString("abc123");
    field(layer, RegisterLayer::kConfirmFieldName)->setString("abc123");
    tapNode(layer->getChildByName(RegisterLayer::kConfirmButtonName));
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_EQ(occurrences(world.log(), "registered '" + kLongAccount + "'"), 1u) << world.log();
    EXPECT_EQ(occurrences(world.log(), "logon of '" + kLongAccount + "'"), 2u) << world.log();
    EXPECT_EQ(bytesOf(ClientPlazz::getInstance()->GetAccounts(), kAccountBytes),
              handle_test::field(widen(kLongAccount), kAccountBytes));
}

TEST_F(LoginWorldTest, AWrongPasswordShowsTheServersTextAndLeavesTheFieldsEmpty)
{
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    logIn(layer, "tester", "wrongpass", true);
    ASSERT_TRUE(frames([&] { return !tipText(layer).empty(); })) << world.log();
    EXPECT_EQ(tipText(layer), "帐号或密码错误");
    EXPECT_FALSE(layer->isNetWaiting());
    EXPECT_EQ(runningSceneName(), "LoginLayer");
    EXPECT_EQ(field(layer, LoginLayer::kAccountFieldName)->getString(), "");
    EXPECT_EQ(field(layer, LoginLayer::kPasswordFieldName)->getString(), "");
    EXPECT_EQ(occurrences(world.log(), "logon refused for 'tester'"), 1u);
}

// Each logon has its own ten seconds: the time a refused one waited for its answer is not taken
// from the next. The answers are left unread (the link polled on a scheduler nobody steps) while
// the screen's frames run.
TEST_F(LoginWorldTest, EachLogonWaitsTenSecondsForItsAnswerWhateverTheOneBeforeWaited)
{
    reef::Scheduler parked;
    reef::Scheduler* director = reef::Director::getInstance()->getScheduler();
    // Undrawn frames until the link is up, then, with the link's poll parked, until the screen has
    // queued its logon: a poll writes what was queued and then reads, so a logon written by a running
    // poll could be answered and read within the same frame. Parked, the logon goes out with the
    // first poll after the wait.
    auto untilQueued = [&](LoginLayer* layer) {
        ISocketEngine* link = CClientKernel::getInstance()->GetSocketEngine();
        for (int i = 0; i < 2500 && !link->IsConnected(); ++i) {
            frame(0.02f);
        }
        CClientKernel::SetScheduler(&parked);
        for (int i = 0; i < 10 && !layer->isWaitingForReply(); ++i) {
            frame(0.02f);
        }
        CClientKernel::SetScheduler(director);
        return layer->isWaitingForReply();
    };
    auto waitUnread = [&](float seconds) {
        CClientKernel::SetScheduler(&parked);
        for (float waited = 0.0f; waited < seconds; waited += 0.5f) {
            frame(0.5f);
        }
        CClientKernel::SetScheduler(director);
    };
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    logIn(layer, "tester", "wrongpass", false);
    ASSERT_TRUE(untilQueued(layer)) << world.log();
    waitUnread(9.5f);
    ASSERT_TRUE(layer->isWaitingForReply());
    ASSERT_TRUE(frames([&] { return !tipText(layer).empty(); })) << world.log();
    EXPECT_EQ(tipText(layer), "帐号或密码错误");

    logIn(layer, "tester", "secret123", false);
    ASSERT_TRUE(untilQueued(layer)) << world.log();
    waitUnread(9.5f);
    EXPECT_TRUE(layer->isWaitingForReply());
    EXPECT_EQ(messageBoxText(layer), "");
    ASSERT_TRUE(reachedLobby()) << world.log();
}

// The login server takes the first logon and never answers it.
class SilentLoginWorldTest : public LoginWorldTest {
protected:
    std::vector<std::string> silences() const override { return {"--silent-logon", "1"}; }
};

TEST_F(SilentLoginWorldTest, ALogonWithoutAnAnswerEndsAfterTenSecondsAndTheScreenTakesInputAgain)
{
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    logIn(layer, "tester", "secret123", false);
    ASSERT_TRUE(frames([&] { return layer->isWaitingForReply(); })) << world.log();
    for (int i = 0; i < 19; ++i) {
        frame(0.5f);  // 9.5 s since the logon went out (and the drawn frames' few ms): still waiting
    }
    // The world has the logon and leaves it (frames without game time: the link's traffic only).
    for (int i = 0; i < 2500 && occurrences(world.log(), "logon of 'tester' silenced: no answer") == 0; ++i) {
        frame(0.0f);
    }
    ASSERT_EQ(occurrences(world.log(), "logon of 'tester' silenced: no answer"), 1u) << world.log();
    EXPECT_TRUE(layer->isWaitingForReply());
    EXPECT_TRUE(layer->getChildByName(CBaseLayer::kNetWaitingName)->isVisible());
    EXPECT_EQ(messageBoxText(layer), "");
    frame(0.6f);
    // The link is closed, the screen says so, and once the box is dismissed the spinner goes.
    EXPECT_FALSE(layer->isWaitingForReply());
    EXPECT_FALSE(CClientKernel::getInstance()->GetSocketEngine()->IsConnected());
    EXPECT_EQ(messageBoxText(layer), BaseLoginLayer::kNoReplyText);
    pressMessageBoxOk(layer);
    frame(0.02f);
    EXPECT_FALSE(layer->isNetWaiting());
    EXPECT_FALSE(layer->getChildByName(CBaseLayer::kNetWaitingName)->isVisible());
    // The fields and the button work again: the next logon is answered and leads to the lobby.
    layer->removeChildByName(CBaseLayer::kMessageBoxName);
    logIn(layer, "tester", "secret123", false);
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_EQ(occurrences(world.log(), "logon of 'tester' (user"), 1u);
}

TEST_F(LoginWorldTest, ARegistrationSendsTheTypedPasswordLogsOnAgainAndReachesTheLobby)
{
    auto* login = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(login, nullptr);
    tapNode(login->getChildByName(LoginLayer::kRegisterButtonName));
    ASSERT_TRUE(frames([] { return runningSceneName() == "RegisterLayer"; }));
    auto* layer = dynamic_cast<RegisterLayer*>(
        reef::Director::getInstance()->getRunningScene()->getChildByName("mainLayer"));
    ASSERT_NE(layer, nullptr);
    layer->retain();
    field(layer, RegisterLayer::kAccountFieldName)->setString("newbie_1");
    field(layer, RegisterLayer::kPasswordFieldName)->setString("abc123");
    field(layer, RegisterLayer::kConfirmFieldName)->setString("abc123");
    field(layer, RegisterLayer::kIdCardFieldName)->setString("110101199001011234");
    tapNode(layer->getChildByName(RegisterLayer::kConfirmButtonName));
    ASSERT_TRUE(frames([&] { return occurrences(world.log(), "registered 'newbie_1'") == 1; })) << world.log();
    // The typed password left the screen's memory once it was sent; the fields are empty but the
    // identity card's.
    EXPECT_EQ(bytesOf(layer->sentPasswordField(), kPasswordBytes), std::vector<uint8_t>(kPasswordBytes, 0));
    EXPECT_EQ(field(layer, RegisterLayer::kAccountFieldName)->getString(), "");
    EXPECT_EQ(field(layer, RegisterLayer::kPasswordFieldName)->getString(), "");
    EXPECT_EQ(field(layer, RegisterLayer::kConfirmFieldName)->getString(), "");
    EXPECT_EQ(field(layer, RegisterLayer::kIdCardFieldName)->getString(), "110101199001011234");
    layer->release();

    // The world keeps the digest of what it received: the logon with md5("abc123") that follows
    // the registration succeeds only if the request carried the password as typed.
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_EQ(occurrences(world.log(), "logon of 'newbie_1'"), 2u);
    EXPECT_TRUE(storedPlazaFields("newbie_1", "abc123"));
    EXPECT_EQ(RememberedAccounts().count(), 0) << "a registration remembers nothing";
}

TEST_F(LoginWorldTest, ATakenNameShowsTheServersText)
{
    auto* layer = show<RegisterLayer>(RegisterLayer::scene());
    ASSERT_NE(layer, nullptr);
    field(layer, RegisterLayer::kAccountFieldName)->setString("tester");
    field(layer, RegisterLayer::kPasswordFieldName)->setString("abc123");
    field(layer, RegisterLayer::kConfirmFieldName)->setString("abc123");
    tapNode(layer->getChildByName(RegisterLayer::kConfirmButtonName));
    ASSERT_TRUE(frames([&] { return !tipText(layer).empty(); })) << world.log();
    EXPECT_EQ(tipText(layer), "帐号已存在");
    EXPECT_EQ(runningSceneName(), "RegisterLayer");

    // The refusal was the registration's reply: the player's next logon is an ordinary one, sent
    // once, not taken for a registration's logon that closes the link and logs on a second time.
    auto* login = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(login, nullptr);
    logIn(login, "tester", "secret123", false);
    // A logon taken for a registration's reaches the lobby only through the second one.
    ASSERT_TRUE(reachedLobby()) << world.log();
    EXPECT_EQ(occurrences(world.log(), "logon of 'tester' (user"), 1u) << world.log();
}

}  // namespace
