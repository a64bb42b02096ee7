/*
 * Defines the sixteen HUD node slots as one global array, all null at start.
 */
#include "handle/HudNodes.h"

reef::Node* HudNodes[kHudNodeCount] = {};
