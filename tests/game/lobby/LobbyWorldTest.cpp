// The lobby and the table chooser against the local world (tools/world): the rooms of the server
// list, the bank-password probe and its flags (and no probe without the default bank password), a room entered while the probe is outstanding,
// selections ignored while an entry is under way, a room that never answers its logon left after ten
// seconds (and an answered one not left), the chooser's seats and its status requests every
// second for the rows around the touched one, the room's refusals of those said by the chooser on a
// box of its own, and the road to a table through the loading screen and back to the room list.
// Neither the password nor any digest reaches the client's or the world's log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "LobbyTestSupport.h"
#include "game/handle/WorldProcess.h"
#include "handle/BaseLayer.h"
#include "handle/ClientPlazz.h"
#include "ui/Button.h"
#include "ui/ChoseTable.h"
#include "ui/Deposit.h"
#include "ui/ListView.h"
#include "ui/RoomLayer.h"
#include "ui/Text.h"
#include "ui/UITable.h"

namespace lobby_test {
namespace {

using handle_test::digestField;
using handle_test::field;
using handle_test::LogCapture;
using handle_test::md5Hex;
using handle_test::occurrences;
using handle_test::WorldProcess;
using reef::Vec2;

// The account's bank password, which the tests also keep as the default bank password.
constexpr const char* kBankPassword = "bank";
// The world's rooms, tables and the players sitting there from the start.
constexpr int kWorldRooms = 3;
constexpr int kWorldTables = 8;
// A point of the chooser's list inside row 1's visible strip, away from every chair.
const Vec2 kRowOnePoint(1120.0f, 200.0f);

class LobbyWorld : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        if (kernel == nullptr || HasFatalFailure() || IsSkipped()) {
            return;
        }
        std::vector<std::string> options = {"--service", "login", "--account", "tester:secret:bank:5000",
                                            "--heartbeat-interval", "0.3", "--idle-timeout", "30", "--max-lifetime",
                                            "120", "--trace-interval", "0.3", "--resident-interval", "0"};
        const std::vector<std::string> more = silences();
        options.insert(options.end(), more.begin(), more.end());
        ASSERT_TRUE(world.start(options)) << world.log();
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, std::to_string(world.port()).c_str(), 1);
        ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField("secret").data());
        ClientPlazz::getInstance()->SetSecondPassword(digestField(kBankPassword).data());
        ASSERT_TRUE(mission->CreateConnect());
        ASSERT_TRUE(poll([&] { return kernel->GetSocketEngine()->IsConnected(); }));
        mission->SendSocketLogin(&login);
        ASSERT_TRUE(poll([&] { return !login.events.empty() && kernel->GetServerCount() == kWorldRooms; }))
            << world.log();
    }

    void TearDown() override
    {
        if (mission != nullptr) {
            mission->ReleaseCallbacks(&login);
        }
        LobbyTest::TearDown();
        ::unsetenv(reef::CSocketMission::kLoginHostVariable);
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
        ClientPlazz::getInstance()->ClearLoginInfo();
        const std::string log = world.stop();
        EXPECT_EQ(occurrences(log, "check failure:"), 0u) << log;
        for (const std::string& secret : {md5Hex(kBankPassword), md5Hex("secret"), md5Hex("other")}) {
            EXPECT_EQ(LogCapture::all().find(secret), std::string::npos);
            EXPECT_EQ(log.find(secret), std::string::npos);
        }
    }

    // The world's options for the requests it leaves unanswered.
    virtual std::vector<std::string> silences() const { return {}; }

    // Frames of 20 ms until done holds: the link's traffic and the mission's timed steps.
    bool poll(const std::function<bool()>& done, int budget = 2500) { return frames(done, budget, 0.02f); }
    // Frames without game time until done holds: the link's traffic only.
    bool settle(const std::function<bool()>& done, int budget = 500) { return frames(done, budget, 0.0f); }
    size_t worldCount(const std::string& what) const { return occurrences(world.log(), what); }

    // The first table of every status request the world has received, in order.
    std::vector<int> tableInfoRequests() const
    {
        static const std::string kRequest = "recv main=3 sub=9 size=6 ";
        static const std::string kPayload = "payload=[ff ff 00 00 ";
        std::vector<int> firstTables;
        std::istringstream lines(world.log());
        for (std::string line; std::getline(lines, line);) {
            const size_t payload = line.find(kPayload);
            if (line.find(kRequest) == std::string::npos || payload == std::string::npos) {
                continue;
            }
            const std::string bytes = line.substr(payload + kPayload.size(), 5);  // "lo hi"
            firstTables.push_back(std::stoi(bytes.substr(0, 2), nullptr, 16) +
                                  256 * std::stoi(bytes.substr(3, 2), nullptr, 16));
        }
        return firstTables;
    }
    // Runs the chooser through one status round (1.25 s of game time) and returns the requests the
    // world received in it.
    std::vector<int> oneStatusRound()
    {
        const size_t before = tableInfoRequests().size();
        for (int i = 0; i < 5; ++i) {
            frame(0.25f);
        }
        settle([&] { return false; }, 30);
        const std::vector<int> all = tableInfoRequests();
        return std::vector<int>(all.begin() + static_cast<long>(before), all.end());
    }

    // Shows the lobby and taps room `index`, then waits for the table chooser.
    CChoseTable* enterRoom(int index)
    {
        RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
        EXPECT_NE(lobby, nullptr);
        if (lobby == nullptr) {
            return nullptr;
        }
        auto* list = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
        tapNode(list->getItem(index));
        EXPECT_TRUE(poll([&] { return runningSceneName() == CChoseTable::kSceneName; })) << world.log();
        return runningLayer<CChoseTable>();
    }

    WorldProcess world;
    handle_test::RecordingScreen login;
};

TEST_F(LobbyWorld, TheFirstLobbyProbesTheBankPasswordAndItsAnswerAloneSetsTheFlags)
{
    struct Case {
        const char* what;
        const char* storedDefault;  // the default bank password the login stored
        uint8_t ready;
        const char* worldAnswer;
    };
    const Case cases[] = {
        {"still the default", kBankPassword, 1, "bank 102: changed"},
        {"changed by the player", "other", 0, "bank 102: failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BankPasswordCheckPending = 1;
        BankPasswordReady = 0;
        ClientPlazz::getInstance()->SetSecondPassword(digestField(c.storedDefault).data());
        const size_t answers = worldCount(c.worldAnswer);
        const size_t logons = worldCount("logon of 'tester'");
        reef::Scene* scene = RoomLayer::scene();
        auto* lobby = dynamic_cast<RoomLayer*>(scene->getChildByName(RoomLayer::kMainLayerName));
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->getCallbackState(), 0);
        show<RoomLayer>(scene);
        ASSERT_TRUE(poll([&] { return BankPasswordCheckPending == 0; })) << world.log();
        EXPECT_EQ(BankPasswordReady, c.ready);
        EXPECT_EQ(lobby->getCallbackState(), 1);
        EXPECT_EQ(worldCount(c.worldAnswer), answers + 1);
        EXPECT_EQ(runningSceneName(), RoomLayer::kSceneName);
        // Either answer shows nothing.
        EXPECT_FALSE(lobby->getChildByName(CBaseLayer::kTipName)->isVisible());
        // The server's answer is followed by a new link and a silent logon.
        ASSERT_TRUE(poll([&] {
            return worldCount("logon of 'tester'") == logons + 1 && kernel->GetSocketEngine()->IsConnected();
        })) << world.log();
    }
    // Later lobbies of the run send no probe.
    const size_t probes = worldCount("recv main=3 sub=102");
    RoomLayer* later = show<RoomLayer>(RoomLayer::scene());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getCallbackState(), 1);
    poll([] { return false; }, 50);
    EXPECT_EQ(worldCount("recv main=3 sub=102"), probes);
}

TEST_F(LobbyWorld, WithoutTheDefaultBankPasswordNoProbeIsSentAndTheBankOpensAsForAChangedPassword)
{
    // The setting DefaultBankPassword is missing, so the login stored no digest: a probe would carry
    // empty fields, which the world counts as a check failure (see TearDown).
    const std::vector<uint8_t> noDigest(kPasswordBytes, 0);
    ClientPlazz::getInstance()->SetSecondPassword(noDigest.data());
    BankPasswordCheckPending = 1;
    BankPasswordReady = 0;
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->getCallbackState(), 1);
    poll([] { return false; }, 50);
    EXPECT_EQ(worldCount("recv main=3 sub=102"), 0u) << world.log();
    EXPECT_EQ(BankPasswordReady, 0);
    // The bank button opens the deposit dialog, which asks for the password as for any changed one.
    tapNode(lobby->getChildByName("room_bank"));
    frame(0.0f);
    EXPECT_NE(runningLayer<CDeposit>(), nullptr) << runningSceneName();
    ASSERT_TRUE(poll([&] { return worldCount("recv main=3 sub=404") == 1; })) << world.log();
}

TEST_F(LobbyWorld, ARoomChosenWhileTheProbeIsOutstandingIsEntered)
{
    BankPasswordCheckPending = 1;
    // The link is not polled while the lobby shows: the probe's answer has not been read yet when
    // the room is chosen.
    reef::Scheduler parked;
    CClientKernel::SetScheduler(&parked);
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    CClientKernel::SetScheduler(reef::Director::getInstance()->getScheduler());
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(lobby->getCallbackState(), 0);
    auto* list = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
    tapNode(list->getItem(0));
    EXPECT_TRUE(lobby->isRoomBusy());
    ASSERT_TRUE(poll([&] { return runningSceneName() == CChoseTable::kSceneName; })) << world.log();
    // The room logon was not taken for the probe's answer: the chooser asks again, on the room link,
    // and that answer sets the flags.
    ASSERT_TRUE(poll([&] { return BankPasswordCheckPending == 0; })) << world.log();
    EXPECT_EQ(BankPasswordReady, 1);
}

TEST_F(LobbyWorld, SelectionsWhileARoomEntryIsUnderWayAreIgnored)
{
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(lobby->getRoomCount(), kWorldRooms);
    auto* list = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
    tapNode(list->getItem(0));
    ASSERT_TRUE(lobby->isRoomBusy());
    tapNode(list->getItem(1));
    EXPECT_EQ(LogCapture::count("a room entry is under way; the selection of room 1 is ignored"), 1u);
    EXPECT_EQ(CurrentRoomIndex, 0);
    // The lobby's other buttons wait too.
    tapNode(lobby->getChildByName("room_help"));
    frame(0.0f);
    EXPECT_NE(runningSceneName(), "CGameHelp");
    ASSERT_TRUE(poll([&] { return runningSceneName() == CChoseTable::kSceneName; })) << world.log();
    EXPECT_EQ(worldCount("room logon of user"), 1u);
    EXPECT_EQ(CurrentRoomIndex, 0);
}

TEST_F(LobbyWorld, ARefusedRoomLogonShowsTheServersTextAndTheRoomsCanBeChosenAgain)
{
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    ASSERT_NE(lobby, nullptr);
    auto* list = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
    auto* tip = dynamic_cast<reef::ui::Text*>(lobby->getChildByName(CBaseLayer::kTipName));
    ASSERT_NE(tip, nullptr);
    // The room server does not know this password.
    ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField("stale").data());
    tapNode(list->getItem(1));
    ASSERT_TRUE(poll([&] { return tip->isVisible(); })) << world.log();
    ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField("secret").data());
    EXPECT_EQ(tip->getString(), "房间登录失败");
    EXPECT_FALSE(lobby->isRoomBusy());
    EXPECT_EQ(CurrentRoomIndex, 1);
    EXPECT_EQ(worldCount("room logon refused for user 1001"), 1u);
    // Back on the login server, and a room can be chosen again.
    const size_t logons = worldCount("logon of 'tester'");
    ASSERT_TRUE(poll([&] { return worldCount("logon of 'tester'") == logons + 1; })) << world.log();
    tapNode(list->getItem(1));
    ASSERT_TRUE(poll([&] { return runningSceneName() == CChoseTable::kSceneName; })) << world.log();
}

// The first room logon gets no answer: the room server takes the link and says nothing.
class SilentRoomLobby : public LobbyWorld {
protected:
    std::vector<std::string> silences() const override { return {"--silent-room-logon", "1"}; }
};

TEST_F(SilentRoomLobby, ARoomThatNeverAnswersIsLeftAfterTenSecondsAndTheRoomsCanBeChosenAgain)
{
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    ASSERT_NE(lobby, nullptr);
    auto* list = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
    auto* tip = dynamic_cast<reef::ui::Text*>(lobby->getChildByName(CBaseLayer::kTipName));
    ASSERT_NE(tip, nullptr);
    tapNode(list->getItem(1));
    ASSERT_TRUE(lobby->isRoomBusy());
    ASSERT_TRUE(poll([&] { return worldCount("room logon silenced: no answer (user 1001)") == 1; }, 100))
        << world.log();
    // Less than ten seconds after the logon went out (it went out within the 2 s polled so far):
    // still waiting, the spinner up.
    for (int i = 0; i < 32; ++i) {
        frame(0.25f);
    }
    EXPECT_TRUE(lobby->isRoomBusy());
    EXPECT_TRUE(lobby->getChildByName(CBaseLayer::kNetWaitingName)->isVisible());
    EXPECT_FALSE(tip->isVisible());
    const size_t logons = worldCount("logon of 'tester'");
    for (int i = 0; i < 9; ++i) {
        frame(0.25f);
    }
    // Over ten seconds: the lobby says so, takes input again and is back on the login server.
    EXPECT_FALSE(lobby->isRoomBusy());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->getString(), "房间服务器没有响应");
    EXPECT_FALSE(lobby->getChildByName(CBaseLayer::kNetWaitingName)->isVisible());
    EXPECT_EQ(LogCapture::count("no answer to the room logon within 10 s"), 1u);
    ASSERT_TRUE(poll([&] { return worldCount("logon of 'tester'") == logons + 1; })) << world.log();
    tapNode(list->getItem(1));
    ASSERT_TRUE(poll([&] { return runningSceneName() == CChoseTable::kSceneName; })) << world.log();
    EXPECT_EQ(worldCount("room logon of user 1001"), 1u);
    // The answered logon took its time-out with it: over ten seconds later the chooser still shows,
    // on the room link.
    const size_t loginServerLogons = worldCount("logon of 'tester'");
    for (int i = 0; i < 44; ++i) {
        frame(0.25f);
    }
    EXPECT_EQ(LogCapture::count("no answer to the room logon within 10 s"), 1u);
    EXPECT_EQ(runningSceneName(), CChoseTable::kSceneName);
    EXPECT_TRUE(kernel->IsInRoom());
    EXPECT_EQ(worldCount("logon of 'tester'"), loginServerLogons) << "back on the login server";
}

// The room answers the chooser's first status request with a request failure: with a text of its
// own, or with none.
struct ChooserRefusal {
    const char* option;   // the world's --refuse-table-info
    const char* logged;   // how the world logs the refusal it sent
    const char* shown;    // the chooser's tip
};

void PrintTo(const ChooserRefusal& refusal, std::ostream* out) { *out << "--refuse-table-info " << refusal.option; }

class RefusingChooserLobby : public LobbyWorld, public ::testing::WithParamInterface<ChooserRefusal> {
protected:
    std::vector<std::string> silences() const override { return {"--refuse-table-info", GetParam().option}; }
};

// The chooser says the refusal with the room's text, or its own when the room gave none, on a box of
// its own; the mission's leave answers it, and the chooser stays in the room: a free chair still
// seats the player.
TEST_P(RefusingChooserLobby, ARequestFailureAtTheChooserShowsTheRoomsTextOrTheDefaultOne)
{
    CChoseTable* chooser = enterRoom(0);
    ASSERT_NE(chooser, nullptr);
    auto* tip = dynamic_cast<reef::ui::Text*>(chooser->getChildByName(CBaseLayer::kTipName));
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    ASSERT_TRUE(poll([&] { return worldCount(std::string("a request failure ") + GetParam().logged) == 1; }))
        << world.log();
    ASSERT_TRUE(poll([&] { return worldCount("recv main=3 sub=4 size=5") == 1; })) << world.log();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->getString(), GetParam().shown);
    // The tip crosses the white tables: it stands on its dark box, which holds the whole text.
    reef::Node* backing = tip->getChildByName(CBaseLayer::kTipBackingName);
    ASSERT_NE(backing, nullptr) << "the chooser's tip has no box";
    const reef::Rect box = backing->getBoundingBox();
    const reef::Size text = tip->getContentSize();
    EXPECT_TRUE(box.containsPoint(Vec2::ZERO) && box.containsPoint(Vec2(text.width, text.height)))
        << "the box does not hold the text";

    EXPECT_EQ(runningSceneName(), CChoseTable::kSceneName);
    EXPECT_TRUE(kernel->IsInRoom());
    tapNode(chooser->getTable(1)->getChildByTag(2));
    frame(0.0f);
    EXPECT_EQ(runningSceneName(), "Longing");
    ASSERT_TRUE(poll([&] { return worldCount("user 1001 status 2 at 1/2") == 1; })) << world.log();
}

INSTANTIATE_TEST_SUITE_P(RoomsTextOrNone, RefusingChooserLobby,
                         ::testing::Values(ChooserRefusal{"1:房间繁忙", "(text '房间繁忙')", "房间繁忙"},
                                           ChooserRefusal{"1", "(no text)", "请求失败，请重新选择桌子"}),
                         [](const ::testing::TestParamInfo<ChooserRefusal>& info) {
                             return info.index == 0 ? "WithItsText" : "WithNoText";
                         });

// The room takes the player at the chooser out of the room with his own status 1: as its answer to
// the leave that follows a refused table request, or unprompted.
struct ChooserTakeOut {
    const char* name;
    std::vector<std::string> options;  // the world's
};

void PrintTo(const ChooserTakeOut& takeOut, std::ostream* out) { *out << takeOut.name; }

class TakenOutAtTheChooserLobby : public LobbyWorld, public ::testing::WithParamInterface<ChooserTakeOut> {
protected:
    std::vector<std::string> silences() const override { return GetParam().options; }
};

// The chooser leaves for the room list with its message in the frame after the status was read; no
// record that only the room speaks goes to the login server, not even from that chooser once the
// login server has the player back; and the room can be entered again and a table played.
TEST_P(TakenOutAtTheChooserLobby, TheChooserLeavesWithItsMessageAndNoRoomRecordReachesTheLoginServer)
{
    CChoseTable* chooser = enterRoom(0);
    ASSERT_NE(chooser, nullptr);
    // Held past its leave, to be asked for what it would send.
    chooser->retain();
    struct Release {
        reef::Ref* held;
        ~Release() { held->release(); }
    } release{chooser};
    const size_t logons = worldCount("logon of 'tester'");
    // Up to the frame that read the status, and one more.
    ASSERT_TRUE(poll([&] { return !kernel->IsInRoom(); })) << world.log();
    EXPECT_EQ(worldCount("taken out of the room at the table chooser"), 1u);
    frame(0.0f);
    EXPECT_EQ(runningSceneName(), RoomLayer::kSceneName) << "the chooser stayed";
    RoomLayer* lobby = runningLayer<RoomLayer>();
    ASSERT_NE(lobby, nullptr);
    auto* tip = dynamic_cast<reef::ui::Text*>(lobby->getChildByName(CBaseLayer::kTipName));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->getString(), "已离开房间，请重新选择房间");

    // Back on the login server, the chooser that was on screen asks for its tables and takes a tap on
    // a free chair: none of it goes.
    ASSERT_TRUE(poll([&] { return worldCount("logon of 'tester'") == logons + 1; })) << world.log();
    chooser->requestTableInfo();
    CUITable* table = chooser->getTable(1);
    table->TouchChair(table->getChildByTag(2), reef::ui::Widget::TouchEventType::ENDED);
    frame(0.0f);
    ASSERT_EQ(runningSceneName(), RoomLayer::kSceneName) << "a table followed the tap";
    EXPECT_GE(LogCapture::count("the player is not in the room; main 3 sub 9 not sent"), 1u);
    EXPECT_EQ(LogCapture::count("the player is not in the room; main 3 sub 3 not sent"), 1u);
    // Two heartbeats echoed on the login link since: the world has read whatever went before them.
    const size_t echoes = worldCount("heartbeat echoed ok");
    ASSERT_TRUE(poll([&] { return worldCount("heartbeat echoed ok") >= echoes + 2; })) << world.log();
    EXPECT_EQ(worldCount("a room record"), 0u) << world.log();

    // The room entered again: a table is played.
    lobby = runningLayer<RoomLayer>();
    ASSERT_NE(lobby, nullptr);
    auto* rooms = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
    tapNode(rooms->getItem(0));
    ASSERT_TRUE(poll([&] { return runningSceneName() == CChoseTable::kSceneName; })) << world.log();
    CChoseTable* again = runningLayer<CChoseTable>();
    ASSERT_NE(again, nullptr);
    tapNode(again->getTable(1)->getChildByTag(2));
    frame(0.0f);
    EXPECT_EQ(runningSceneName(), "Longing");
    ASSERT_TRUE(frames([&] { return runningGame() != nullptr; }, 3000)) << world.log();
    ASSERT_TRUE(poll([&] { return !SeatInfoPending; })) << world.log();
    EXPECT_EQ(SelfChairID, 2);
    ASSERT_TRUE(poll([&] { return worldCount("game configuration answered") == 1; })) << world.log();
    EXPECT_EQ(worldCount("a room record"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AnswerOrUnprompted, TakenOutAtTheChooserLobby,
    ::testing::Values(ChooserTakeOut{"AsTheAnswerToTheLeaveAfterARefusal",
                                     {"--refuse-table-info", "1:房间繁忙", "--take-out-at-chooser", "leave"}},
                      ChooserTakeOut{"Unprompted", {"--take-out-at-chooser", "unprompted"}}),
    [](const ::testing::TestParamInfo<ChooserTakeOut>& info) { return info.param.name; });

TEST_F(LobbyWorld, StatusRequestsCoverTheRowsAroundTheTouchedOneAndTheLastPartialRow)
{
    CChoseTable* chooser = enterRoom(0);
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->getTableCount(), kWorldTables);
    ASSERT_EQ(chooser->filledRowCount(), 3);
    // Before any touch: row 0 and the row after it.
    EXPECT_EQ(oneStatusRound(), (std::vector<int>{3, 0}));
    // Row 1 touched: row 0 before it, the partial row 2 after it, then itself.
    tap(kRowOnePoint);
    auto* list = dynamic_cast<reef::ui::ListView*>(chooser->getChildByName(CChoseTable::kListName));
    ASSERT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(oneStatusRound(), (std::vector<int>{0, 6, 3}));
}

TEST_F(LobbyWorld, TheRoadFromTheRoomListToATableAndBack)
{
    // The lobby: the own name and gold, the world's three rooms in the order of their keys.
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    ASSERT_NE(lobby, nullptr);
    auto* name = dynamic_cast<reef::ui::Text*>(lobby->getChildByName(RoomLayer::kNickNameName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "tester");
    std::vector<std::string> numbers;
    for (reef::Node* child : lobby->getChildren()) {
        if (auto* label = dynamic_cast<reef::LabelAtlas*>(child)) {
            numbers.push_back(label->getString());
        }
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"5000", "0", "0"}));
    ASSERT_EQ(lobby->getRoomCount(), kWorldRooms);
    for (int i = 0; i < kWorldRooms; ++i) {
        EXPECT_EQ(lobby->getRoomKey(i), i + 1);
    }

    // A room: the waiting indicator over the chosen room until the chooser opens.
    auto* list = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
    tapNode(list->getItem(0));
    reef::Node* waiting = lobby->getChildByName(CBaseLayer::kNetWaitingName);
    EXPECT_EQ(waiting->getPosition(), list->getItem(0)->convertToWorldSpace(Vec2::ZERO) + Vec2(192.0f, 108.0f));
    frame(0.0f);
    EXPECT_TRUE(waiting->isVisible());
    ASSERT_TRUE(poll([&] { return runningSceneName() == CChoseTable::kSceneName; })) << world.log();
    CChoseTable* chooser = runningLayer<CChoseTable>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->getTableCount(), kWorldTables);

    // The residents' seats arrive with the status requests.
    for (int round = 0; round < 2; ++round) {
        oneStatusRound();
    }
    ASSERT_TRUE(poll([&] { return !chooser->getTable(0)->isChairVacant(1) && !chooser->getTable(2)->isChairVacant(0); }))
        << world.log();
    auto nameAt = [&](int table, int chair) {
        auto* text = dynamic_cast<reef::ui::Text*>(chooser->getTable(table)->getChildByTag(6 + chair));
        return text != nullptr ? text->getString() : std::string();
    };
    EXPECT_EQ(nameAt(0, 1), "渔夫甲");
    EXPECT_EQ(nameAt(2, 0), "渔夫乙");
    EXPECT_TRUE(chooser->getTable(1)->isChairVacant(2));

    // A taken chair does nothing; a free one sends the sit-down and leaves for the loading screen.
    tapNode(chooser->getTable(0)->getChildByTag(1));
    EXPECT_EQ(LogCapture::count("TouchChair"), 0u);
    EXPECT_EQ(runningSceneName(), CChoseTable::kSceneName);
    tapNode(chooser->getTable(1)->getChildByTag(2));
    EXPECT_EQ(LogCapture::count("TouchChair: 2"), 1u);
    frame(0.0f);
    EXPECT_EQ(runningSceneName(), "Longing");
    ASSERT_TRUE(poll([&] { return worldCount("user 1001 status 2 at 1/2") == 1; })) << world.log();

    // The loading screen, then the game scene.
    ASSERT_TRUE(frames([&] { return runningGame() != nullptr; }, 3000)) << world.log();
    // The table's first messages came while the loading screen ran: the game still learns its chair.
    ASSERT_TRUE(poll([&] { return !SeatInfoPending; })) << world.log();
    EXPECT_EQ(SelfChairID, 2);
    EXPECT_EQ(LogCapture::count("curReloadImgNum = 12"), 1u);

    // Standing up brings the room list back and the kernel back to the login server.
    const size_t logons = worldCount("logon of 'tester'");
    runningGame()->leaveGame();
    ASSERT_TRUE(poll([&] { return runningSceneName() == RoomLayer::kSceneName; }));
    EXPECT_EQ(worldCount("user 1001 status 1 at 65535/65535"), 1u);
    ASSERT_TRUE(poll([&] { return worldCount("logon of 'tester'") == logons + 1; })) << world.log();
    RoomLayer* again = runningLayer<RoomLayer>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getRoomCount(), kWorldRooms);
}

}  // namespace
}  // namespace lobby_test
