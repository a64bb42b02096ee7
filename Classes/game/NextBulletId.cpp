#include "game/NextBulletId.h"

#include <climits>

int NextBulletId = 0;

int nextBulletIdAfter(int id)
{
    if (id < -1) {
        return 1;
    }
    // The counter starts again at 1 after its largest value: a negative id would read as an empty
    // entry to the server, and id + 1 would overflow.
    return id == INT_MAX ? 1 : id + 1;
}

int takeNextBulletId()
{
    NextBulletId = nextBulletIdAfter(NextBulletId);
    return NextBulletId;
}
