// The lobby's panels (bag, customer service, help, settings) and its second copy: each is laid over
// a lobby that no longer takes touches, asks to quit on the back key and closes to a new lobby.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "LobbyTestSupport.h"
#include "2d/LabelAtlas.h"
#include "2d/Sprite.h"
#include "base/EventKeyboard.h"
#include "renderer/TextureCache.h"
#include "ui/Bag.h"
#include "ui/Enjoy.h"
#include "ui/GameHelp.h"
#include "ui/ImageView.h"
#include "ui/LobbyPanelFrame.h"
#include "ui/RoomServer.h"
#include "ui/RoomSetting.h"
#include "ui/Scale9Sprite.h"

namespace lobby_test {
namespace {

class LobbyPanels : public LobbyTest {
protected:
    // Shows the panel, checks that the lobby underneath ignores its own buttons and that the back key
    // asks to quit, then closes the panel to a new lobby at the close button's touch end.
    void closesToTheLobby(reef::Scene* scene, const std::string& sceneName)
    {
        auto* panel = show<RoomLayer>(scene);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(runningSceneName(), sceneName);
        tapNode(panel->getChildByName("room_bag"));
        frame(0.0f);
        EXPECT_EQ(runningSceneName(), sceneName) << "the lobby underneath took a touch";

        reef::EventKeyboard back(reef::EventKeyboard::KeyCode::KEY_BACK, false);
        reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
        EXPECT_TRUE(panel->isQuitDialogOpen());
        reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
        EXPECT_FALSE(panel->isQuitDialogOpen());

        reef::Node* close = panel->getChildByName(LobbyPanelFrame::kCloseName);
        ASSERT_NE(close, nullptr);
        const reef::Size size = close->getContentSize();
        const reef::Vec2 at = close->convertToWorldSpace(reef::Vec2(size.width / 2, size.height / 2));
        screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, at.x, at.y);
        frame(0.0f);
        EXPECT_EQ(runningSceneName(), sceneName) << "closed at the touch's start";
        screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, at.x, at.y);
        frame(0.0f);
        EXPECT_EQ(runningSceneName(), RoomLayer::kSceneName);
    }

    // The texture of every image view in the list, row by row.
    static std::vector<std::vector<reef::Texture2D*>> pictures(reef::Node* panel, const char* listName)
    {
        std::vector<std::vector<reef::Texture2D*>> rows;
        auto* list = dynamic_cast<reef::ui::ListView*>(panel->getChildByName(listName));
        if (list == nullptr) {
            return rows;
        }
        for (reef::ui::Widget* row : list->getItems()) {
            rows.emplace_back();
            for (reef::Node* child : row->getChildren()) {
                auto* view = dynamic_cast<reef::ui::ImageView*>(child);
                auto* frame = view != nullptr ? dynamic_cast<reef::ui::Scale9Sprite*>(view->getVirtualRenderer()) : nullptr;
                reef::Sprite* sprite = frame != nullptr ? frame->getSprite() : nullptr;
                if (sprite != nullptr) {
                    rows.back().push_back(sprite->getTexture());
                }
            }
        }
        return rows;
    }

    // The texture a picture under the asset folder makes.
    static reef::Texture2D* texture(const std::string& name)
    {
        return reef::Director::getInstance()->getTextureCache()->addImage("vesk/" + name);
    }
};

TEST_F(LobbyPanels, TheBagShowsTenRowsOfSixEmptyBoxes)
{
    reef::Scene* scene = CBag::scene();
    auto* bag = dynamic_cast<CBag*>(scene->getChildByName("mainLayer"));
    ASSERT_NE(bag, nullptr);
    const auto rows = pictures(bag, CBag::kListName);
    ASSERT_EQ(rows.size(), 10u);
    for (const auto& row : rows) {
        EXPECT_EQ(row, std::vector<reef::Texture2D*>(6, texture("ui/bag/bagBox.start")));
    }
    closesToTheLobby(scene, "CBag");
}

TEST_F(LobbyPanels, TheHelpShowsTwentyFourPagesFourToARowInReadingOrder)
{
    reef::Scene* scene = CGameHelp::scene();
    auto* help = dynamic_cast<CGameHelp*>(scene->getChildByName("mainLayer"));
    ASSERT_NE(help, nullptr);
    const auto rows = pictures(help, CGameHelp::kListName);
    ASSERT_EQ(rows.size(), 6u);
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 4u);
        for (size_t j = 0; j < 4; ++j) {
            const std::string page = "ui/help/help (" + std::to_string(4 * r + j + 1) + ").start";
            ASSERT_NE(texture(page), nullptr) << page;
            EXPECT_EQ(rows[r][j], texture(page)) << page;
        }
    }
    closesToTheLobby(scene, "CGameHelp");
}

TEST_F(LobbyPanels, CustomerServiceShowsTheContactNumber)
{
    CRoomServer::setContactNumber(4321);
    reef::Scene* scene = CRoomServer::scene();
    auto* panel = dynamic_cast<CRoomServer*>(scene->getChildByName("mainLayer"));
    ASSERT_NE(panel, nullptr);
    auto* number = dynamic_cast<reef::LabelAtlas*>(panel->getChildByName(CRoomServer::kNumberName));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "4321");
    closesToTheLobby(scene, "CRoomServer");
}

TEST_F(LobbyPanels, TheSettingsScreenClosesToTheLobby)
{
    closesToTheLobby(CRoomSetting::scene(), CRoomSetting::kSceneName);
}

// The second lobby is a whole lobby: its buttons act and lead on as the first one's do.
TEST_F(LobbyPanels, TheSecondLobbyIsAWorkingLobby)
{
    CEnjoy* lobby = show<CEnjoy>(CEnjoy::scene());
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(runningSceneName(), CEnjoy::kSceneName);
    tapNode(lobby->getChildByName("room_help"));
    frame(0.0f);
    EXPECT_EQ(runningSceneName(), "CGameHelp");
}

}  // namespace
}  // namespace lobby_test
