// The twelve formation pictures: for each type, where every fish of a side starts, which entry of
// the side's kind and id arrays it takes, the anchors and end points of both sides and how the
// fish move. The pictures are data tables kept in FormationLayouts.cpp, read once into place lists.
#pragma once

#include <vector>

#include "math/Vec2.h"

// One fish of a formation side: its offset from the side's anchor (side 0; side 1 of a mirrored
// type negates x) and the index into the side's kind and id arrays it takes.
struct FormationPlace {
    reef::Vec2 offset;
    int slot = 0;
};

class FormationLayouts {
public:
    static constexpr int kTypeCount = 12;
    static constexpr float kEndReach = 5000.0f;  // points from the anchor to the end x of a side

    static bool isType(int type) { return type >= 0 && type < kTypeCount; }
    // Fish per side, or 0 outside 0..11.
    static int fishPerSide(int type);
    // Kind and id entries a side uses (type 2 shares some between mirrored fish), or 0.
    static int slotsPerSide(int type);
    // The side-0 places in numbering order; empty outside 0..11.
    static const std::vector<FormationPlace>& places(int type);
    // Side 1 negates the x offsets (mirrored) or takes them as they are (copied).
    static bool mirrored(int type);
    static int moveMode(int type);
    // The anchor of a side; `farSide` is the turned view of chairs 0 and 1.
    static reef::Vec2 anchor(int type, int side, bool farSide);
    static float endX(int type, int side);
    // Start of fish `place` of `side`: the anchor plus the place's offset, mirrored as the type says.
    static reef::Vec2 start(int type, int side, bool farSide, const FormationPlace& place);
};
