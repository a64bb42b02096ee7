#include "game/NextBulletId.h"

#include <climits>

int NextBulletId = 0;

int nextBulletIdAfter(int id)
{
    if (id < -1) {
        return 1;
    }
    // Two's-complement wrap of the counter, done without signed overflow.
    return id == INT_MAX ? INT_MIN : id + 1;
}

int takeNextBulletId()
{
    NextBulletId = nextBulletIdAfter(NextBulletId);
    return NextBulletId;
}
