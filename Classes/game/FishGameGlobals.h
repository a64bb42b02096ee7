// Process-wide state of the fish game that the scene, the message dispatcher and the game objects
// share: the own chair and whether the table has named it yet.
#pragma once

#include <cstdint>

#include "math/Size.h"

// The own chair 0..3, as the table last named it.
extern int SelfChairID;
// True until a player list has named the own chair, and again after leaving a game.
extern bool SeatInfoPending;

// The game's logical screen: 1280 x 720 points, y upward.
extern const reef::Size ScreenSize;

// Chairs 0 and 1 see the table turned: their side is drawn at the bottom.
bool ownChairOnFarSide();

// Background change: -1 idle, 0 requested (by the fish manager), 1 running.
extern int BackgroundSwitchState;
// Picture index of the next background (above 4 means 0) and the direction its wave runs (0 left
// to right, else right to left).
extern int SceneIndex;
extern int SceneSlideDirection;
// Last known fish score of each chair, for the own gold label.
extern int64_t ChairScore[4];
// The room entered from the room list, entered again after a lost link.
extern int CurrentRoomIndex;
// The catch match runs, and is in its last frames.
extern bool CatchMatchRunning;
extern bool CatchMatchClosing;

// Takes `chair` as the own chair when it is one of the table's chairs (0..3); any other value
// leaves the previous one and returns false.
bool acceptSelfChair(uint32_t chair);
