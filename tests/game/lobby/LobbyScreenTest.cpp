// The lobby and the table chooser without a server: the room list from a fed server list (keys
// clamped to the three pictures, ten rooms at most), the menu sliding into the corner and back, the
// buttons opening their screens, the chooser's rows and chairs (no more tables than its setting),
// and the back key over the chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "LobbyTestSupport.h"
#include "2d/Sprite.h"
#include "base/EventKeyboard.h"
#include "handle/BaseLayer.h"
#include "handle/ClientKernel.h"
#include "handle/DigtalFont.h"
#include "handle/RoomMessages.h"
#include "handle/UserInfo.h"
#include "platform/UserDefault.h"
#include "renderer/TextureCache.h"
#include "ui/Bag.h"
#include "ui/Button.h"
#include "ui/Calipay.h"
#include "ui/ChangeBankPWD.h"
#include "ui/Enjoy.h"
#include "ui/GameHelp.h"
#include "ui/LobbyReturn.h"
#include "ui/LoginLayer.h"
#include "ui/RoomSceneRoute.h"
#include "ui/RoomServer.h"
#include "ui/RoomSetting.h"
#include "ui/ChoseTable.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/RoomLayer.h"
#include "ui/Scale9Sprite.h"
#include "ui/Text.h"
#include "ui/UITable.h"

namespace lobby_test {
namespace {

using reef::Vec2;
using handle_test::LogCapture;

// Whether the button's normal image is the asset of that name.
bool showsPicture(reef::ui::Button* button, const std::string& name)
{
    if (button == nullptr || button->getRendererNormal() == nullptr ||
        button->getRendererNormal()->getSprite() == nullptr) {
        return false;
    }
    const std::string path = reef::FileUtils::getInstance()->fullPathForFilename("vesk/" + name);
    reef::Texture2D* texture = reef::TextureCache::getInstance()->getTextureForKey(path);
    return texture != nullptr && button->getRendererNormal()->getSprite()->getTexture() == texture;
}

class LobbyScreenTest : public LobbyTest {};

TEST_F(LobbyScreenTest, RoomKeysAreClampedToTheThreePicturesAndTenRoomsAreListed)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::vector<int> shown;  // the picture key of each listed room, in list order
    };
    const Case cases[] = {
        {"no room", {}, {}},
        {"sorted by key", {3, 1, 2}, {1, 2, 3}},
        {"key 0 shows the first picture, keys above 3 the last", {7, 0, 2}, {1, 2, 3}},
        {"twelve records: ten are kept", {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {1, 2, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedServerList(c.keys);
        RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
        ASSERT_NE(lobby, nullptr);
        ASSERT_EQ(lobby->getRoomCount(), static_cast<int16_t>(c.shown.size()));
        auto* list = dynamic_cast<reef::ui::ListView*>(lobby->getChildByName(RoomLayer::kRoomListName));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getItems().size(), c.shown.size());
        EXPECT_EQ(list->getItemsMargin(), 20.0f);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const int k = c.shown[i];
            EXPECT_EQ(lobby->getRoomKey(static_cast<int>(i)), k) << "room " << i;
            auto* button = dynamic_cast<reef::ui::Button*>(list->getItem(i)->getChildByName(RoomLayer::kRoomButtonName));
            ASSERT_NE(button, nullptr);
            EXPECT_FLOAT_EQ(button->getScale(), 0.8f);
            EXPECT_TRUE(showsPicture(button, "ui/room/room_list_" + std::to_string(k - 1) + ".start")) << "room " << i;
        }
        for (size_t i = c.shown.size(); i < RoomLayer::kRoomCapacity; ++i) {
            EXPECT_EQ(lobby->getRoomKey(static_cast<int>(i)), 0);
        }
        EXPECT_EQ(missingAssets(), std::vector<std::string>{});
    }
}

TEST_F(LobbyScreenTest, TheTopBarShowsTheWholeSixtyFourBitGold)
{
    // Gold past 32 bits is shown whole, not by its low 32 bits (5,000,000,000 would read 705032704);
    // the digit atlas has no minus sign, so a negative score reads 0 rather than about 4.29 billion.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {4294967295LL, "4294967295"}, {5000000000LL, "5000000000"}, {-1, "0"}, {INT64_MAX, "9223372036854775807"}};
    for (const auto& [score, shown] : cases) {
        SCOPED_TRACE(shown);
        UserInfo self;
        self.userId = 777;
        self.score = score;
        CClientKernel::getInstance()->GetUserManage()->ActiveUser(&self);
        CClientKernel::getInstance()->GetUserManage()->SetSelfUserID(self.userId);
        RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->getScoreText(), shown);
    }
    CClientKernel::getInstance()->GetUserManage()->SetSelfUserID(0);
}

TEST_F(LobbyScreenTest, TheMenuSlidesIntoTheCornerAndBack)
{
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    ASSERT_NE(lobby, nullptr);
    auto* popUp = dynamic_cast<reef::ui::Button*>(lobby->getChildByName(RoomLayer::kPopUpName));
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_FALSE(popUp->isEnabled());

    tapNode(lobby->getChildByName(RoomLayer::kRetractName));
    // Halfway through the move the fastest scales are done, the slowest is not.
    frames([] { return false; }, 15);
    reef::Node* set = lobby->getChildByName("room_set");
    reef::Node* bank = lobby->getChildByName("room_bank");
    EXPECT_FLOAT_EQ(set->getScale(), 0.6f);
    EXPECT_GT(bank->getScale(), 0.6f);
    frames([] { return false; }, 20);
    for (const RoomLayer::MenuButton& b : RoomLayer::kMenuButtons) {
        reef::Node* node = lobby->getChildByName(b.name);
        ASSERT_NE(node, nullptr) << b.name;
        EXPECT_EQ(node->getPosition(), b.collapsed) << b.name;
        EXPECT_FLOAT_EQ(node->getScale(), 0.6f) << b.name;
    }
    EXPECT_EQ(lobby->getChildByName("room_set")->getPosition(), Vec2(1226.0f, 60.0f));
    EXPECT_EQ(lobby->getChildByName("room_pay")->getPosition(), Vec2(1226.0f, 46.0f));
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_TRUE(popUp->isEnabled());

    tapNode(popUp);
    frames([] { return false; }, 35);
    for (const RoomLayer::MenuButton& b : RoomLayer::kMenuButtons) {
        reef::Node* node = lobby->getChildByName(b.name);
        EXPECT_EQ(node->getPosition(), b.home) << b.name;
        EXPECT_FLOAT_EQ(node->getScale(), 1.0f) << b.name;
    }
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_FALSE(popUp->isEnabled());
}

// Whether the running scene holds a layer of this class.
template <typename Screen>
bool runningHolds()
{
    reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return false;
    }
    for (reef::Node* child : scene->getChildren()) {
        if (dynamic_cast<Screen*>(child) != nullptr) {
            return true;
        }
    }
    return false;
}

TEST_F(LobbyScreenTest, MenuButtonsOpenTheirScreensAndTheScreensLeadBackToTheLobby)
{
    struct Case {
        const char* button;
        std::function<bool()> opened;  // null: the button changes nothing
    };
    const Case cases[] = {
        {"room_help", runningHolds<CGameHelp>},
        {"room_bag", runningHolds<CBag>},
        {"room_server", runningHolds<CRoomServer>},
        {"room_pay", runningHolds<Calipay>},
        {"room_set", runningHolds<CRoomSetting>},
        {"room_index", runningHolds<CEnjoy>},
        {"room_shop", nullptr},
        {"room_bank", nullptr},  // no link: the bank button does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
        ASSERT_NE(lobby, nullptr);
        tapNode(lobby->getChildByName(c.button));
        frame(0.0f);
        if (c.opened) {
            EXPECT_TRUE(c.opened());
            // Every panel and the recharge frame find their way back to a new lobby.
            EXPECT_TRUE(LobbyReturn::returnToLobby() && RoomSceneRoute::replaceWithRoomList());
            frame(0.0f);
        }
        EXPECT_EQ(runningSceneName(), RoomLayer::kSceneName);
    }
    // With the password still the default, the bank button leads to the change-password dialog.
    BankPasswordReady = 1;
    RoomLayer* lobby = show<RoomLayer>(RoomLayer::scene());
    tapNode(lobby->getChildByName("room_bank"));
    frame(0.0f);
    EXPECT_TRUE(runningHolds<CChangeBankPWD>());
    // The shutdown button leads to the login screen.
    lobby = show<RoomLayer>(RoomLayer::scene());
    tapNode(lobby->getChildByName(RoomLayer::kShutdownName));
    frame(0.0f);
    EXPECT_TRUE(runningHolds<LoginLayer>());
}

TEST_F(LobbyScreenTest, TheChooserBuildsOneRowMoreThanTheFullRows)
{
    struct Case {
        uint16_t count;
        std::vector<int> tablesPerRow;
    };
    const Case cases[] = {
        {0, {0}},
        {1, {1}},
        {4, {3, 1}},
        {8, {3, 3, 2}},
        {60, std::vector<int>(20, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("table count " + std::to_string(c.count));
        feedTableCount(c.count);
        CChoseTable* chooser = show<CChoseTable>(CChoseTable::scene());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->getTableCount(), c.count);
        auto* list = dynamic_cast<reef::ui::ListView*>(chooser->getChildByName(CChoseTable::kListName));
        ASSERT_NE(list, nullptr);
        std::vector<int> expected = c.tablesPerRow;
        if (c.count % 3 == 0 && c.count > 0) {
            expected.push_back(0);  // a count divisible by three leaves the last row empty
        }
        ASSERT_EQ(list->getItems().size(), expected.size());
        int index = 0;
        for (size_t r = 0; r < expected.size(); ++r) {
            reef::ui::Widget* row = list->getItem(static_cast<ssize_t>(r));
            EXPECT_EQ(row->getChildrenCount(), static_cast<ssize_t>(expected[r])) << "row " << r;
            for (int j = 0; j < expected[r]; ++j, ++index) {
                auto* table = dynamic_cast<CUITable*>(row->getChildByTag(100 + index));
                ASSERT_NE(table, nullptr) << "table " << index;
                EXPECT_EQ(table->getTableNumber(), index + 1);
                EXPECT_EQ(table->getPosition(), Vec2(240.0f * j, 0.0f));
                EXPECT_EQ(chooser->getTable(index), table);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_TRUE(table->isChairVacant(k));
                }
            }
        }
        EXPECT_EQ(CreatedTableCount, c.count);
    }
}

TEST_F(LobbyScreenTest, TheChooserBuildsNoMoreTablesThanItsSettingAndLogsTheCut)
{
    struct Case {
        int setting;
        uint16_t count;
        int16_t built;
        bool cut;
    };
    const Case cases[] = {
        {CChoseTable::kDefaultMaxTableCount, 32767, 256, true},
        {CChoseTable::kDefaultMaxTableCount, 256, 256, false},
        {5, 8, 5, true},
    };
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE("table count " + std::to_string(c.count) + " under " + std::to_string(c.setting));
        defaults->setIntegerForKey(CChoseTable::kMaxTableCountKey, c.setting);
        LogCapture::lines().clear();
        feedTableCount(c.count);
        CChoseTable* chooser = show<CChoseTable>(CChoseTable::scene());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->getTableCount(), c.built);
        EXPECT_EQ(CreatedTableCount, c.built);
        EXPECT_NE(chooser->getTable(c.built - 1), nullptr);
        EXPECT_EQ(chooser->getTable(c.built), nullptr);
        EXPECT_EQ(LogCapture::count("only the first " + std::to_string(c.built) + " are shown") > 0, c.cut);
        // A count that grows later is cut the same way.
        chooser->SetTableCount(c.count + 1);
        EXPECT_EQ(chooser->getTableCount(), c.built);
    }
    // A setting that is no count gives the default; one past the wire's 16 bits is cut.
    for (const auto& [setting, most] : {std::pair{0, 256}, std::pair{-3, 256}, std::pair{300, 300},
                                        std::pair{40000, 32767}}) {
        defaults->setIntegerForKey(CChoseTable::kMaxTableCountKey, setting);
        EXPECT_EQ(CChoseTable::getMaxTableCount(), most) << setting;
    }
    defaults->deleteValueForKey(CChoseTable::kMaxTableCountKey);
    EXPECT_EQ(CChoseTable::getMaxTableCount(), CChoseTable::kDefaultMaxTableCount);
}

TEST_F(LobbyScreenTest, ChairsShowTheirOccupantsAndLongNamesGrowAwayFromTheTable)
{
    feedTableCount(8);
    CChoseTable* chooser = show<CChoseTable>(CChoseTable::scene());
    ASSERT_NE(chooser, nullptr);
    struct Case {
        uint32_t table;
        uint32_t chair;
        bool occupied;
        std::u16string name;
        std::string shown;
        const char* picture;
        Vec2 offset;  // of the name from its chair
    };
    const Case cases[] = {
        {1, 0, true, u"tenletters", "tenletters", "ui/table/human0.start", Vec2(20.0f, 46.0f)},
        {1, 1, true, u"twelveletter", "twelveletter", "ui/table/human1.start", Vec2(26.0f, 46.0f)},
        {1, 2, true, u"twelveletter", "twelveletter", "ui/table/human2.start", Vec2(26.0f, -8.0f)},
        {1, 3, true, u"twelveletter", "twelveletter", "ui/table/human3.start", Vec2(14.0f, -8.0f)},
        {7, 0, true, u"渔夫甲", "渔夫甲", "ui/table/human0.start", Vec2(20.0f, 46.0f)},
        // Only the first 16 units of a name are read.
        {7, 1, true, u"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop", "ui/table/human1.start",
         Vec2(38.0f, 46.0f)},
        {1, 0, false, u"", "", "ui/table/chose_vacancy.start", Vec2(20.0f, 46.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The name in a buffer of exactly its own length: nothing is read past its NUL.
        std::unique_ptr<char16_t[]> name(new char16_t[c.name.size() + 1]);
        std::copy(c.name.begin(), c.name.end(), name.get());
        name[c.name.size()] = u'\0';
        chooser->UpdateChairUser(c.table, c.chair, c.occupied, name.get());
        CUITable* table = chooser->getTable(static_cast<int>(c.table));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->isChairVacant(static_cast<int>(c.chair)), !c.occupied);
        auto* chair = dynamic_cast<reef::ui::Button*>(table->getChildByTag(static_cast<int>(c.chair)));
        auto* text = dynamic_cast<reef::ui::Text*>(table->getChildByTag(6 + static_cast<int>(c.chair)));
        ASSERT_NE(chair, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(showsPicture(chair, c.picture));
        EXPECT_EQ(text->getString(), c.shown);
        EXPECT_EQ(text->getPosition(), chair->getPosition() + c.offset);
    }

    // Reports for a table the chooser does not have, or for a fifth chair, change nothing.
    LogCapture::lines().clear();
    chooser->UpdateChairUser(8, 0, true, u"x");
    chooser->UpdateChairUser(70000, 0, true, nullptr);
    EXPECT_EQ(LogCapture::count("error : table numbers"), 2u);
    chooser->UpdateChairUser(2, 4, true, u"x");
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(chooser->getTable(2)->isChairVacant(k));
    }
    // Table 8 shows its number in one digit, centred on the table's number place.
    auto* digits = dynamic_cast<CDigtalFont*>(chooser->getTable(7)->getChildByName("chose_font"));
    ASSERT_NE(digits, nullptr);
    EXPECT_TRUE(digits->getDigitSprite(1)->isVisible());
    EXPECT_FALSE(digits->getDigitSprite(2)->isVisible());
    EXPECT_EQ(digits->getDigitSprite(1)->getPosition().x, 170.0f);
}

// The room takes the player at the chooser out (his own status 1, or the room link given up for the
// login server's) with or without a request failure before: the chooser leaves for the room list in
// its next frame. A failure read since its last frame wins with its own text (the default one when the
// room gave none); one read a frame earlier was said on the chooser already.
TEST_F(LobbyScreenTest, TheChooserTakenOutOfTheRoomLeavesWithAFailureOfTheSameFrameOrItsOwnMessage)
{
    constexpr uint32_t kOwnUserId = 1001;
    const struct {
        const char* how;
        std::function<void()> apply;
    } takeOuts[] = {
        {"own status 1",
         [&] {
             kernel->GetUserManage()->SetSelfUserID(kOwnUserId);
             tagUserStatusMessage free{kOwnUserId, 0xFFFF, 0xFFFF, 1};
             kernel->OnSocketRead(3, 102, &free, sizeof(free));
         }},
        {"the room link given up", [&] { mission->RecoverSocketConnect(); }},
    };
    const struct {
        const char* what;
        const char16_t* failure;  // none: null
        bool sameFrame;
        std::string shown;
    } cases[] = {
        {"a failure with its text", u"房间繁忙", true, "房间繁忙"},
        {"a failure without text", u"", true, "请求失败，请重新选择桌子"},
        {"a failure a frame before", u"房间繁忙", false, "已离开房间，请重新选择房间"},
        {"no failure", nullptr, true, "已离开房间，请重新选择房间"},
    };
    for (const auto& takeOut : takeOuts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(takeOut.how) + ", " + c.what);
            feedTableCount(8);
            CChoseTable* chooser = show<CChoseTable>(CChoseTable::scene());
            ASSERT_NE(chooser, nullptr);
            if (c.failure != nullptr) {
                const std::u16string text(c.failure);
                feed(3, 103, Payload().u16(4).u16(0).text(text, 2 * (text.size() + 1)).bytes);
            }
            if (!c.sameFrame) {
                frame(0.0f);
                ASSERT_EQ(runningSceneName(), CChoseTable::kSceneName);
            }
            takeOut.apply();
            ASSERT_FALSE(kernel->IsInRoom());
            frame(0.0f);
            ASSERT_EQ(runningSceneName(), RoomLayer::kSceneName);
            auto* tip = dynamic_cast<reef::ui::Text*>(runningLayer<RoomLayer>()->getChildByName(CBaseLayer::kTipName));
            ASSERT_NE(tip, nullptr);
            EXPECT_TRUE(tip->isVisible());
            EXPECT_EQ(tip->getString(), c.shown);
        }
    }
}

TEST_F(LobbyScreenTest, OverTheChooserTheLobbyTakesNoTouchesButTheBackKeyAsksToQuit)
{
    feedTableCount(8);
    CChoseTable* chooser = show<CChoseTable>(CChoseTable::scene());
    ASSERT_NE(chooser, nullptr);
    // The help button of the lobby underneath lies outside the chooser's frame.
    tapNode(chooser->getChildByName("room_help"));
    frame(0.0f);
    EXPECT_EQ(runningSceneName(), CChoseTable::kSceneName);

    reef::EventKeyboard back(reef::EventKeyboard::KeyCode::KEY_BACK, false);
    reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_TRUE(chooser->isQuitDialogOpen());
    EXPECT_NE(chooser->getChildByName(CBaseLayer::kMessageBoxName), nullptr);
    reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_FALSE(chooser->isQuitDialogOpen());

    // The return button leads back to the lobby.
    tapNode(chooser->getChildByName(CChoseTable::kReturnName));
    frame();
    EXPECT_EQ(runningSceneName(), RoomLayer::kSceneName);
}

}  // namespace
}  // namespace lobby_test
