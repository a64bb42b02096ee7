// The bag, customer-service and help panels: their lists and number, the close button back to the
// lobby, and the back key's quit question on each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "renderer/TextureCache.h"
#include "ScreensTestSupport.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "platform/FileUtils.h"
#include "support/AssetPack.h"
#include "support/HeadlessDirector.h"
#include "ui/Bag.h"
#include "ui/GameHelp.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"
#include "ui/LobbyPanelFrame.h"
#include "ui/LobbyReturn.h"
#include "ui/RoomServer.h"

namespace {

using reef::Vec2;

// Tests that the bag, help and customer-service scenes build their main layer with the expected
// picture rows or contact number, then puts each through a shared routine that presses the back
// key twice and taps the close button. The fixture skips when there is no headless director and
// gives LobbyReturn a factory for a named empty scene, so that closing a panel can be checked by
// name. Teardown clears that factory and fails on any missing ".start" file. Pictures are compared
// by texture pointer, which works because the texture cache hands back the same texture for the
// same path.
constexpr const char* kLobbyStandIn = "LobbyStandIn";
// Given to LobbyReturn::setLobbyScene as the lobby factory; its name is how closesToTheLobby
// recognises the scene it lands on.
reef::Scene* lobbyStandIn()
{
    reef::Scene* scene = reef::Scene::create();
    scene->setName(kLobbyStandIn);
    return scene;
}

class LobbyPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (reef::test::headlessDirector() == nullptr) {
            // When the test is skipped, design stays null, so TearDown returns early without
            // undoing anything.
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(reef::test::useAssetPack()) << "the asset pack is not built";
        design = std::make_unique<screens_test::GameDesignSize>();
        LobbyReturn::setLobbyScene(&lobbyStandIn);
    }

    void TearDown() override
    {
        if (design == nullptr) {
            return;
        }
        // Switching to an empty scene and drawing two frames moves the panel scene out of the
        // running slot before the factory and design size are undone.
        reef::test::drawFrame(reef::Scene::create());
        reef::test::drawFrame();
        LobbyReturn::setLobbyScene(nullptr);
        design.reset();
        // Any missing filename containing ".start" fails the test, which catches panel pictures
        // that did not load.
        for (const std::string& name : reef::FileUtils::getInstance()->getMissingFilenames()) {
            EXPECT_EQ(name.find(".start"), std::string::npos) << name;
        }
    }

    // Shows the panel, checks the back key's quit question on it, and closes it to the lobby.
    void closesToTheLobby(reef::Scene* scene)
    {
        reef::test::drawFrame(scene);
        reef::test::drawFrame();
        auto* panel = dynamic_cast<CBaseLayer*>(scene->getChildByName(CGameBanker::kMainLayerName));
        ASSERT_NE(panel, nullptr);
        // The same event is sent twice: the first press should open the quit question and the
        // second should close it.
        reef::EventKeyboard back(reef::EventKeyboard::KeyCode::KEY_BACK, false);
        reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
        EXPECT_TRUE(panel->isQuitDialogOpen());
        reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
        EXPECT_FALSE(panel->isQuitDialogOpen());

        reef::Node* close = panel->getChildByName(LobbyPanelFrame::kCloseName);
        ASSERT_NE(close, nullptr);
        const reef::Size size = close->getContentSize();
        // Touches the close button's centre in world coordinates; for example, a 40 by 30 button
        // is hit at local point (20, 15).
        const Vec2 at = close->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, at.x, at.y);
        // The switch to the lobby comes only on release, and the frame drawn after ENDED lets it
        // take effect.
        EXPECT_EQ(reef::Director::getInstance()->getRunningScene(), scene);  // not at the touch's start
        screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, at.x, at.y);
        reef::test::drawFrame();
        EXPECT_EQ(reef::Director::getInstance()->getRunningScene()->getName(), kLobbyStandIn);
    }

    // The texture of every image view in the list, row by row.
    static std::vector<std::vector<reef::Texture2D*>> pictures(reef::Node* panel, const char* listName)
    {
        std::vector<std::vector<reef::Texture2D*>> rows;
        auto* list = dynamic_cast<reef::ui::ListView*>(panel->getChildByName(listName));
        // An empty result makes the callers' row-count assertions fail rather than crash.
        if (list == nullptr) {
            return rows;
        }
        for (reef::ui::Widget* row : list->getItems()) {
            rows.emplace_back();
            for (reef::Node* child : row->getChildren()) {
                auto* view = dynamic_cast<reef::ui::ImageView*>(child);
                // Only ImageView children drawn through a Scale9Sprite that has a sprite are
                // counted, so a row's size is its number of pictures.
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

    std::unique_ptr<screens_test::GameDesignSize> design;
};

TEST_F(LobbyPanels, TheBagShowsTenRowsOfSixEmptyBoxes)
{
    reef::Scene* scene = CBag::scene();
    auto* bag = dynamic_cast<CBag*>(scene->getChildByName(CGameBanker::kMainLayerName));
    ASSERT_NE(bag, nullptr);
    const auto rows = pictures(bag, CBag::kListName);
    ASSERT_EQ(rows.size(), 10u);
    for (const auto& row : rows) {
        EXPECT_EQ(row, std::vector<reef::Texture2D*>(6, texture("ui/bag/bagBox.start")));
    }
    closesToTheLobby(scene);
}

TEST_F(LobbyPanels, TheHelpShowsTwentyFourPagesFourToARowInReadingOrder)
{
    reef::Scene* scene = CGameHelp::scene();
    auto* help = dynamic_cast<CGameHelp*>(scene->getChildByName(CGameBanker::kMainLayerName));
    ASSERT_NE(help, nullptr);
    const auto rows = pictures(help, CGameHelp::kListName);
    ASSERT_EQ(rows.size(), 6u);
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 4u);
        for (size_t j = 0; j < 4; ++j) {
            // Pages are numbered from 1 in reading order, so row 1, column 2 expects "help
            // (7).start".
            const std::string page = "ui/help/help (" + std::to_string(4 * r + j + 1) + ").start";
            // Checking for a loaded page first stops two null textures from passing the equality
            // below.
            ASSERT_NE(texture(page), nullptr) << page;
            EXPECT_EQ(rows[r][j], texture(page)) << page;
        }
    }
    closesToTheLobby(scene);
}

TEST_F(LobbyPanels, CustomerServiceShowsTheContactNumber)
{
    // The number is set before the scene is built, and the label is expected to show its decimal
    // digits.
    CRoomServer::setContactNumber(4321);
    reef::Scene* scene = CRoomServer::scene();
    auto* panel = dynamic_cast<CRoomServer*>(scene->getChildByName(CGameBanker::kMainLayerName));
    ASSERT_NE(panel, nullptr);
    auto* number = dynamic_cast<reef::LabelAtlas*>(panel->getChildByName(CRoomServer::kNumberName));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "4321");
    closesToTheLobby(scene);
}

}  // namespace
