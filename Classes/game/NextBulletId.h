// The own bullet counter: the last id given to an own bullet, and the rule for the next one.
#pragma once

// Last id given to an own bullet; 0 when the scene is built and after leaving it.
extern int NextBulletId;

// The id after `id`: 1 when it is below -1 or the largest value, else id + 1.
int nextBulletIdAfter(int id);

// Advances NextBulletId by one id and returns it.
int takeNextBulletId();
