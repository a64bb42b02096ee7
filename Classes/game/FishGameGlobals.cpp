/*
 * Defines the shared fish-game globals and their starting values: no background change (-1), room
 * and scene 0, no catch match, and the own chair still pending.
 */
#include "game/FishGameGlobals.h"

#include "game/GameMessages.h"

int SelfChairID = 0;
bool SeatInfoPending = true;
const reef::Size ScreenSize(1280.0f, 720.0f);
int BackgroundSwitchState = -1;
int SceneIndex = 0;
int SceneSlideDirection = 0;
int64_t ChairScore[kGameChairCount] = {};
int CurrentRoomIndex = 0;
bool CatchMatchRunning = false;
bool CatchMatchClosing = false;

bool ownChairOnFarSide()
{
    return SelfChairID == 0 || SelfChairID == 1;
}

bool acceptSelfChair(uint32_t chair)
{
    // The unsigned compare also turns away any value that would be negative as an int.
    if (chair >= static_cast<uint32_t>(kGameChairCount)) {
        return false;
    }
    SelfChairID = static_cast<int>(chair);
    return true;
}
