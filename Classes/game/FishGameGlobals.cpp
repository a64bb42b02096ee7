#include "game/FishGameGlobals.h"

#include "game/GameMessages.h"

int SelfChairID = 0;
bool SeatInfoPending = true;

bool acceptSelfChair(uint32_t chair)
{
    if (chair >= static_cast<uint32_t>(kGameChairCount)) {
        return false;
    }
    SelfChairID = static_cast<int>(chair);
    return true;
}
