// The deposit and withdrawal dialogs against the local world (tools/world): the bank's figures asked
// for on opening, the amount checks and their messages, amounts past 32 bits, deposits and
// withdrawals that move gold in the world, the tabs, a refused request that leaves the dialog idle,
// a request the bank never answers ending after its time-out (a late answer only updating the
// figures), a transfer the bank carried out with its answer lost or late (its result not known, no
// gold moved again until the late answer or fresh figures came), a held payment's text on screen as
// the lobby's bank button opens the bank, and the back key's quit question.
// Neither password nor digest reaches the client's or the world's log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/LabelAtlas.h"
#include "2d/LabelTTF.h"
#include "2d/Scene.h"
#include "ScreensTestSupport.h"
#include "base/EventKeyboard.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "game/handle/KernelReset.h"
#include "game/handle/Screens.h"
#include "game/handle/WorldProcess.h"
#include "handle/BankMessages.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/MoneyInFlight.h"
#include "handle/PopupLayer.h"
#include "handle/TextEncoding.h"
#include "2d/Menu.h"
#include "support/AssetPack.h"
#include "platform/UserDefault.h"
#include "support/FreshMoneyRecord.h"
#include "support/HeadlessDirector.h"
#include "ui/BankLog.h"
#include "ui/BankPasswordDigest.h"
#include "ui/ChangeBankPWD.h"
#include "ui/Deposit.h"
#include "ui/Subsidize.h"
#include "ui/LobbyGlobals.h"
#include "ui/Text.h"
#include "ui/TextField.h"
#include "ui/WithdrawingMoney.h"

namespace {

using handle_test::digestField;
using handle_test::field;
using handle_test::LogCapture;
using handle_test::md5Hex;
using handle_test::occurrences;
using handle_test::WorldProcess;
using reef::Vec2;

constexpr const char* kPassword = "secret";
constexpr const char* kBankPassword = "banksecret";
// Carried gold past the 32-bit range, so that figures cut to 32 bits show.
constexpr int64_t kStartGold = 5000000000LL;
const std::string kDeposits = "recv main=3 sub=400";
const std::string kWithdrawals = "recv main=3 sub=401";

class BankWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (reef::test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(reef::test::useAssetPack()) << "the asset pack is not built";
        capture = std::make_unique<LogCapture>();
        reef::test::forgetMoneyInFlight();
        reef::Director::getInstance()->setClock([](reef::Director::TimeOfDay*) { return false; });
        design = std::make_unique<screens_test::GameDesignSize>();
        kernel = handle_test::resetKernel(*reef::Director::getInstance()->getScheduler());
        mission = kernel->GetSocketMission();
        // The lobby's bank password probe has been answered before any dialog opens (the dialogs build
        // the lobby underneath, which would otherwise send it again).
        BankPasswordCheckPending = 0;
        BankPasswordReady = 0;
        BankQueryPending = 0;
        const std::string account = std::string("tester:") + kPassword + ":" + kBankPassword + ":" +
                                    std::to_string(kStartGold);
        std::vector<std::string> options = {"--service", "login", "--account", account, "--account", "friend:pw",
                                            "--heartbeat-interval", "0.3", "--idle-timeout", "30", "--max-lifetime",
                                            "120"};
        for (const std::string& sub : silencedBankRequests()) {
            options.insert(options.end(), {"--silent-bank", sub});
        }
        for (const std::string& option : bankAnswerFaults()) {
            options.push_back(option);
        }
        ASSERT_TRUE(world.start(options)) << world.log();
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, std::to_string(world.port()).c_str(), 1);
        ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField(kPassword).data());
        ClientPlazz::getInstance()->SetSecondPassword(digestField(kBankPassword).data());
        ASSERT_TRUE(mission->CreateConnect());
        ASSERT_TRUE(poll([&] { return kernel->GetSocketEngine()->IsConnected(); }));
        mission->SendSocketLogin(&login);
        ASSERT_TRUE(poll([&] { return !login.events.empty(); })) << world.log();
        ASSERT_EQ(kernel->GetSelfUserItem()->GetUserScore(), kStartGold);
    }

    void TearDown() override
    {
        if (kernel == nullptr) {
            return;
        }
        reef::test::drawFrame(reef::Scene::create());
        reef::test::drawFrame();
        mission->ReleaseCallbacks(&login);
        handle_test::releaseKernel();
        reef::test::forgetMoneyInFlight();
        reef::Director::getInstance()->setClock(nullptr);
        design.reset();
        ::unsetenv(reef::CSocketMission::kLoginHostVariable);
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
        ClientPlazz::getInstance()->ClearLoginInfo();
        const std::string log = world.stop();
        EXPECT_EQ(occurrences(log, "check failure:"), 0u) << log;
        for (const std::string& secret : {md5Hex(kBankPassword), md5Hex(kPassword), md5Hex(std::string(32, 'p')), md5Hex("newbank")}) {
            EXPECT_EQ(LogCapture::all().find(secret), std::string::npos);
            EXPECT_EQ(log.find(secret), std::string::npos);
        }
        for (const std::string& typed : {std::string(kBankPassword), std::string(32, 'p'), std::string("newbank")}) {
            EXPECT_EQ(LogCapture::all().find(typed), std::string::npos) << typed;
        }
    }

    // The sub commands of the bank requests the world leaves unanswered (the first of each).
    virtual std::vector<std::string> silencedBankRequests() const { return {}; }
    // Options of the world that lose or delay bank answers of requests it carries out.
    virtual std::vector<std::string> bankAnswerFaults() const { return {}; }

    void frame(float dt = 0.02f)
    {
        reef::Director::getInstance()->getScheduler()->update(dt);
        reef::test::drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool poll(const std::function<bool()>& done, int budget = 2500)
    {
        for (int i = 0; i < budget && !done(); ++i) {
            frame();
        }
        return done();
    }
    template <typename Dialog>
    Dialog* show(reef::Scene* scene)
    {
        reef::test::drawFrame(scene);
        reef::test::drawFrame();
        return dynamic_cast<Dialog*>(scene->getChildByName(CGameBanker::kMainLayerName));
    }
    template <typename Dialog>
    static Dialog* running()
    {
        reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
        return scene != nullptr ? dynamic_cast<Dialog*>(scene->getChildByName(CGameBanker::kMainLayerName)) : nullptr;
    }
    static void tapNode(reef::Node* node)
    {
        ASSERT_NE(node, nullptr);
        const reef::Size size = node->getContentSize();
        const Vec2 at = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, at.x, at.y);
        screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, at.x, at.y);
    }
    static void type(reef::Node* dialog, const char* name, const std::string& text)
    {
        auto* field = dynamic_cast<reef::ui::TextField*>(dialog->getChildByName(name));
        ASSERT_NE(field, nullptr) << name;
        field->setString(text);
    }
    static std::string text(reef::Node* dialog, const char* name)
    {
        if (auto* label = dynamic_cast<reef::ui::Text*>(dialog->getChildByName(name))) {
            return label->getString();
        }
        if (auto* input = dynamic_cast<reef::ui::TextField*>(dialog->getChildByName(name))) {
            return input->getString();
        }
        return "(no " + std::string(name) + ")";
    }
    // Whether the dialog's message box stands above its tip (the bank's rate line or a refusal may
    // still be showing when the box opens); false without a box.
    static bool messageAboveTip(reef::Node* dialog)
    {
        reef::Node* box = dialog->getChildByName(CBaseLayer::kMessageBoxName);
        reef::Node* tip = dialog->getChildByName(CBaseLayer::kTipName);
        return box != nullptr && tip != nullptr && box->getLocalZOrder() > tip->getLocalZOrder();
    }
    // The text of the dialog's message box, which is then closed; empty without one.
    static std::string takeMessage(reef::Node* dialog)
    {
        auto* box = dynamic_cast<PopupLayer*>(dialog->getChildByName(CBaseLayer::kMessageBoxName));
        if (box == nullptr) {
            return "";
        }
        const std::string message = box->getLabelContentText() != nullptr ? box->getLabelContentText()->getString() : "?";
        dialog->removeChild(box);
        return message;
    }
    // The login server ends the link after some bank answers; the mission restores it with a silent
    // logon, which ends with the server list.
    static size_t logons() { return LogCapture::count("SUB_MB_LIST_FINISH 527"); }
    void awaitLogonAfter(size_t before)
    {
        ASSERT_TRUE(poll([&] { return logons() > before; })) << world.log();
    }
    // The deposit dialog as the bank button opens it: it asks for fresh figures, shows them, and the
    // link the answer ended is restored; null (with a failure) when the figures never came.
    CDeposit* depositWithFreshFigures()
    {
        const size_t before = logons();
        BankQueryPending = 1;
        auto* deposit = show<CDeposit>(CDeposit::scene());
        if (deposit == nullptr || !poll([&] { return deposit->isReady(); })) {
            ADD_FAILURE() << "no figures for the deposit dialog\n" << world.log();
            return nullptr;
        }
        awaitLogonAfter(before);
        return deposit;
    }
    // The text of the dialog's message box, left open; empty without one.
    static std::string takeMessageText(reef::Node* dialog)
    {
        auto* box = dynamic_cast<PopupLayer*>(dialog->getChildByName(CBaseLayer::kMessageBoxName));
        return box != nullptr && box->getLabelContentText() != nullptr ? box->getLabelContentText()->getString() : "";
    }
    size_t worldCount(const std::string& what) const { return occurrences(world.log(), what); }
    // The dialog waits ten seconds for the answer to the request the world logs `worldLine` for (the
    // line's first time in the log), with the spinner up and the tabs dead, then shows `message` and
    // is idle again.
    void expectTimeOutAfter(CBaseLayer* dialog, const std::function<bool()>& waiting, const std::string& worldLine,
                            const char16_t* message)
    {
        const size_t timeOuts = LogCapture::count("no answer within 10 s");
        for (int i = 0; i < 20; ++i) {
            frame(0.5f);  // ten seconds exactly, counted from the send: still waiting
        }
        // The world has the request and leaves it (frames without game time: the link's traffic only).
        for (int i = 0; i < 2500 && worldCount(worldLine) == 0; ++i) {
            frame(0.0f);
        }
        ASSERT_EQ(worldCount(worldLine), 1u) << world.log();
        EXPECT_TRUE(waiting()) << worldLine;
        EXPECT_TRUE(dialog->getChildByName(CBaseLayer::kNetWaitingName)->isVisible()) << worldLine;
        EXPECT_EQ(LogCapture::count("no answer within 10 s"), timeOuts) << worldLine;
        frame(0.1f);
        EXPECT_EQ(LogCapture::count("no answer within 10 s"), timeOuts + 1) << worldLine;
        EXPECT_FALSE(waiting()) << worldLine;
        EXPECT_FALSE(dialog->getChildByName(CBaseLayer::kNetWaitingName)->isVisible()) << worldLine;
        EXPECT_EQ(tipText(dialog), utf8(message)) << worldLine;
    }
    static std::string utf8(const char16_t* text)
    {
        return wa2u(text, (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
    }
    // The text the dialog's tip shows.
    static std::string tipText(CBaseLayer* dialog)
    {
        auto* tip = dynamic_cast<reef::ui::Text*>(dialog->getChildByName(CBaseLayer::kTipName));
        return tip != nullptr ? tip->getString() : std::string();
    }
    // The text the dialog's tip shows on screen: drawn in the running scene, visible and not faded
    // out; "(not on screen)" otherwise.
    static std::string tipOnScreen(CBaseLayer* dialog)
    {
        auto* tip = dynamic_cast<reef::ui::Text*>(dialog->getChildByName(CBaseLayer::kTipName));
        if (tip == nullptr || !tip->isRunning() || !tip->isVisible() || tip->getDisplayedOpacity() == 0) {
            return "(not on screen)";
        }
        return tip->getString();
    }
    // The bank's rate line as the world's figures bring it (it names the transfer's least amount).
    static std::string rateLine()
    {
        return u8"取款税率:0 - 转账税率:10 - 最低转账:" + std::to_string(CSubsidize::kMinimumTransfer);
    }
    // Whether the dialog's tip (the bank's rate line, a refusal) stands clear between its tabs and
    // the figure `figure` (the topmost the dialog writes), with the text it shows.
    static bool tipBetweenTabsAndFigures(CBaseLayer* dialog, const char* figure)
    {
        reef::Node* tip = dialog->getChildByName(CBaseLayer::kTipName);
        reef::Node* tab = dialog->getChildByName(CGameBanker::kDepositTabName);
        reef::Node* text = dialog->getChildByName(figure);
        if (tip == nullptr || tab == nullptr || text == nullptr || tipText(dialog).empty()) {
            return false;
        }
        const reef::Rect box = tip->getBoundingBox();
        return box.getMinY() > text->getBoundingBox().getMaxY() && box.getMaxY() < tab->getBoundingBox().getMinY();
    }
    // Taps confirm and waits for the dialog to be idle again after the world's answer.
    void confirmAndWait(CDeposit* dialog, const char* button)
    {
        tapNode(dialog->getChildByName(button));
        EXPECT_FALSE(dialog->isReady());
        ASSERT_TRUE(poll([&] { return dialog->isReady(); })) << world.log();
    }

    std::unique_ptr<LogCapture> capture;
    std::unique_ptr<screens_test::GameDesignSize> design;
    WorldProcess world;
    handle_test::RecordingScreen login;
    CClientKernel* kernel = nullptr;
    reef::CSocketMission* mission = nullptr;
};

TEST_F(BankWorld, DepositAsksForTheFiguresChecksTheAmountAndMovesGoldPastThirtyTwoBits)
{
    size_t before = logons();
    BankQueryPending = 1;
    reef::Scene* scene = CDeposit::scene();
    auto* dialog = dynamic_cast<CDeposit*>(scene->getChildByName(CGameBanker::kMainLayerName));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(BankQueryPending, 0);
    EXPECT_EQ(LogCapture::count("SendBankQueryInfo"), 1u);
    EXPECT_FALSE(dialog->isReady());
    EXPECT_TRUE(dialog->isNetWaiting());
    show<CDeposit>(scene);
    ASSERT_TRUE(poll([&] { return dialog->isReady(); })) << world.log();
    EXPECT_EQ(text(dialog, CDeposit::kCreditName), "5000000000");
    EXPECT_EQ(text(dialog, CDeposit::kBankName), "0");
    EXPECT_EQ(text(dialog, CDeposit::kAmountFieldName), "100000");
    // The world's rate line names the transfer dialog's own least amount.
    EXPECT_EQ(tipText(dialog), rateLine());
    awaitLogonAfter(before);
    // The rate line that follows the figures stands above them, clear of their fields.
    EXPECT_TRUE(tipBetweenTabsAndFigures(dialog, CDeposit::kCreditName)) << tipText(dialog);

    // Refused amounts: each shows the message and sends nothing.
    for (const char* typed : {"9999", "20000ab", "abc", "", "5000000001", "9223372036854775808",
                                     "18446744073709561616"}) {
        type(dialog, CDeposit::kAmountFieldName, typed);
        tapNode(dialog->getChildByName(CDeposit::kConfirmName));
        EXPECT_TRUE(messageAboveTip(dialog)) << typed;
        EXPECT_EQ(takeMessage(dialog), CDeposit::kNotEnoughCarried) << typed;
        EXPECT_TRUE(dialog->isReady()) << typed;
    }
    frame();
    EXPECT_EQ(worldCount(kDeposits), 0u);

    // The quick amounts and "all" (the carried gold rounded down to 10000).
    const std::pair<const char*, std::string> quick[] = {{CDeposit::kAmount50wName, "500000"},
                                                         {CDeposit::kAmount100wName, "1000000"},
                                                         {CDeposit::kAllName, "5000000000"},
                                                         {CDeposit::kAmount10wName, "100000"}};
    for (const auto& [button, amount] : quick) {
        tapNode(dialog->getChildByName(button));
        EXPECT_EQ(text(dialog, CDeposit::kAmountFieldName), amount) << button;
    }

    // Exactly the smallest deposit, then an amount past 32 bits.
    type(dialog, CDeposit::kAmountFieldName, "10000");
    confirmAndWait(dialog, CDeposit::kConfirmName);
    type(dialog, CDeposit::kAmountFieldName, "4294977296");
    confirmAndWait(dialog, CDeposit::kConfirmName);
    EXPECT_EQ(worldCount(kDeposits), 2u);
    EXPECT_EQ(text(dialog, CDeposit::kCreditName), std::to_string(kStartGold - 10000 - 4294977296LL));
    EXPECT_EQ(text(dialog, CDeposit::kBankName), "4294987296");

    // The world keeps the same figures: a fresh dialog asks again and shows them.
    dialog = depositWithFreshFigures();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, CDeposit::kBankName), "4294987296");
    EXPECT_EQ(dialog->getCarriedGold(), kStartGold - 4294987296LL);

    // "All" of carried gold that is a whole multiple of the step deposits exactly all of it.
    type(dialog, CDeposit::kAmountFieldName, "12704");
    confirmAndWait(dialog, CDeposit::kConfirmName);
    ASSERT_EQ(dialog->getCarriedGold(), 705000000);
    tapNode(dialog->getChildByName(CDeposit::kAllName));
    EXPECT_EQ(text(dialog, CDeposit::kAmountFieldName), "705000000");
    confirmAndWait(dialog, CDeposit::kConfirmName);
    EXPECT_EQ(takeMessage(dialog), "");
    EXPECT_EQ(worldCount(kDeposits), 4u);
    EXPECT_EQ(dialog->getCarriedGold(), 0);
    EXPECT_EQ(text(dialog, CDeposit::kBankName), "5000000000");
}

TEST_F(BankWorld, WithdrawalChecksThePasswordAndTheAmountAndAWrongPasswordLeavesItIdle)
{
    mission->SetBankCallback(&login);
    mission->SendBankDeposit(300000);
    ASSERT_TRUE(poll([&] { return kernel->GetSelfUserItem()->GetUserInsure() == 300000; })) << world.log();
    mission->ReleaseCallbacks(&login);

    CDeposit* deposit = show<CDeposit>(CDeposit::scene());
    ASSERT_NE(deposit, nullptr);
    // The own tab does nothing; the withdrawal tab opens the withdrawal dialog.
    tapNode(deposit->getChildByName(CGameBanker::kDepositTabName));
    frame();
    EXPECT_EQ(running<CDeposit>(), deposit);
    tapNode(deposit->getChildByName(CGameBanker::kWithdrawTabName));
    ASSERT_TRUE(poll([&] { return running<CWithdrawingMoney>() != nullptr; }));
    auto* dialog = running<CWithdrawingMoney>();
    EXPECT_EQ(dialog->getMode(), CGameBanker::kModeWithdraw);
    EXPECT_EQ(text(dialog, CDeposit::kBankName), "300000");
    tapNode(dialog->getChildByName(CDeposit::kAllName));
    EXPECT_EQ(text(dialog, CDeposit::kAmountFieldName), "300000");

    struct Refusal {
        std::string password;
        std::string amount;
        const char* message;
    };
    const Refusal refusals[] = {
        {"12345", "1000", CWithdrawingMoney::kBadPasswordLength},
        {std::string(33, 'p'), "1000", CWithdrawingMoney::kBadPasswordLength},
        {kBankPassword, "0", CWithdrawingMoney::kNotEnoughInBank},
        {kBankPassword, "300001", CWithdrawingMoney::kNotEnoughInBank},
        {kBankPassword, "12ab", CWithdrawingMoney::kNotEnoughInBank},
        {kBankPassword, "18446744073709551617", CWithdrawingMoney::kNotEnoughInBank},
    };
    for (const Refusal& r : refusals) {
        type(dialog, CWithdrawingMoney::kPasswordFieldName, r.password);
        type(dialog, CDeposit::kAmountFieldName, r.amount);
        tapNode(dialog->getChildByName(CWithdrawingMoney::kGetOutName));
        EXPECT_TRUE(messageAboveTip(dialog)) << r.password << " " << r.amount;
        EXPECT_EQ(takeMessage(dialog), r.message) << r.password << " " << r.amount;
        EXPECT_EQ(text(dialog, CWithdrawingMoney::kPasswordFieldName), r.password);  // kept
    }
    frame();
    EXPECT_EQ(worldCount(kWithdrawals), 0u);

    // A 32-byte password passes the dialog's check; the world refuses it and the dialog is idle again.
    type(dialog, CWithdrawingMoney::kPasswordFieldName, std::string(32, 'p'));
    type(dialog, CDeposit::kAmountFieldName, "1000");
    const size_t before = logons();
    confirmAndWait(dialog, CWithdrawingMoney::kGetOutName);
    EXPECT_EQ(worldCount(kWithdrawals), 1u);
    EXPECT_TRUE(tipBetweenTabsAndFigures(dialog, CDeposit::kCreditName)) << tipText(dialog);
    awaitLogonAfter(before);
    EXPECT_EQ(text(dialog, CWithdrawingMoney::kPasswordFieldName), "");
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 300000);

    // The right password: the gold moves.
    type(dialog, CWithdrawingMoney::kPasswordFieldName, kBankPassword);
    type(dialog, CDeposit::kAmountFieldName, "120000");
    confirmAndWait(dialog, CWithdrawingMoney::kGetOutName);
    EXPECT_EQ(worldCount(kWithdrawals), 2u);
    EXPECT_EQ(text(dialog, CDeposit::kBankName), "180000");
    EXPECT_EQ(text(dialog, CDeposit::kCreditName), std::to_string(kStartGold - 300000 + 120000));
    EXPECT_EQ(text(dialog, CWithdrawingMoney::kPasswordFieldName), "");
}

TEST_F(BankWorld, TabsWaitForTheAnswerAndTheBackKeyAsksToQuit)
{
    mission->SetBankCallback(&login);
    mission->SendBankDeposit(50000);
    ASSERT_TRUE(poll([&] { return kernel->GetSelfUserItem()->GetUserInsure() == 50000; })) << world.log();
    mission->ReleaseCallbacks(&login);

    auto* dialog = show<CWithdrawingMoney>(CWithdrawingMoney::scene());
    ASSERT_NE(dialog, nullptr);
    type(dialog, CWithdrawingMoney::kPasswordFieldName, kBankPassword);
    type(dialog, CDeposit::kAmountFieldName, "20000");
    tapNode(dialog->getChildByName(CWithdrawingMoney::kGetOutName));
    ASSERT_FALSE(dialog->isReady());
    // While the withdrawal is outstanding neither a tab nor a second confirm acts.
    tapNode(dialog->getChildByName(CGameBanker::kDepositTabName));
    type(dialog, CWithdrawingMoney::kPasswordFieldName, kBankPassword);
    tapNode(dialog->getChildByName(CWithdrawingMoney::kGetOutName));
    ASSERT_TRUE(poll([&] { return dialog->isReady(); })) << world.log();
    frame();
    EXPECT_EQ(running<CWithdrawingMoney>(), dialog);
    EXPECT_EQ(worldCount(kWithdrawals), 1u);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 30000);

    reef::EventKeyboard back(reef::EventKeyboard::KeyCode::KEY_BACK, false);
    reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_TRUE(dialog->isQuitDialogOpen());
    reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_FALSE(dialog->isQuitDialogOpen());
}

TEST_F(BankWorld, PasswordChangeChecksBothTextsAndReplacesTheDefaultPasswordInTheWorld)
{
    BankPasswordReady = 1;
    auto* dialog = show<CChangeBankPWD>(CChangeBankPWD::scene());
    ASSERT_NE(dialog, nullptr);
    struct Refusal {
        std::string first;
        std::string again;
        const char* message;
    };
    const Refusal refusals[] = {
        {"12345", "12345", CChangeBankPWD::kBadLength},
        {"", "", CChangeBankPWD::kBadLength},
        {"abcdef", "abcdeg", CChangeBankPWD::kNotTheSame},
        {"abcdef", "abcdefg", CChangeBankPWD::kNotTheSame},
        {"abcdef", "", CChangeBankPWD::kNotTheSame},
    };
    for (const Refusal& r : refusals) {
        type(dialog, CChangeBankPWD::kPasswordName, r.first);
        type(dialog, CChangeBankPWD::kPasswordAgainName, r.again);
        tapNode(dialog->getChildByName(CChangeBankPWD::kConfirmName));
        EXPECT_TRUE(messageAboveTip(dialog)) << r.first << " / " << r.again;
        EXPECT_EQ(takeMessage(dialog), r.message) << r.first << " / " << r.again;
    }
    frame();
    EXPECT_EQ(worldCount("recv main=3 sub=102"), 0u);

    const size_t before = logons();
    type(dialog, CChangeBankPWD::kPasswordName, "newbank");
    type(dialog, CChangeBankPWD::kPasswordAgainName, "newbank");
    tapNode(dialog->getChildByName(CChangeBankPWD::kConfirmName));
    ASSERT_TRUE(poll([&] { return BankPasswordReady == 0; })) << world.log();
    EXPECT_EQ(LogCapture::count("CChangeBankPWD::Callback"), 1u);
    ASSERT_TRUE(poll([&] { return reef::Director::getInstance()->getRunningScene()->getName() == RoomLayer::kSceneName; }));
    awaitLogonAfter(before);

    // The world now takes the new password and refuses the old one.
    handle_test::RecordingScreen bank;
    mission->SetBankCallback(&bank);
    mission->SendBankDeposit(20000);
    ASSERT_TRUE(poll([&] { return bank.events.size() == 1; })) << world.log();
    mission->SendBankWithdraw(10000, BankPasswordDigest("newbank").data());
    ASSERT_TRUE(poll([&] { return bank.events.size() == 2; })) << world.log();
    EXPECT_EQ(bank.events, (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 10000);
    mission->SendBankWithdraw(10000, BankPasswordDigest(kBankPassword).data());
    ASSERT_TRUE(poll([&] { return bank.events.size() == 3; })) << world.log();
    EXPECT_EQ(bank.events.back(), "error:银行密码错误");
    mission->ReleaseCallbacks(&bank);
}

// Taps the button of the dialog's message box with this tag.
void pressMessageBox(reef::Node* dialog, int tag)
{
    auto* box = dynamic_cast<PopupLayer*>(dialog->getChildByName(CBaseLayer::kMessageBoxName));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getMenuButton(), nullptr);
    reef::Node* item = box->getMenuButton()->getChildByTag(tag);
    ASSERT_NE(item, nullptr);
    const reef::Size size = item->getContentSize();
    const Vec2 at = item->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, at.x, at.y);
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, at.x, at.y);
}

TEST_F(BankWorld, TransferLooksUpTheFriendAsksForConfirmationAndMovesTheAmount)
{
    mission->SetBankCallback(&login);
    mission->SendBankDeposit(1000000);
    ASSERT_TRUE(poll([&] { return kernel->GetSelfUserItem()->GetUserInsure() == 1000000; })) << world.log();
    mission->ReleaseCallbacks(&login);

    CDeposit* deposit = show<CDeposit>(CDeposit::scene());
    ASSERT_NE(deposit, nullptr);
    tapNode(deposit->getChildByName(CGameBanker::kSubsidizeTabName));
    ASSERT_TRUE(poll([&] { return running<CSubsidize>() != nullptr; }));
    CSubsidize* dialog = running<CSubsidize>();
    EXPECT_EQ(text(dialog, CSubsidize::kBankCreditName), "1000000");

    // A short game id is not looked up; a whole one is, and the friend's name shows.
    auto* gameId = dialog->getChildByName(CSubsidize::kGameIdName);
    type(dialog, CSubsidize::kGameIdName, "1234");
    dialog->onGameIdEvent(gameId, reef::ui::TextField::EventType::DETACH_WITH_IME);
    EXPECT_EQ(tipText(dialog), u8"好友ID长度必须大于4");
    EXPECT_TRUE(tipBetweenTabsAndFigures(dialog, CSubsidize::kBankCreditName));
    frame();
    EXPECT_EQ(worldCount("recv main=3 sub=407"), 0u);
    type(dialog, CSubsidize::kGameIdName, "100002");
    dialog->onGameIdEvent(gameId, reef::ui::TextField::EventType::INSERT_TEXT);  // still typing
    frame();
    EXPECT_EQ(worldCount("recv main=3 sub=407"), 0u);
    dialog->onGameIdEvent(gameId, reef::ui::TextField::EventType::DETACH_WITH_IME);
    ASSERT_TRUE(poll([&] { return text(dialog, CSubsidize::kNickNameName) == "friend"; })) << world.log();
    // A reply of another size changes nothing.
    const uint8_t shortReply[8] = {};
    EXPECT_FALSE(dialog->Callback(shortReply, sizeof(shortReply)));
    EXPECT_EQ(text(dialog, CSubsidize::kNickNameName), "friend");

    // Amounts outside the range, or not a whole number, are refused after the confirmation.
    type(dialog, CSubsidize::kPasswordName, kBankPassword);
    for (const char* amount : {"99999", "100000000", "150000abc", "abc", "", "99999999999999999999"}) {
        type(dialog, CSubsidize::kValueName, amount);
        tapNode(dialog->getChildByName(CSubsidize::kOkName));
        EXPECT_TRUE(messageAboveTip(dialog)) << amount;
        EXPECT_EQ(takeMessageText(dialog), CSubsidize::kConfirmText) << amount;
        pressMessageBox(dialog, PopupLayer::kTagOk);
        frame();
        EXPECT_TRUE(messageAboveTip(dialog)) << amount;
        EXPECT_EQ(takeMessage(dialog), CSubsidize::kBadAmount) << amount;
    }
    // "取消" sends nothing.
    type(dialog, CSubsidize::kValueName, "150000");
    tapNode(dialog->getChildByName(CSubsidize::kOkName));
    pressMessageBox(dialog, PopupLayer::kTagCancel);
    frame();
    frame();
    EXPECT_EQ(takeMessage(dialog), "");
    EXPECT_EQ(worldCount("recv main=3 sub=402"), 0u);

    // "确定" sends: the gold leaves the own bank. Until the bank answers, OK and a second confirm
    // send nothing more.
    tapNode(dialog->getChildByName(CSubsidize::kOkName));
    pressMessageBox(dialog, PopupLayer::kTagOk);
    EXPECT_TRUE(dialog->isTransferPending());
    tapNode(dialog->getChildByName(CSubsidize::kOkName));
    EXPECT_EQ(takeMessageText(dialog), "");
    dialog->sendTransfer();
    ASSERT_TRUE(poll([&] { return text(dialog, CSubsidize::kBankCreditName) == "850000"; })) << world.log();
    EXPECT_FALSE(dialog->isTransferPending());
    frame();
    EXPECT_TRUE(messageAboveTip(dialog));
    EXPECT_EQ(takeMessage(dialog), CSubsidize::kDone);
    EXPECT_EQ(worldCount("recv main=3 sub=402"), 1u);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 850000);
    EXPECT_EQ(dialog->getBankScore(), 850000);

    // The least amount the dialog sends is one the world carries out.
    type(dialog, CSubsidize::kValueName, std::to_string(CSubsidize::kMinimumTransfer).c_str());
    tapNode(dialog->getChildByName(CSubsidize::kOkName));
    pressMessageBox(dialog, PopupLayer::kTagOk);
    ASSERT_TRUE(poll([&] { return text(dialog, CSubsidize::kBankCreditName) == "750000"; })) << world.log();
    frame();
    EXPECT_EQ(takeMessage(dialog), CSubsidize::kDone);
}

TEST(BankTransferField, AGameIdOfThirtyTwoCharactersGoesWhole)
{
    const std::pair<std::string, std::u16string> cases[] = {
        {"12345", u"12345"},
        {std::string(31, '7') + "9", std::u16string(31, u'7') + u"9"},
        {std::string(32, '7') + "9", std::u16string(32, u'7')},  // a 33rd character does not fit
    };
    for (const auto& [typed, sent] : cases) {
        uint8_t field[kGameIdTextBytes];
        std::memset(field, 0xee, sizeof(field));
        CSubsidize::writeGameIdField(typed, field);
        std::u16string units(kGameIdTextBytes / 2, u'\0');
        std::memcpy(&units[0], field, sizeof(field));
        EXPECT_EQ(units.substr(0, sent.size()), sent) << typed;
        EXPECT_EQ(units.find_first_not_of(u'\0', sent.size()), std::u16string::npos) << typed;
    }
}

TEST_F(BankWorld, TheBankLogOpensEmptyAndIdleWithoutAFalseTimeOut)
{
    CDeposit* deposit = show<CDeposit>(CDeposit::scene());
    ASSERT_NE(deposit, nullptr);
    tapNode(deposit->getChildByName(CGameBanker::kSubsidizeLogTabName));
    ASSERT_TRUE(poll([&] { return running<CBankLog>() != nullptr; }));
    CBankLog* dialog = running<CBankLog>();
    EXPECT_TRUE(dialog->isReady());
    EXPECT_FALSE(dialog->isNetWaiting());
    // Well past the three seconds the bank was once waited for.
    for (int i = 0; i < 20; ++i) {
        frame(0.25f);
    }
    EXPECT_EQ(tipText(dialog), "");
    EXPECT_EQ(LogCapture::count(u8"数据库连接超时"), 0u);
    auto* list = dynamic_cast<reef::ui::ListView*>(dialog->getChildByName(CBankLog::kListName));
    auto* slider = dynamic_cast<reef::ui::Slider*>(dialog->getChildByName(CBankLog::kSliderName));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(list->getItems().size(), 0u);
    EXPECT_EQ(slider->getPercent(), CBankLog::kFullPercent);
    dialog->onListEvent(list, reef::ui::ListView::EventType::ON_SELECTED_ITEM_END);
    EXPECT_EQ(slider->getPercent(), CBankLog::kFullPercent);

    // The lobby drawn under the dialog takes no touch: its help button opens nothing.
    tapNode(dialog->getChildByName("room_help"));
    frame();
    ASSERT_EQ(reef::Director::getInstance()->getRunningScene()->getName(), "CBankLog");

    // The tabs work at once.
    tapNode(dialog->getChildByName(CGameBanker::kDepositTabName));
    ASSERT_TRUE(poll([&] { return running<CDeposit>() != nullptr; }));
}

}  // namespace

namespace {

// The bank leaves the first request of every kind unanswered.
class SilentBank : public BankWorld {
protected:
    std::vector<std::string> silencedBankRequests() const override { return {"404", "400", "401", "102", "407", "402"}; }

    // The dialog waits ten seconds for its answer with the spinner up and the tabs dead, then says
    // so and is idle again.
    void expectTimeOut(CBaseLayer* dialog, const std::function<bool()>& waiting, const std::string& sub,
                       const char16_t* message = BankRequestWait::kNoAnswerText)
    {
        expectTimeOutAfter(dialog, waiting, "bank " + sub + ": silenced, no answer", message);
    }
    // A login-server answer that arrives late, as the mission would take it off the link.
    void lateAnswer(uint16_t sub, const void* data, size_t size) { mission->OnPlazaMessage(3, sub, data, size); }
    void lateSuccess(int64_t score, int64_t insure)
    {
        const CMD_GP_UserInsureSuccess success{1001, score, insure};
        lateAnswer(SUB_GP_USER_INSURE_SUCCESS, &success, sizeof(success));
    }
};

TEST_F(SilentBank, EveryRequestWithoutAnAnswerEndsAfterTenSecondsAndALateAnswerOnlyUpdatesTheFigures)
{
    // The query the deposit dialog sends on opening; its late answer shows the figures, and not the
    // rate line that comes with it.
    BankQueryPending = 1;
    CDeposit* deposit = show<CDeposit>(CDeposit::scene());
    ASSERT_NE(deposit, nullptr);
    EXPECT_FALSE(deposit->isReady());
    expectTimeOut(deposit, [&] { return !deposit->isReady(); }, "404");
    const CMD_GP_UserInsureInfo info{0, 10, {}, 4000000, 1000000, 100};
    lateAnswer(SUB_GP_USER_INSURE_INFO, &info, sizeof(info));
    EXPECT_EQ(text(deposit, CDeposit::kCreditName), "4000000");
    EXPECT_EQ(text(deposit, CDeposit::kBankName), "1000000");
    EXPECT_EQ(tipText(deposit), u8"银行没有响应,请稍后再试");
    EXPECT_EQ(LogCapture::count("bank: a refusal came after the time-out; not shown"), 1u);
    EXPECT_EQ(LogCapture::count("bank: an answer came after the time-out; the figures now: carried 4000000, bank 1000000"), 1u);
    // The link was restored after that answer, as after any; the gold is the world's again.
    size_t before = logons();
    awaitLogonAfter(before);

    // The deposit: sent once, never answered, so its result is not known; its late answer updates
    // the figures without a message.
    type(deposit, CDeposit::kAmountFieldName, "20000");
    tapNode(deposit->getChildByName(CDeposit::kConfirmName));
    tapNode(deposit->getChildByName(CDeposit::kConfirmName));
    tapNode(deposit->getChildByName(CGameBanker::kWithdrawTabName));
    expectTimeOut(deposit, [&] { return !deposit->isReady(); }, "400", BankRequestWait::kUnknownOutcomeText);
    EXPECT_EQ(worldCount(kDeposits), 1u);
    EXPECT_EQ(running<CDeposit>(), deposit);
    lateSuccess(kStartGold - 20000, 20000);
    EXPECT_EQ(text(deposit, CDeposit::kBankName), "20000");
    // The lobby's gold under the dialog follows the late figures.
    frame();
    EXPECT_EQ(deposit->getScoreText(), std::to_string(kStartGold - 20000));
    auto* gold = dynamic_cast<reef::LabelAtlas*>(deposit->getChildByName(RoomLayer::kScoreName));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getString(), std::to_string(kStartGold - 20000));
    EXPECT_EQ(takeMessage(deposit), "");
    EXPECT_TRUE(deposit->isReady());

    // The withdrawal, from its own tab.
    tapNode(deposit->getChildByName(CGameBanker::kWithdrawTabName));
    ASSERT_TRUE(poll([&] { return running<CWithdrawingMoney>() != nullptr; }));
    CWithdrawingMoney* withdrawal = running<CWithdrawingMoney>();
    type(withdrawal, CWithdrawingMoney::kPasswordFieldName, kBankPassword);
    type(withdrawal, CDeposit::kAmountFieldName, "10000");
    tapNode(withdrawal->getChildByName(CWithdrawingMoney::kGetOutName));
    expectTimeOut(withdrawal, [&] { return !withdrawal->isReady(); }, "401", BankRequestWait::kUnknownOutcomeText);
    EXPECT_EQ(worldCount(kWithdrawals), 1u);

    // The transfer dialog: the withdrawal's answer is still owed, so no transfer goes until it comes,
    // and when it comes here it is figures, not this dialog's "done".
    tapNode(withdrawal->getChildByName(CGameBanker::kSubsidizeTabName));
    ASSERT_TRUE(poll([&] { return running<CSubsidize>() != nullptr; }));
    CSubsidize* transfer = running<CSubsidize>();
    type(transfer, CSubsidize::kPasswordName, kBankPassword);
    type(transfer, CSubsidize::kValueName, "150000");
    tapNode(transfer->getChildByName(CSubsidize::kOkName));
    pressMessageBox(transfer, PopupLayer::kTagOk);
    EXPECT_FALSE(transfer->isTransferPending());
    EXPECT_EQ(tipText(transfer), utf8(BankRequestWait::kUnknownOutcomeText));
    lateSuccess(kStartGold - 10000, 10000);
    frame();
    EXPECT_EQ(takeMessage(transfer), "");
    EXPECT_EQ(text(transfer, CSubsidize::kBankCreditName), "10000");

    // The look-up and the transfer.
    type(transfer, CSubsidize::kGameIdName, "100002");
    transfer->onGameIdEvent(transfer->getChildByName(CSubsidize::kGameIdName),
                            reef::ui::TextField::EventType::DETACH_WITH_IME);
    expectTimeOut(transfer, [&] { return !transfer->isReady(); }, "407");
    uint8_t found[CSubsidize::kLookupReplyBytes] = {};
    const std::u16string name = u"friend";
    std::memcpy(found + CSubsidize::kLookupNameOffset, name.data(), name.size() * sizeof(char16_t));
    lateAnswer(SUB_GP_QUERY_USER_INFO_RESULT, found, sizeof(found));
    EXPECT_EQ(text(transfer, CSubsidize::kNickNameName), "friend");
    tapNode(transfer->getChildByName(CSubsidize::kOkName));
    pressMessageBox(transfer, PopupLayer::kTagOk);
    expectTimeOut(transfer, [&] { return !transfer->isReady(); }, "402", BankRequestWait::kUnknownOutcomeText);
    EXPECT_EQ(worldCount("recv main=3 sub=402"), 1u);
    lateSuccess(kStartGold, 0);
    EXPECT_EQ(takeMessage(transfer), "");
    EXPECT_EQ(text(transfer, CSubsidize::kBankCreditName), "0");
    EXPECT_TRUE(transfer->isReady());

    // The password change: one send while it waits, a message after the time-out, and its late
    // success still counts.
    BankPasswordReady = 1;
    CChangeBankPWD* change = show<CChangeBankPWD>(CChangeBankPWD::scene());
    ASSERT_NE(change, nullptr);
    type(change, CChangeBankPWD::kPasswordName, "newbank");
    type(change, CChangeBankPWD::kPasswordAgainName, "newbank");
    tapNode(change->getChildByName(CChangeBankPWD::kConfirmName));
    tapNode(change->getChildByName(CChangeBankPWD::kConfirmName));
    expectTimeOut(change, [&] { return change->isWaitingForAnswer(); }, "102");
    EXPECT_EQ(worldCount("recv main=3 sub=102"), 1u);
    before = logons();
    const uint8_t changed[8] = {};
    lateAnswer(SUB_GP_OPERATE_SUCCESS, changed, sizeof(changed));
    EXPECT_EQ(BankPasswordReady, 0);
    ASSERT_TRUE(poll([&] { return reef::Director::getInstance()->getRunningScene()->getName() == RoomLayer::kSceneName; }));
    awaitLogonAfter(before);
}

}  // namespace

namespace {

// The world carries out transfers but answers the first one otherwise: never (LostTransferAnswer) or
// a few seconds late (LateTransferAnswer). The friend's game id is 100002.
class TransferAnswerFault : public BankWorld {
protected:
    // Puts a million in the own bank and opens the transfer dialog with the friend looked up.
    CSubsidize* openTransfer()
    {
        mission->SetBankCallback(&login);
        mission->SendBankDeposit(1000000);
        EXPECT_TRUE(poll([&] { return kernel->GetSelfUserItem()->GetUserInsure() == 1000000; })) << world.log();
        mission->ReleaseCallbacks(&login);
        CSubsidize* dialog = show<CSubsidize>(CSubsidize::scene());
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            lookUpFriend(dialog);
        }
        return dialog;
    }
    void lookUpFriend(CSubsidize* dialog)
    {
        type(dialog, CSubsidize::kGameIdName, "100002");
        dialog->onGameIdEvent(dialog->getChildByName(CSubsidize::kGameIdName),
                              reef::ui::TextField::EventType::DETACH_WITH_IME);
        EXPECT_TRUE(poll([&] { return text(dialog, CSubsidize::kNickNameName) == "friend"; })) << world.log();
    }
    // Types the amount and the password, taps OK and confirms.
    void transfer(CSubsidize* dialog, const char* amount, const std::string& password)
    {
        type(dialog, CSubsidize::kValueName, amount);
        type(dialog, CSubsidize::kPasswordName, password);
        tapNode(dialog->getChildByName(CSubsidize::kOkName));
        pressMessageBox(dialog, PopupLayer::kTagOk);
    }
    size_t transfersSent() const { return worldCount("recv main=3 sub=402"); }
    // Another player logs in on this device: the link's logon is made again with their account.
    void logInAs(const std::u16string& account, const std::string& password)
    {
        const size_t before = logons();
        ClientPlazz::getInstance()->SetLoginInfo(field(account, 64).data(), digestField(password).data());
        mission->RecoverSocketConnect();
        awaitLogonAfter(before);
        // The logon's figures settle before the test goes on.
        frame();
    }
};

// What a bank dialog says while the player's money request of each kind is out.
constexpr const char16_t* kPaymentPendingText = u"订单已提交，请耐心等待结果";
constexpr const char16_t* kPaymentNotKnownText = u"支付结果暂未确认，请在订单记录中查看";
constexpr const char16_t* kCardBeingVerifiedText = u"订单正在验证中，请在订单记录中查看结果，确认前暂不能再次支付";
constexpr const char16_t* kRecordUnreadableText = u"上次充值或银行操作的结果未知，请在订单记录或银行中查看";

// Whatever money request of the player is out, sent or not known (or a stored record that cannot be
// read), no dialog moves gold: each says what holds it, and the bank hears nothing.
TEST_F(TransferAnswerFault, AMoneyRequestOfAnyKindSentOrNotKnownHoldsEveryDialogWithItsText)
{
    using Kind = MoneyInFlight::Kind;
    CSubsidize* opened = openTransfer();
    ASSERT_NE(opened, nullptr);
    struct Case {
        Kind kind;  // None: a stored record that cannot be read
        bool notKnown;
        const char16_t* text;
        bool verifying = false;  // a card its cashier answered "WAIT" for
    };
    const Case cases[] = {
        {Kind::WalletPayment, false, kPaymentPendingText},
        {Kind::WalletPayment, true, kPaymentNotKnownText},
        {Kind::CardOrder, false, kPaymentPendingText},
        {Kind::CardOrder, true, kPaymentNotKnownText},
        {Kind::CardOrder, true, kCardBeingVerifiedText, true},
        {Kind::OtherPayment, false, kPaymentPendingText},
        {Kind::OtherPayment, true, kPaymentNotKnownText},
        {Kind::BankDeposit, false, BankRequestWait::kUnknownOutcomeText},
        {Kind::BankDeposit, true, BankRequestWait::kUnknownOutcomeText},
        {Kind::BankWithdrawal, false, BankRequestWait::kUnknownOutcomeText},
        {Kind::BankWithdrawal, true, BankRequestWait::kUnknownOutcomeText},
        {Kind::BankTransfer, false, BankRequestWait::kUnknownOutcomeText},
        {Kind::BankTransfer, true, BankRequestWait::kUnknownOutcomeText},
        {Kind::None, true, kRecordUnreadableText},
    };
    const size_t deposits = worldCount(kDeposits);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) +
                     (c.verifying ? " being verified" : c.notKnown ? " not known" : " sent"));
        reef::test::forgetMoneyInFlight();
        if (c.kind == Kind::None) {
            reef::UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, "{\"kind\":");
        } else {
            MoneyInFlight::getInstance()->sent(c.kind, 3, 150000);
            if (c.verifying) {
                MoneyInFlight::getInstance()->beingVerified();
            } else if (c.notKnown) {
                MoneyInFlight::getInstance()->notKnown();
            }
        }
        CDeposit* deposit = show<CDeposit>(CDeposit::scene());
        ASSERT_NE(deposit, nullptr);
        // A dialog says what is not known as it opens.
        EXPECT_EQ(tipText(deposit), c.notKnown ? utf8(c.text) : "");
        type(deposit, CDeposit::kAmountFieldName, "20000");
        tapNode(deposit->getChildByName(CDeposit::kConfirmName));
        EXPECT_TRUE(deposit->isReady());
        EXPECT_EQ(tipText(deposit), utf8(c.text));
        CWithdrawingMoney* withdrawal = show<CWithdrawingMoney>(CWithdrawingMoney::scene());
        ASSERT_NE(withdrawal, nullptr);
        type(withdrawal, CWithdrawingMoney::kPasswordFieldName, kBankPassword);
        type(withdrawal, CDeposit::kAmountFieldName, "10000");
        tapNode(withdrawal->getChildByName(CWithdrawingMoney::kGetOutName));
        EXPECT_TRUE(withdrawal->isReady());
        EXPECT_EQ(tipText(withdrawal), utf8(c.text));
        CSubsidize* dialog = show<CSubsidize>(CSubsidize::scene());
        ASSERT_NE(dialog, nullptr);
        lookUpFriend(dialog);
        transfer(dialog, "150000", kBankPassword);
        EXPECT_FALSE(dialog->isTransferPending());
        EXPECT_EQ(tipText(dialog), utf8(c.text));
    }
    for (int i = 0; i < 30; ++i) {
        frame(0.0f);
    }
    EXPECT_EQ(worldCount(kDeposits), deposits);
    EXPECT_EQ(worldCount(kWithdrawals), 0u);
    EXPECT_EQ(transfersSent(), 0u);

    // The player's own bank figures end the hold of the record that could not be read.
    ASSERT_TRUE(MoneyInFlight::getInstance()->isUnreadable());
    CDeposit* deposit = depositWithFreshFigures();
    ASSERT_NE(deposit, nullptr);
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
    type(deposit, CDeposit::kAmountFieldName, "20000");
    confirmAndWait(deposit, CDeposit::kConfirmName);
    EXPECT_EQ(worldCount(kDeposits), deposits + 1);
}

// The lobby's bank button opens the deposit dialog, which asks for the bank's figures. While a
// payment is held, the dialog shows what holds it as it opens, as it does when reached by its tab: the
// rate line that comes with the figures does not replace it, and every confirm refuses with it. A
// bank request not known is ended by those figures, and the rate line shows. No game time passes
// until the figures came, so the tip's timeline cannot end it however long they take; then 40 frames
// of 1/30 s, inside the tip's hold.
TEST_F(BankWorld, TheLobbysBankButtonOpensTheBankWithTheHoldsTextOnScreen)
{
    using Kind = MoneyInFlight::Kind;
    struct Case {
        const char* name;
        Kind kind;
        bool verifying;       // a card its cashier answered "WAIT" for
        const char16_t* text;  // what the dialog says as it opens
        bool heldAfterFigures;
    };
    const Case cases[] = {
        {"a card order not known", Kind::CardOrder, false, kPaymentNotKnownText, true},
        {"a card being verified", Kind::CardOrder, true, kCardBeingVerifiedText, true},
        {"a wallet payment not known", Kind::WalletPayment, false, kPaymentNotKnownText, true},
        {"a transfer not known", Kind::BankTransfer, false, BankRequestWait::kUnknownOutcomeText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reef::test::forgetMoneyInFlight();
        MoneyInFlight::getInstance()->sent(c.kind, 3, 150000);
        if (c.verifying) {
            MoneyInFlight::getInstance()->beingVerified();
        } else {
            MoneyInFlight::getInstance()->notKnown();
        }
        const size_t logonsBefore = logons();
        const size_t queries = worldCount("recv main=3 sub=404");
        RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
        ASSERT_NE(lobby, nullptr);
        tapNode(lobby->getChildByName("room_bank"));
        frame(0.0f);
        CDeposit* deposit = running<CDeposit>();
        ASSERT_NE(deposit, nullptr);
        for (int i = 0; i < 2500 && !deposit->isReady(); ++i) {
            EXPECT_EQ(tipOnScreen(deposit), utf8(c.text)) << "frame " << i << ", waiting for the figures";
            frame(0.0f);
        }
        ASSERT_TRUE(deposit->isReady()) << world.log();
        EXPECT_EQ(worldCount("recv main=3 sub=404"), queries + 1);
        EXPECT_EQ(MoneyInFlight::getInstance()->isOut(), c.heldAfterFigures);
        const std::string shown = c.heldAfterFigures ? utf8(c.text) : rateLine();
        for (int i = 0; i <= 40; ++i) {
            if (tipOnScreen(deposit) != shown) {
                ADD_FAILURE() << "frame " << i << " of 1/30 s after the figures shows " << tipOnScreen(deposit);
                break;
            }
            frame(1.0f / 30);
        }
        if (c.heldAfterFigures) {
            const size_t deposits = worldCount(kDeposits);
            type(deposit, CDeposit::kAmountFieldName, "20000");
            tapNode(deposit->getChildByName(CDeposit::kConfirmName));
            EXPECT_TRUE(deposit->isReady());
            EXPECT_EQ(tipOnScreen(deposit), shown);
            frame();
            EXPECT_EQ(worldCount(kDeposits), deposits);
        }
        awaitLogonAfter(logonsBefore);
    }
}

class LostTransferAnswer : public TransferAnswerFault {
protected:
    std::vector<std::string> bankAnswerFaults() const override { return {"--lost-bank-answer", "402"}; }
    // Looks up a game id nobody has: the bank answers "用户不存在" and ends the link, which the
    // mission restores with a new logon.
    void failLookUp(CSubsidize* dialog)
    {
        const size_t before = logons();
        type(dialog, CSubsidize::kGameIdName, "999999");
        dialog->onGameIdEvent(dialog->getChildByName(CSubsidize::kGameIdName),
                              reef::ui::TextField::EventType::DETACH_WITH_IME);
        ASSERT_TRUE(poll([&] { return tipText(dialog) == u8"用户不存在"; })) << world.log();
        awaitLogonAfter(before);
    }
};

class LateTransferAnswer : public TransferAnswerFault {
protected:
    // Real seconds: well after the few frames that run the dialog's ten seconds out.
    static constexpr int kLateSeconds = 3;
    std::vector<std::string> bankAnswerFaults() const override
    {
        return {"--late-bank-answer", "402:" + std::to_string(kLateSeconds)};
    }
};

TEST_F(LostTransferAnswer, ATransferWithoutAnAnswerIsNotKnownAndNotSentAgainUntilFreshFiguresCame)
{
    CSubsidize* dialog = openTransfer();
    ASSERT_NE(dialog, nullptr);
    transfer(dialog, "150000", kBankPassword);
    expectTimeOutAfter(dialog, [&] { return dialog->isTransferPending(); }, "bank 402: carried out, answer lost",
                       BankRequestWait::kUnknownOutcomeText);

    // The world moved the gold; sending the same transfer again would move it twice.
    transfer(dialog, "150000", kBankPassword);
    frame();
    EXPECT_FALSE(dialog->isTransferPending());
    EXPECT_EQ(takeMessage(dialog), "");
    EXPECT_EQ(tipText(dialog), utf8(BankRequestWait::kUnknownOutcomeText));
    // Nor does another dialog move gold meanwhile.
    tapNode(dialog->getChildByName(CGameBanker::kDepositTabName));
    ASSERT_TRUE(poll([&] { return running<CDeposit>() != nullptr; }));
    CDeposit* deposit = running<CDeposit>();
    type(deposit, CDeposit::kAmountFieldName, "20000");
    tapNode(deposit->getChildByName(CDeposit::kConfirmName));
    EXPECT_TRUE(deposit->isReady());
    EXPECT_EQ(tipText(deposit), utf8(BankRequestWait::kUnknownOutcomeText));

    // The bank button's query brings the bank's figures: the transfer was carried out.
    size_t before = logons();
    BankQueryPending = 1;
    deposit = show<CDeposit>(CDeposit::scene());
    ASSERT_NE(deposit, nullptr);
    ASSERT_TRUE(poll([&] { return deposit->isReady(); })) << world.log();
    EXPECT_EQ(text(deposit, CDeposit::kBankName), "850000");
    awaitLogonAfter(before);
    EXPECT_EQ(transfersSent(), 1u);
    EXPECT_EQ(worldCount(kDeposits), 1u);  // the million put in before

    // With the figures known, a transfer goes and is answered.
    tapNode(deposit->getChildByName(CGameBanker::kSubsidizeTabName));
    ASSERT_TRUE(poll([&] { return running<CSubsidize>() != nullptr; }));
    dialog = running<CSubsidize>();
    EXPECT_EQ(text(dialog, CSubsidize::kBankCreditName), "850000");
    lookUpFriend(dialog);
    transfer(dialog, "150000", kBankPassword);
    ASSERT_TRUE(poll([&] { return text(dialog, CSubsidize::kBankCreditName) == "700000"; })) << world.log();
    frame();
    EXPECT_TRUE(messageAboveTip(dialog));
    EXPECT_EQ(takeMessage(dialog), CSubsidize::kDone);
    EXPECT_EQ(transfersSent(), 2u);
}

TEST_F(LostTransferAnswer, ATransferNotKnownSurvivesALookUpANewLinkTheDialogLeftAndARestart)
{
    CSubsidize* dialog = openTransfer();
    ASSERT_NE(dialog, nullptr);
    transfer(dialog, "150000", kBankPassword);
    // A look-up while the transfer waits is not sent: its answer would end the transfer's wait.
    const size_t lookUps = worldCount("recv main=3 sub=407");
    type(dialog, CSubsidize::kGameIdName, "100002");
    dialog->onGameIdEvent(dialog->getChildByName(CSubsidize::kGameIdName),
                          reef::ui::TextField::EventType::DETACH_WITH_IME);
    EXPECT_TRUE(dialog->isTransferPending());
    expectTimeOutAfter(dialog, [&] { return dialog->isTransferPending(); }, "bank 402: carried out, answer lost",
                       BankRequestWait::kUnknownOutcomeText);
    EXPECT_EQ(worldCount("recv main=3 sub=407"), lookUps);
    EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());

    // A look-up that fails: the bank's refusal renews the login link, which owes nothing.
    failLookUp(dialog);
    lookUpFriend(dialog);
    transfer(dialog, "150000", kBankPassword);
    frame();
    EXPECT_EQ(tipText(dialog), utf8(BankRequestWait::kUnknownOutcomeText));
    EXPECT_EQ(transfersSent(), 1u);

    // A dropped link, restored.
    size_t before = logons();
    mission->RecoverSocketConnect();
    awaitLogonAfter(before);
    transfer(dialog, "150000", kBankPassword);
    frame();
    EXPECT_EQ(transfersSent(), 1u);

    // The dialog left and opened again, then a new launch: each says so, and no dialog moves gold.
    dialog = show<CSubsidize>(CSubsidize::scene());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tipText(dialog), utf8(BankRequestWait::kUnknownOutcomeText));
    MoneyInFlight::destroyInstance();
    lookUpFriend(dialog);
    transfer(dialog, "150000", kBankPassword);
    frame();
    EXPECT_EQ(tipText(dialog), utf8(BankRequestWait::kUnknownOutcomeText));
    CDeposit* deposit = show<CDeposit>(CDeposit::scene());
    type(deposit, CDeposit::kAmountFieldName, "20000");
    tapNode(deposit->getChildByName(CDeposit::kConfirmName));
    EXPECT_TRUE(deposit->isReady());
    CWithdrawingMoney* withdrawal = show<CWithdrawingMoney>(CWithdrawingMoney::scene());
    type(withdrawal, CWithdrawingMoney::kPasswordFieldName, kBankPassword);
    type(withdrawal, CDeposit::kAmountFieldName, "10000");
    tapNode(withdrawal->getChildByName(CWithdrawingMoney::kGetOutName));
    EXPECT_TRUE(withdrawal->isReady());
    EXPECT_EQ(tipText(withdrawal), utf8(BankRequestWait::kUnknownOutcomeText));
    for (int i = 0; i < 30; ++i) {
        frame(0.0f);
    }
    EXPECT_EQ(transfersSent(), 1u);
    EXPECT_EQ(worldCount(kDeposits), 1u);  // the million put in before
    EXPECT_EQ(worldCount(kWithdrawals), 0u);

    // The bank button's query brings the figures asked for after the transfer: it was carried out.
    deposit = depositWithFreshFigures();
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(text(deposit, CDeposit::kBankName), "850000");
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
}

TEST_F(LostTransferAnswer, ATransferNotKnownHoldsOnlyItsOwnPlayerAndOnlyTheirFiguresEndIt)
{
    CSubsidize* dialog = openTransfer();
    ASSERT_NE(dialog, nullptr);
    transfer(dialog, "150000", kBankPassword);
    expectTimeOutAfter(dialog, [&] { return dialog->isTransferPending(); }, "bank 402: carried out, answer lost",
                       BankRequestWait::kUnknownOutcomeText);
    const uint64_t tester = kernel->GetSelfUserItem()->GetUserID();

    // The friend logs in on this device: their bank is theirs to use, and their figures say nothing
    // of the tester's transfer.
    logInAs(u"friend", "pw");
    ASSERT_NE(kernel->GetSelfUserItem()->GetUserID(), tester);
    CDeposit* deposit = depositWithFreshFigures();
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(text(deposit, CDeposit::kBankName), "148500");  // the tester's transfer, less its tax
    type(deposit, CDeposit::kAmountFieldName, "10000");
    confirmAndWait(deposit, CDeposit::kConfirmName);
    EXPECT_EQ(worldCount(kDeposits), 2u);  // the tester's million, then the friend's
    EXPECT_EQ(text(deposit, CDeposit::kBankName), "158500");
    EXPECT_TRUE(MoneyInFlight::of(tester)->isNotKnown());

    // The app ends and the tester logs in again: still held, until their own figures come.
    MoneyInFlight::destroyInstance();
    logInAs(u"tester", kPassword);
    dialog = show<CSubsidize>(CSubsidize::scene());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tipText(dialog), utf8(BankRequestWait::kUnknownOutcomeText));
    lookUpFriend(dialog);
    transfer(dialog, "150000", kBankPassword);
    frame();
    EXPECT_EQ(transfersSent(), 1u);
    deposit = depositWithFreshFigures();
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(text(deposit, CDeposit::kBankName), "850000");
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
}

TEST_F(LostTransferAnswer, ATransferWhoseDialogWentWhileItWaitedIsNotKnownAndARefusalDoesNotEndIt)
{
    CSubsidize* dialog = openTransfer();
    ASSERT_NE(dialog, nullptr);
    transfer(dialog, "150000", kBankPassword);
    ASSERT_TRUE(dialog->isTransferPending());
    ASSERT_TRUE(poll([&] { return worldCount("bank 402: carried out, answer lost") == 1; })) << world.log();
    // The player leaves before the time-out: the dialog gave the transfer up, which may be done.
    dialog = show<CSubsidize>(CSubsidize::scene());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
    // A refusal that comes now may be anything's (here a look-up's): the transfer stays not known.
    failLookUp(dialog);
    lookUpFriend(dialog);
    transfer(dialog, "150000", kBankPassword);
    frame();
    EXPECT_EQ(tipText(dialog), utf8(BankRequestWait::kUnknownOutcomeText));
    EXPECT_EQ(transfersSent(), 1u);
}

TEST_F(LateTransferAnswer, ALateAnswerIsFiguresOnlyAndTheAnswersAfterItAreTheirRequestsOwn)
{
    CSubsidize* dialog = openTransfer();
    ASSERT_NE(dialog, nullptr);
    transfer(dialog, "150000", kBankPassword);
    expectTimeOutAfter(dialog, [&] { return dialog->isTransferPending(); },
                       "bank 402: answer held back for " + std::to_string(kLateSeconds) + " s",
                       BankRequestWait::kUnknownOutcomeText);

    // A second transfer would take the first one's late answer for its own: it is not sent.
    transfer(dialog, "100000", kBankPassword);
    EXPECT_FALSE(dialog->isTransferPending());
    EXPECT_EQ(tipText(dialog), utf8(BankRequestWait::kUnknownOutcomeText));
    // The late answer: the figures, and no "done".
    ASSERT_TRUE(poll([&] { return text(dialog, CSubsidize::kBankCreditName) == "850000"; }, 10000)) << world.log();
    EXPECT_EQ(worldCount("bank 402: late answer sent"), 1u);
    EXPECT_EQ(takeMessage(dialog), "");
    EXPECT_EQ(transfersSent(), 1u);

    // After it, each answer is its own request's again: a refusal shows its text, a transfer done its
    // "done".
    const size_t before = logons();
    transfer(dialog, "100000", "wrongpassword");
    ASSERT_TRUE(poll([&] { return tipText(dialog) == u8"银行密码错误"; })) << world.log();
    EXPECT_FALSE(dialog->isTransferPending());
    awaitLogonAfter(before);
    transfer(dialog, "100000", kBankPassword);
    ASSERT_TRUE(poll([&] { return text(dialog, CSubsidize::kBankCreditName) == "750000"; })) << world.log();
    frame();
    EXPECT_TRUE(messageAboveTip(dialog));
    EXPECT_EQ(takeMessage(dialog), CSubsidize::kDone);
    EXPECT_EQ(transfersSent(), 3u);
}

}  // namespace
