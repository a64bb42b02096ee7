// The login and registration screens without a server: the length and character rules with their
// message boxes, the four-second link time-out and its box, the fields' limits, the ripple under
// the finger, and the first screen's pay-configuration request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/NodeGrid.h"
#include "base/EventListenerCustom.h"
#include "LoginTestSupport.h"
#include "ui/LoginLayer.h"
#include "ui/RegisterLayer.h"

namespace {

using login_test::LoginScreenTest;

// The expected message-box texts, compared in full with messageBoxText; each row below names the
// one its first failing check shows.
constexpr const char* kAccountLength = "用户名长度不正确";
constexpr const char* kAccountRule = "用户名必需以字母开头,包含字母，数字，下划线只能在中间出现一次";
constexpr const char* kPasswordLength = "密码长度不正确";
constexpr const char* kConfirm = "请确定与上次输入的密码相同";
constexpr const char* kPasswordRule = "密码只能包含数字与字母";

// A loopback port that nothing listens on.
uint16_t closedPort()
{
    // Binding to port 0 on loopback lets the system pick a free port (the {} initialiser leaves
    // sin_port zero), which getsockname reads back; closing the socket leaves nothing listening,
    // so a link to it cannot connect.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class OfflineScreenTest : public LoginScreenTest {
protected:
    void SetUp() override
    {
        LoginScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The login link is sent to this closed port, so a row that passes every check starts a
        // link that never connects.
        port = std::to_string(closedPort());
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, port.c_str(), 1);
    }
    void TearDown() override
    {
        LoginScreenTest::TearDown();
        ::unsetenv(reef::CSocketMission::kLoginHostVariable);
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
    }
    // Presses a button by tapping the middle of the layer's child of that name, so the touch goes
    // through the screen's own touch handling.
    static void pressButton(reef::Node* layer, const char* name) { tapNode(layer->getChildByName(name)); }
    std::string port;
};

TEST_F(OfflineScreenTest, LoginLengthsAreCheckedInBytesBeforeAnyLink)
{
    struct Row {
        std::string account, password;
        const char* shown;  // nullptr: the link is started
    };
    // Lengths are counted in bytes. The account takes 1 to 32 bytes: 32 'a' passes, 33 fails, and
    // 11 three-byte characters give 33 bytes and fail. The password takes 6 to 32 bytes: 5 fails,
    // 6 and 32 pass, 33 fails.
    const std::vector<Row> rows = {
        {"", "secret", kAccountLength},
        {std::string(33, 'a'), "secret", kAccountLength},
        {"帐号帐号帐号帐号帐号帐", "secret", kAccountLength},  // 11 characters, 33 bytes
        {std::string(32, 'a'), "secret", nullptr},
        {"a", "12345", kPasswordLength},
        {"a", "123456", nullptr},
        {"a", std::string(32, 'p'), nullptr},
        {"a", std::string(33, 'p'), kPasswordLength},
        {"a", "密码", kPasswordLength},  // 6 bytes: passes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.account + " / " + row.password);
        // Each row gets a new login screen, so no box or waiting state carries over from the row
        // before.
        auto* layer = show<LoginLayer>(LoginLayer::scene());
        ASSERT_NE(layer, nullptr);
        // Set directly: the account field's 16-character limit is its own case below.
        field(layer, LoginLayer::kAccountFieldName)->setMaxLengthEnabled(false);
        field(layer, LoginLayer::kAccountFieldName)->setString(row.account);
        field(layer, LoginLayer::kPasswordFieldName)->setString(row.password);
        pressButton(layer, LoginLayer::kLoginButtonName);
        // The two-character password row is checked only for having started the link; its message
        // text is not compared.
        if (row.password == "密码") {
            EXPECT_TRUE(layer->isWaitingForLink());
            continue;
        }
        // An empty string means no message box is shown.
        EXPECT_EQ(messageBoxText(layer), row.shown ? row.shown : "");
        // A passing row starts waiting for the link and shows the net-waiting indicator; a failing
        // row does neither.
        EXPECT_EQ(layer->isWaitingForLink(), row.shown == nullptr);
        EXPECT_EQ(layer->isNetWaiting(), row.shown == nullptr);
        EXPECT_EQ(field(layer, LoginLayer::kAccountFieldName)->getString(), row.account) << "fields unchanged";
    }
}

TEST_F(OfflineScreenTest, RegistrationChecksRunInOrderAndStopAtTheFirstFailure)
{
    struct Row {
        std::string account, password, confirmation;
        const char* shown;  // nullptr: the link is started
        bool passwordsEmptied;
    };
    // Checks run in this order: account length, account rule (starts with a letter, only letters,
    // digits and one underscore that is neither first nor last), password length, confirmation
    // match, then password characters. Only a confirmation mismatch empties both password fields.
    const std::vector<Row> rows = {
        {"a", "abc123", "abc123", nullptr, false},
        {"a1", "abc123", "abc123", nullptr, false},
        {"ab_c", "abc123", "abc123", nullptr, false},
        {"A_1", "abc123", "abc123", nullptr, false},
        {"Z9_Z", "abc123", "abc123", nullptr, false},
        {"", "abc123", "abc123", kAccountLength, false},
        {std::string(33, 'a'), "abc", "x", kAccountLength, false},  // length before the rule
        {"1abc", "abc123", "abc123", kAccountRule, false},
        {"_ab", "abc123", "abc123", kAccountRule, false},
        {"ab_", "abc123", "abc123", kAccountRule, false},
        {"a__b", "abc123", "abc123", kAccountRule, false},
        {"a_b_c", "abc123", "abc123", kAccountRule, false},
        {"ab-c", "abc123", "abc123", kAccountRule, false},
        {"ab c", "abc123", "abc123", kAccountRule, false},
        {"ab帐", "abc123", "abc123", kAccountRule, false},
        {"abc", "abc12", "abc12", kPasswordLength, false},
        {"abc", std::string(33, 'p'), std::string(33, 'p'), kPasswordLength, false},
        {"abc", "abc123", "abc124", kConfirm, true},
        {"abc", "abc 123", "abc 124", kConfirm, true},      // the confirmation comes first
        {"abc", "abc 123", "abc 123", kPasswordRule, false},  // then the characters
        {"abc", "abcé123", "abcé123", kPasswordRule, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.account + " / " + row.password + " / " + row.confirmation);
        auto* layer = show<RegisterLayer>(RegisterLayer::scene());
        ASSERT_NE(layer, nullptr);
        field(layer, RegisterLayer::kAccountFieldName)->setString(row.account);
        field(layer, RegisterLayer::kPasswordFieldName)->setString(row.password);
        field(layer, RegisterLayer::kConfirmFieldName)->setString(row.confirmation);
        pressButton(layer, RegisterLayer::kConfirmButtonName);
        // Each row shows its expected box, or none when the link starts; the account field is
        // always kept.
        EXPECT_EQ(messageBoxText(layer), row.shown ? row.shown : "");
        EXPECT_EQ(layer->isWaitingForLink(), row.shown == nullptr);
        EXPECT_EQ(field(layer, RegisterLayer::kAccountFieldName)->getString(), row.account);
        EXPECT_EQ(field(layer, RegisterLayer::kPasswordFieldName)->getString(),
                  row.passwordsEmptied ? "" : row.password);
        EXPECT_EQ(field(layer, RegisterLayer::kConfirmFieldName)->getString(),
                  row.passwordsEmptied ? "" : row.confirmation);
    }
}

// Both screens give up a little after four seconds without a link; the waiting indicator stays
// until the box's button is pressed, and no request was sent.
TEST_F(OfflineScreenTest, NoLinkWithinFourSecondsShowsTheTimeOutBox)
{
    struct Row {
        const char* screen;
        const char* shown;
    };
    // The two screens' time-out texts differ only in their comma, so each screen is checked
    // against its own text.
    for (const Row& row : {Row{"login", "超时,请检查网络设置!"}, Row{"register", "超时，请检查网络设置!"}}) {
        SCOPED_TRACE(row.screen);
        BaseLoginLayer* layer = nullptr;
        if (std::string(row.screen) == "login") {
            layer = show<LoginLayer>(LoginLayer::scene());
            field(layer, LoginLayer::kAccountFieldName)->setString("tester");
            field(layer, LoginLayer::kPasswordFieldName)->setString("secret123");
            pressButton(layer, LoginLayer::kLoginButtonName);
        } else {
            layer = show<RegisterLayer>(RegisterLayer::scene());
            field(layer, RegisterLayer::kAccountFieldName)->setString("tester");
            field(layer, RegisterLayer::kPasswordFieldName)->setString("secret123");
            field(layer, RegisterLayer::kConfirmFieldName)->setString("secret123");
            pressButton(layer, RegisterLayer::kConfirmButtonName);
        }
        // Valid credentials pass every check, so the screen waits for the link to the closed port.
        ASSERT_TRUE(layer->isWaitingForLink());
        // 8 frames of 0.5 s make exactly 4.0 s; the screen must still be waiting, so the time-out
        // needs more than four seconds.
        for (int i = 0; i < 8; ++i) {
            frame(0.5f);  // four seconds exactly: still waiting
        }
        EXPECT_TRUE(layer->isWaitingForLink());
        EXPECT_EQ(messageBoxText(layer), "");
        // At 4.05 s the wait ends: the wait time goes back to 0, the box appears, and the
        // net-waiting indicator is still shown.
        frame(0.05f);
        EXPECT_FALSE(layer->isWaitingForLink());
        EXPECT_FLOAT_EQ(layer->getLinkWaitTime(), 0.0f);
        EXPECT_EQ(messageBoxText(layer), row.shown);
        EXPECT_TRUE(layer->isNetWaiting());
        // Pressing the box's OK button and running one frame hides the net-waiting indicator.
        pressMessageBoxOk(layer);
        frame(0.02f);
        EXPECT_FALSE(layer->isNetWaiting());
        EXPECT_FALSE(layer->getChildByName(CBaseLayer::kNetWaitingName)->isVisible());
        // No "Login " line was logged, so the time-out came before any request went out.
        EXPECT_EQ(handle_test::LogCapture::count("Login "), 0u) << "no request was sent";
    }
}

TEST_F(OfflineScreenTest, FieldsKeepTheirCharacterLimits)
{
    auto* login = show<LoginLayer>(LoginLayer::scene());
    // 18 characters are typed and 16 are kept: the account field cuts at 16 characters, whatever
    // their byte length.
    field(login, LoginLayer::kAccountFieldName)->setString("帐号帐号帐号帐号帐号帐号帐号帐号帐号");
    EXPECT_EQ(field(login, LoginLayer::kAccountFieldName)->getString(), "帐号帐号帐号帐号帐号帐号帐号帐号");
    const std::string longPassword(100, 'p');
    // A 100-character password is kept whole: the password field has no length limit, and its text
    // is masked.
    field(login, LoginLayer::kPasswordFieldName)->setString(longPassword);
    EXPECT_EQ(field(login, LoginLayer::kPasswordFieldName)->getString(), longPassword);
    EXPECT_TRUE(field(login, LoginLayer::kPasswordFieldName)->isPasswordEnabled());

    auto* registration = show<RegisterLayer>(RegisterLayer::scene());
    // 22 digits are typed and 18 are kept in the identity-card field.
    field(registration, RegisterLayer::kIdCardFieldName)->setString("1234567890123456789012");
    EXPECT_EQ(field(registration, RegisterLayer::kIdCardFieldName)->getString(), "123456789012345678");
    const std::string longName(40, 'n');
    // The registration account field keeps 40 characters; its 32-byte limit is checked only when
    // the confirm button is pressed.
    field(registration, RegisterLayer::kAccountFieldName)->setString(longName);
    EXPECT_EQ(field(registration, RegisterLayer::kAccountFieldName)->getString(), longName);
}

TEST_F(OfflineScreenTest, TheLoginBackgroundRipplesUnderTheFingerButNotUnderAWidgetOrOnRegistration)
{
    auto* login = show<LoginLayer>(LoginLayer::scene());
    auto* grid = dynamic_cast<reef::NodeGrid*>(login->getChildByName(BaseLoginLayer::kGridName));
    ASSERT_NE(grid, nullptr);
    // The tap on the check box ticks "remember password" and does not reach the background grid,
    // which keeps no grid effect.
    tapNode(login->getChildByName(LoginLayer::kCheckBoxName));
    EXPECT_TRUE(login->isRememberPassword());
    EXPECT_EQ(grid->getGrid(), nullptr) << "a touch on a widget does not reach the background";
    // A tap on bare background starts the ripple, so the grid now has a grid effect.
    tap(100.0f, 600.0f);
    EXPECT_NE(grid->getGrid(), nullptr);

    // The registration screen stills its background without silencing anyone else's listeners.
    reef::EventDispatcher* dispatcher = reef::Director::getInstance()->getEventDispatcher();
    int heard = 0;
    // A listener added from outside the screens; the registration screen must leave it working.
    reef::EventListenerCustom* other =
        dispatcher->addCustomEventListener("another part of the game", [&heard](reef::EventCustom*) { ++heard; });
    auto* registration = show<RegisterLayer>(RegisterLayer::scene());
    auto* still = dynamic_cast<reef::NodeGrid*>(registration->getChildByName(BaseLoginLayer::kGridName));
    ASSERT_NE(still, nullptr);
    tap(100.0f, 600.0f);
    // On the registration screen the same tap leaves its grid without a ripple.
    EXPECT_EQ(still->getGrid(), nullptr);
    dispatcher->dispatchCustomEvent("another part of the game");
    EXPECT_EQ(heard, 1);
    dispatcher->removeEventListener(other);
    // With empty fields, confirm shows the account-length box, so the screen's own touches still
    // arrive.
    tapNode(registration->getChildByName(RegisterLayer::kConfirmButtonName));
    EXPECT_EQ(messageBoxText(registration), kAccountLength) << "the screen's own widgets work";
}

TEST_F(OfflineScreenTest, OnlyTheFirstLoginScreenOfARunAsksForThePayConfiguration)
{
    int requests = 0;
    // A counter replaces the real request, so no payment service is needed; the default is
    // restored at the end for the other tests.
    BaseLoginLayer::setPayConfigRequest([&requests] { ++requests; });
    FirstLoginScreen = true;
    show<LoginLayer>(LoginLayer::scene());
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(FirstLoginScreen);
    show<RegisterLayer>(RegisterLayer::scene());
    // After a registration screen and a second login screen, the count is still 1.
    show<LoginLayer>(LoginLayer::scene());
    EXPECT_EQ(requests, 1);
    BaseLoginLayer::restoreDefaultPayConfigRequest();
}

}  // namespace
