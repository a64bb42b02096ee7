#include "game/FormationLayouts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "base/Log.h"
#include "game/BaseFish.h"

using reef::Vec2;

namespace {

// One row of a picture: its height from the anchor and one character per cell. '.' is empty, 'X'
// one fish, a digit that many fish; other letters are fish of a named part (see `Picture::order`).
struct GridRow {
    float dy;
    const char* cells;
};

// Type 0: a fish outline; the two single fish at the far left (B) come last.
const GridRow kOutline[] = {
    {0, "...........................X........."},
    {-20, ".........................XXXX........"},
    {-40, "......................XXXX....XX....."},
    {-60, ".....................XXX............."},
    {-80, "B...................XXX.............."},
    {-100, "...................XX................"},
    {-120, "..................XX................."},
    {-140, ".................XX.................."},
    {-160, ".................X..................."},
    {-180, "............XXXXXX........XXX........"},
    {-200, ".............XXXX.......XXXXXXXX....."},
    {-220, "..............XXX.....XXX.....XXXX..."},
    {-240, "...............XX....XX.........XXX.."},
    {-260, "..............XX....XX...........XX.."},
    {-280, "..............XX....XX............XX."},
    {-300, "..............XX.....X............XX."},
    {-320, "..............XX.....XX...XXX......X."},
    {-340, "...............XX.....XX.XXXXX.....XX"},
    {-360, "............XXXXX.....XXXXXXXX.....XX"},
    {-380, "B............XXXX.......XXXXX......XX"},
    {-400, "..............XXXX................XX."},
    {-420, "...............XXXX...............XX."},
    {-440, "..................XX.............XX.."},
    {-460, "...................XXX........XXXX..."},
    {-480, ".....................XXXX...XXXXX...."},
    {-500, "........................XXXXXX......."},
};
// Type 1: a bitmap of two characters, rows 20 apart, numbered from the left.
const GridRow kCharacters[] = {
    {0, "X.....X...........X....."},
    {-20, "..X...X...........X....."},
    {-40, "..X...X...........X....."},
    {-60, "...XXXXXXX........X....."},
    {-80, "XX....X...........X....."},
    {-100, ".X....X..........X.X...."},
    {-120, ".X...X.X.........X.X...."},
    {-140, ".X..X...XX......X...X..."},
    {-160, ".X.X.....X......X...X..."},
    {-180, "X.X............X.....X.."},
    {-200, "X..XXXXXXXX..XX.......XX"},
};
// Type 2: a fish skeleton, mirror-symmetric about the anchor's height; A: the three fish on that line.
const GridRow kSkeleton[] = {
    {270, "XXX...............XX..X...."},
    {240, ".X.XXXX.......XXXXX...X...."},
    {210, ".XX....XXXXXXXX...X....X..."},
    {180, "......X.X....X..X.X....X..."},
    {150, "...XX.......XX....X......X."},
    {120, ".........X.XX....2.......X."},
    {90, "..........X.X2...X........X"},
    {60, "........X......XX.........X"},
    {30, "..............X.X.........X"},
    {0, ".........A......A.........A"},
    {-30, "..............X.X.........X"},
    {-60, "........X......XX.........X"},
    {-90, "..........X.X2...X........X"},
    {-120, ".........X.XX....2.......X."},
    {-150, "...XX.......XX....X......X."},
    {-180, "......X.X....X..X.X....X..."},
    {-210, ".XX....XXXXXXXX...X....X..."},
    {-240, ".X.XXXX.......XXXXX...X...."},
    {-270, "XXX...............XX..X...."},
};
// Type 4: a fish; A: the base line, then the upper half and its mirror.
const GridRow kFishA[] = {
    {240, ".............X..........."},
    {210, ".............XX.........."},
    {180, ".....X.......X.X........."},
    {150, ".............X.X.X......."},
    {120, ".............XXX...X....."},
    {90, "XXXXXXXXXXXXXX..XX.X....."},
    {60, "XX.X..X.X.X.X.X.X.X.X.X.."},
    {30, "X.XX.X.X.X.X.XX.X.X.X..X."},
    {0, "AA..A.A.A.A.A..A.A.A.A..A"},
    {-30, "X.XX.X.X.X.X.XX.X.X.X..X."},
    {-60, "XX.X..X.X.X.X.X.X.X.X.X.."},
    {-90, "XXXXXXXXXXXXXX..XX.X....."},
    {-120, ".............XXX...X....."},
    {-150, ".............X.X.X......."},
    {-180, ".....X.......X.X........."},
    {-210, ".............XX.........."},
    {-240, ".............X..........."},
};
// Type 6: a fish; A: the tail and the middle, then the upper half and its mirror.
const GridRow kFishB[] = {
    {205, "..................X........"},
    {164, "..........X.......XX......."},
    {123, "..........X..XXXXXX.X..XXX."},
    {82, "A......XXXXXX.......XXXX..X"},
    {41, "AA..XXX................X..X"},
    {0, ".AA..........A.........A..A"},
    {-41, "AAAAXXX................X..X"},
    {-82, ".......XXXXXX.......XXXX..X"},
    {-123, "..........X..XXXXXX.X..XXX."},
    {-164, "..........X.......XX......."},
    {-205, "..................X........"},
};
// Type 7: a fish; A: the body line and the rows just above it, S: the two single fish, which stand
// at dy 170 and -170 (`singleInset` nearer the anchor's height than their rows).
const GridRow kFishC[] = {
    {300, "............X........."},
    {270, "............XXX......."},
    {240, "............X..XX....."},
    {210, "............X..X.X...."},
    {180, "........S....XX..XX..."},
    {150, "..............X...XX.."},
    {120, "..............XXX..X.."},
    {90, "..............X.X.X.X."},
    {60, ".............XXX.X.XXX"},
    {30, "....AA.A.....X..X.X..X"},
    {0, "AA.......AAAAAA...AA.A"},
    {-30, ".............X..X.X..X"},
    {-60, ".............XXX.X.XXX"},
    {-90, "..............X.X.X.X."},
    {-120, "..............XXX..X.."},
    {-150, "..............X...XX.."},
    {-180, ".S...........XX..XX..."},
    {-210, "............X..X.X...."},
    {-240, "............X..XX....."},
    {-270, "............XXX......."},
    {-300, "............X........."},
};
// Type 8: a double ring; A: the fish at the anchor, then the upper half and its mirror.
const GridRow kDoubleRing[] = {
    {315, ".......XXXXXXXXXXX......."},
    {285, ".....X.............X....."},
    {255, "....X...............X...."},
    {225, "...X.................X..."},
    {195, "..X...................X.."},
    {165, ".X........XXXXX........X."},
    {135, "X........X.....X........X"},
    {105, "X.......X.......X.......X"},
    {75, "X......X.........X......X"},
    {45, "X......X.........X......X"},
    {15, "X......X.........X......X"},
    {0, ".......A................."},
    {-15, "X......X.........X......X"},
    {-45, "X......X.........X......X"},
    {-75, "X......X.........X......X"},
    {-105, "X.......X.......X.......X"},
    {-135, "X........X.....X........X"},
    {-165, ".X........XXXXX........X."},
    {-195, "..X...................X.."},
    {-225, "...X.................X..."},
    {-255, "....X...............X...."},
    {-285, ".....X.............X....."},
    {-315, ".......XXXXXXXXXXX......."},
};
// Type 9: a question mark between brackets: the left bracket (L), the right one (R), then the mark.
const GridRow kQuestion[] = {
    {240, "...L......................R..."},
    {220, "..L........................R.."},
    {200, "..L.........XXXXXX..........R."},
    {180, "..L.......XXXXXXXXXX........R."},
    {160, "..L......XXXX....XXXX.......R."},
    {140, "..L......XXX......XXXX......R."},
    {120, ".L......XXX........XXX......R."},
    {100, ".L......XXX........XXX......R."},
    {80, ".L......XXXX.......XXX......R."},
    {60, "L.......XXXX.......XXX.......R"},
    {40, "L.......XXXX......XXXX.......R"},
    {20, "L........XXX....XXXXX........R"},
    {0, "L..............XXXXX.........R"},
    {-20, "L.............XXXX...........R"},
    {-40, "L............XXX.............R"},
    {-60, "L............XX..............R"},
    {-80, ".L...........XX.............R."},
    {-100, ".L...........XX.............R."},
    {-120, ".L...........XX.............R."},
    {-140, "..L.........................R."},
    {-160, "..L..........XXX............R."},
    {-180, "..L.........XXXXX...........R."},
    {-200, "..L.........XXXXX...........R."},
    {-220, "..L.........XXXXX..........R.."},
    {-240, "..L..........XXX...........R.."},
    {-260, "..L........................R.."},
};
// Type 10: a bitmap of a fish, rows 20 apart, numbered from the right end of each row.
const GridRow kFishAndThree[] = {
    {0, ".....................XXX......."},
    {-20, "................XXXXX.X........"},
    {-40, "............XXXXX..X.X........."},
    {-60, "..........XXX..X..X.X.........."},
    {-80, ".........XX.XX...X.X..........."},
    {-100, "........X..X..X...XX..........."},
    {-120, "........X.X....X..X............"},
    {-140, ".......XX....X...X............."},
    {-160, "......X.X.....X.XX..........XXX"},
    {-180, "....XXXXXX.X.X...X........XXX.."},
    {-200, "..XXX.X..X.....X.XXX....XXX...."},
    {-220, ".XX.XX....XX..X.X..XXXXXXX....."},
    {-240, "X............X.......X.X......."},
    {-260, "XX.X.X....X.X.X.X..X.XX........"},
    {-280, ".XXX.XX..XX..X.XX.X.XX.X......."},
    {-300, "...XX.XXX.X.X.X....XXXXXXX....."},
    {-320, ".....X..X....X....XX....XXX...."},
    {-340, "......XX....X..X.XX.......XXX.."},
    {-360, ".......XXX...X...X..........XXX"},
    {-380, ".........X.X..X.XX............."},
    {-400, ".........X...X...X............."},
    {-420, ".........X..X..X..X............"},
    {-440, "..........XX.XX.X.XX..........."},
    {-460, "...........XXX.X....X.........."},
    {-480, "..............XXX..X.X........."},
    {-500, ".................XXXXXX........"},
};
// Type 11: a bitmap of a framed rectangle, rows 30 apart, numbered from the right end.
const GridRow kFramedRectangle[] = {
    {0, "X.........................X"},
    {-30, ".X.......................X."},
    {-60, "..XXXXXXXXXXXXXXXXXXXXXXX.."},
    {-90, "..X.....................X.."},
    {-120, "..X.....................X.."},
    {-150, "..X.....................X.."},
    {-180, "..X.....................X.."},
    {-210, "..X.....................X.."},
    {-240, "..X..........X..........X.."},
    {-270, "..X.....................X.."},
    {-300, "..X.....................X.."},
    {-330, "..X.....................X.."},
    {-360, "..X.....................X.."},
    {-390, "..X.....................X.."},
    {-420, "..X.....................X.."},
    {-450, "..XXXXXXXXXXXXXXXXXXXXXXX.."},
    {-480, ".X.......................X."},
    {-510, "X.........................X"},
};

// Type 10's three extra fish after the bitmap.
const Vec2 kFishAndThreeExtras[] = {{300, -80}, {300, -420}, {300, -250}};

// How a picture is walked. `firstDx` is the x offset of the first character of every row and
// `cellWidth` the step per character; `fromRight` numbers each row from its right end. `order`
// lists the cell letters in numbering order, each part walked row by row from the top; 'M' stands
// for the mirrored pairs: the 'X' fish above the anchor's height, then their mirror images below it
// in the same order. The last `sharedPairs` of those pairs give both fish one kind and id entry.
template <size_t N>
constexpr int rowCount(const GridRow (&)[N])
{
    return static_cast<int>(N);
}

struct Picture {
    const GridRow* rows;
    int rowCount;
    float firstDx;
    float cellWidth;
    bool fromRight;
    const char* order;
    int sharedPairs;
    const Vec2* extras;  // fish after the picture's, in order
    int extraCount;
    float singleInset;  // 'S' fish stand this much nearer the anchor's height than their row
};

const Picture kOutlinePicture = {kOutline, rowCount(kOutline), -640, 24, false, "XB", 0, nullptr, 0, 0};
const Picture kCharactersPicture = {kCharacters, rowCount(kCharacters), 0, 24, false, "X", 0, nullptr, 0, 0};
const Picture kSkeletonPicture = {kSkeleton, rowCount(kSkeleton), -480, 30, false, "AM", 8, nullptr, 0, 0};
const Picture kFishAPicture = {kFishA, rowCount(kFishA), -984, 41, false, "AM", 0, nullptr, 0, 0};
const Picture kFishBPicture = {kFishB, rowCount(kFishB), -1066, 41, false, "AM", 0, nullptr, 0, 0};
const Picture kFishCPicture = {kFishC, rowCount(kFishC), -270, 30, false, "ASM", 0, nullptr, 0, 10};
const Picture kDoubleRingPicture = {kDoubleRing, rowCount(kDoubleRing), -210, 30, false, "AM", 0, nullptr, 0, 0};
const Picture kQuestionPicture = {kQuestion, rowCount(kQuestion), 0, 24, false, "LRX", 0, nullptr, 0, 0};
const Picture kFishAndThreePicture = {kFishAndThree, rowCount(kFishAndThree), -720, 24, true, "X", 0,
                                      kFishAndThreeExtras, 3, 0};
const Picture kFramedRectanglePicture = {kFramedRectangle, rowCount(kFramedRectangle), -1040, 40, true, "X", 0,
                                         nullptr, 0, 0};

// Type 3: three rows of eight, the fifth fish of each row raised.
const float kRowsOfEightDy[] = {0, 200, -200};
const float kRowsOfEightDx[] = {0, 150, 300, 500, 630, 630, 850, 900};
const float kRowsOfEightRaise[] = {0, 0, 0, 0, 50, 0, 0, 0};

// Type 5: two crossing fans. Four head fish, then for every row r and column k four fish at
// (-+kFanStepX (r + k), +-(kFanBaseY + kFanStepY r)).
const Vec2 kFanHeads[] = {{0, -170}, {0, 170}, {0, 30}, {0, -30}};
constexpr float kFanStepX = 48, kFanBaseY = 10, kFanStepY = 20;
constexpr int kFanRows = 11, kFanColumns = 5;

// Two fish of one cell stand this far left and right of its mark.
constexpr float kCellShareDx = 6;

enum class Walk { Picture, RowsOfEight, Fans };

struct LayoutEntry {
    int fishPerSide;
    float x0[2];
    float y0Near;  // own chair 2 or 3
    float y0Far;   // own chair 0 or 1 (the turned view)
    bool mirrored;
    float side1Reach;  // side 1 ends this far left of its anchor
    int moveMode;
    Walk walk;
    const Picture* picture;
};

constexpr float kReach = FormationLayouts::kEndReach;
constexpr int kPath = BaseFish::kMovePath;
const LayoutEntry kLayouts[FormationLayouts::kTypeCount] = {
    {164, {-640, 1920}, 640, 600, true, kReach, kPath, Walk::Picture, &kOutlinePicture},
    {58, {-640, 1920}, 488, 430, false, kReach, kPath, Walk::Picture, &kCharactersPicture},
    {123, {-640, 1920}, 386, 334, true, kReach, kPath, Walk::Picture, &kSkeletonPicture},
    {24, {-1280, 2560}, 386, 334, true, kReach, kPath, Walk::RowsOfEight, nullptr},
    {122, {-740, 1380}, 386, 334, true, kReach, kPath, Walk::Picture, &kFishAPicture},
    {224, {-700, 1980}, 386, 334, false, kReach, kPath, Walk::Fans, nullptr},
    {74, {-100, 1380}, 386, 334, true, kReach, kPath, Walk::Picture, &kFishBPicture},
    {88, {-640, 1920}, 386, 334, true, kReach, kPath, Walk::Picture, &kFishCPicture},
    {93, {-640, 1920}, 386, 334, false, kReach, kPath, Walk::Picture, &kDoubleRingPicture},
    {166, {-840, 2120}, 386, 334, false, kReach, kPath, Walk::Picture, &kQuestionPicture},
    {195, {-1000, 2280}, 634, 590, false, kReach, kPath, Walk::Picture, &kFishAndThreePicture},
    // The framed rectangle brakes, and its side 1 ends at x -5000.
    {79, {0, 2320}, 660, 580, false, 7320, BaseFish::kMoveBraking, Walk::Picture, &kFramedRectanglePicture},
};

struct Cell {
    Vec2 mark;
    int column;
    int count;
    char letter;
};

// The cells of a picture in numbering order within each row.
std::vector<Cell> cellsOf(const Picture& picture)
{
    std::vector<Cell> cells;
    for (int r = 0; r < picture.rowCount; ++r) {
        const GridRow& row = picture.rows[r];
        const int width = static_cast<int>(std::strlen(row.cells));
        for (int i = 0; i < width; ++i) {
            const int column = picture.fromRight ? width - 1 - i : i;
            const char ch = row.cells[column];
            if (ch == '.') {
                continue;
            }
            const bool digit = std::isdigit(static_cast<unsigned char>(ch)) != 0;
            cells.push_back({Vec2(picture.firstDx + picture.cellWidth * static_cast<float>(column), row.dy), column,
                             digit ? ch - '0' : 1, digit ? 'X' : ch});
        }
    }
    return cells;
}

void addCell(std::vector<FormationPlace>& places, const Cell& cell, float dySign, float inset, int& nextSlot)
{
    const float dy = cell.mark.y > 0 ? cell.mark.y - inset : cell.mark.y + inset;
    for (int f = 0; f < cell.count; ++f) {
        const float share = cell.count > 1 ? kCellShareDx * (f == 0 ? -1.0f : 1.0f) : 0.0f;
        places.push_back({Vec2(cell.mark.x + share, dy * dySign), nextSlot++});
    }
}

std::vector<FormationPlace> walkPicture(const Picture& picture)
{
    const std::vector<Cell> cells = cellsOf(picture);
    std::vector<FormationPlace> places;
    int nextSlot = 0;
    for (const char* part = picture.order; *part; ++part) {
        if (*part != 'M') {
            for (const Cell& cell : cells) {
                if (cell.letter == *part) {
                    addCell(places, cell, 1.0f, cell.letter == 'S' ? picture.singleInset : 0.0f, nextSlot);
                }
            }
            continue;
        }
        std::vector<Cell> upper;
        for (const Cell& cell : cells) {
            if (cell.letter == 'X' && cell.mark.y > 0) {
                upper.push_back(cell);
            }
        }
        const size_t firstUpper = places.size();
        for (const Cell& cell : upper) {
            addCell(places, cell, 1.0f, 0.0f, nextSlot);
        }
        const size_t upperFish = places.size() - firstUpper;
        const size_t sharedFrom = upperFish - std::min<size_t>(upperFish, static_cast<size_t>(picture.sharedPairs));
        for (size_t i = 0; i < upperFish; ++i) {
            FormationPlace mirror = places[firstUpper + i];
            mirror.offset.y = -mirror.offset.y;
            mirror.slot = i >= sharedFrom ? mirror.slot : nextSlot++;
            places.push_back(mirror);
        }
    }
    int nextExtra = nextSlot;
    for (int e = 0; e < picture.extraCount; ++e) {
        places.push_back({picture.extras[e], nextExtra++});
    }
    return places;
}

std::vector<FormationPlace> walkRowsOfEight()
{
    std::vector<FormationPlace> places;
    for (float dy : kRowsOfEightDy) {
        for (size_t k = 0; k < std::size(kRowsOfEightDx); ++k) {
            places.push_back({Vec2(kRowsOfEightDx[k], dy + kRowsOfEightRaise[k]), static_cast<int>(places.size())});
        }
    }
    return places;
}

std::vector<FormationPlace> walkFans()
{
    std::vector<FormationPlace> places;
    for (const Vec2& head : kFanHeads) {
        places.push_back({head, static_cast<int>(places.size())});
    }
    for (int r = 0; r < kFanRows; ++r) {
        for (int k = 0; k < kFanColumns; ++k) {
            const float x = kFanStepX * static_cast<float>(r + k);
            const float y = kFanBaseY + kFanStepY * static_cast<float>(r);
            for (const Vec2& p : {Vec2(-x, y), Vec2(x, y), Vec2(-x, -y), Vec2(x, -y)}) {
                places.push_back({p, static_cast<int>(places.size())});
            }
        }
    }
    return places;
}

std::vector<FormationPlace> walk(int type)
{
    const LayoutEntry& entry = kLayouts[type];
    std::vector<FormationPlace> places;
    switch (entry.walk) {
    case Walk::RowsOfEight:
        places = walkRowsOfEight();
        break;
    case Walk::Fans:
        places = walkFans();
        break;
    case Walk::Picture:
        places = walkPicture(*entry.picture);
        break;
    }
    if (static_cast<int>(places.size()) != entry.fishPerSide) {
        // A table mistake: lay out nothing rather than a picture with fish missing or too many.
        reef::log("FormationLayouts: type %d has %d fish in its picture, not %d; it lays out nothing", type,
                  static_cast<int>(places.size()), entry.fishPerSide);
        places.clear();
    }
    return places;
}

}  // namespace

int FormationLayouts::fishPerSide(int type)
{
    return isType(type) ? kLayouts[type].fishPerSide : 0;
}

int FormationLayouts::slotsPerSide(int type)
{
    int slots = 0;
    for (const FormationPlace& place : places(type)) {
        slots = std::max(slots, place.slot + 1);
    }
    return slots;
}

const std::vector<FormationPlace>& FormationLayouts::places(int type)
{
    static const std::vector<FormationPlace> kNone;
    static const std::vector<std::vector<FormationPlace>> kAll = [] {
        std::vector<std::vector<FormationPlace>> all;
        for (int t = 0; t < kTypeCount; ++t) {
            all.push_back(walk(t));
        }
        return all;
    }();
    return isType(type) ? kAll[static_cast<size_t>(type)] : kNone;
}

bool FormationLayouts::mirrored(int type)
{
    return isType(type) && kLayouts[type].mirrored;
}

int FormationLayouts::moveMode(int type)
{
    return isType(type) ? kLayouts[type].moveMode : BaseFish::kMovePath;
}

Vec2 FormationLayouts::anchor(int type, int side, bool farSide)
{
    if (!isType(type)) {
        return Vec2();
    }
    const LayoutEntry& entry = kLayouts[type];
    return Vec2(entry.x0[side == 0 ? 0 : 1], farSide ? entry.y0Far : entry.y0Near);
}

float FormationLayouts::endX(int type, int side)
{
    if (!isType(type)) {
        return 0.0f;
    }
    const LayoutEntry& entry = kLayouts[type];
    return side == 0 ? entry.x0[0] + kEndReach : entry.x0[1] - entry.side1Reach;
}

Vec2 FormationLayouts::start(int type, int side, bool farSide, const FormationPlace& place)
{
    const bool flip = side != 0 && mirrored(type);
    return anchor(type, side, farSide) + Vec2(flip ? -place.offset.x : place.offset.x, place.offset.y);
}
