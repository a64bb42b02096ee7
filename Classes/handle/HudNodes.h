// The fish game's shared HUD nodes (element 10 is the own gold label). The game scene fills the
// slots; the kernel only hands out the array's address.
#pragma once

namespace reef {
class Node;
}

constexpr int kHudNodeCount = 16;
extern reef::Node* HudNodes[kHudNodeCount];
