// The scene and the sound settings: the stored settings hold from the scene's start, and the HUD's
// set button opens a new settings panel each time.
#include "platform/UserDefault.h"
#include "game/CPlayUI.h"
#include "game/CSetEX.h"
#include "game/SoundSettings.h"
#include "game/scene/SceneTestSupport.h"

using namespace scene_test;

namespace {

class SceneSettings : public SceneFixture {
protected:
    void TearDown() override
    {
        ShakeScreenEnabled = false;
        GameEffectEnabled = false;
        SceneFixture::TearDown();
    }
};

TEST_F(SceneSettings, StoredSwitchesHoldFromTheStartAndTheSetButtonOpensAPanel)
{
    reef::UserDefault* store = reef::UserDefault::getInstance();
    store->setIntegerForKey(SoundSettings::kKeyFirstRun, SoundSettings::kFirstRunDone);
    store->setIntegerForKey(SoundSettings::kKeyShake, 1);
    ShakeScreenEnabled = false;
    seatAndPlay(2);
    EXPECT_TRUE(ShakeScreenEnabled) << "big catches shake the sea before any panel has been opened";

    CPlayUI* ui = scene->m_pPlayUI;
    ui->onSettingsButton();
    reef::Node* panel = ui->getChildByName(CSetEX::kPanelName);
    ASSERT_NE(dynamic_cast<CSetEX*>(panel), nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), CSetEX::kPanelZOrder);
    ui->onSettingsButton();
    int panels = 0;
    for (reef::Node* child : ui->getChildren()) {
        panels += child->getName() == CSetEX::kPanelName ? 1 : 0;
    }
    EXPECT_EQ(panels, 2) << "each release of the set button adds a new panel";
}

}  // namespace
