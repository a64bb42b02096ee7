// Test helpers for the scene's catch display: the award trays up in the HUD and the amounts they
// show, and a one-fish catch record as the server sends it.
#pragma once

#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "game/CAwardTray.h"
#include "game/CPlayUI.h"
#include "game/GameMessages.h"

namespace scene_test {

inline std::vector<CAwardTray*> awardTrays(const CPlayUI* hud)
{
    std::vector<CAwardTray*> found;
    for (reef::Node* child : hud->getChildren()) {
        if (auto* tray = dynamic_cast<CAwardTray*>(child)) {
            found.push_back(tray);
        }
    }
    return found;
}

inline std::string trayAmount(CAwardTray* tray)
{
    auto* label = dynamic_cast<reef::LabelAtlas*>(tray->getChildByTag(CAwardTray::kAmountTag));
    return label != nullptr ? label->getString() : "";
}

// A catch of one fish by `chair`: its win, the shot's multiple and the chair's new energy 0.5.
inline CMD_S_CatchFish catchRecord(int chair, int fishId, int64_t amount, int shot)
{
    CMD_S_CatchFish record{};
    record.wChairID = static_cast<uint16_t>(chair);
    record.nFishID[0] = fishId;
    record.lWin[0] = amount;
    record.nMultiple = shot;
    record.fEnergy = 0.5f;
    return record;
}

}  // namespace scene_test
