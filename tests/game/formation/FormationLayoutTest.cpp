// The formation pictures against the drawings (formation_pictures.txt, copied as drawn): fish per
// side, the exact bitmaps and lattices at their offsets and in their order, the drawn pictures
// within half a cell of their marks with every mark's count, and the parts of each drawn picture.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/BaseFish.h"
#include "game/FormationLayouts.h"
#include "game/GameMessages.h"

using reef::Vec2;

namespace {

struct Drawing {
    bool bitmap = false;
    float cellWidth = 0, cellHeight = 0, firstDx = 0;
    std::vector<std::pair<int, std::string>> rows;  // label (dy or bitmap row) and cells
};

const std::map<int, Drawing>& drawings()
{
    static const std::map<int, Drawing> all = [] {
        std::map<int, Drawing> read;
        std::ifstream in(std::string(REEF_SOURCE_DIR) + "/tests/game/formation/formation_pictures.txt");
        std::string line;
        Drawing* current = nullptr;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first == "bitmap" || first == "picture") {
                int type = 0;
                words >> type;
                current = &read[type];
                current->bitmap = first == "bitmap";
                words >> current->cellWidth >> current->cellHeight >> current->firstDx;
            } else if (current) {
                std::string cells;
                words >> cells;
                current->rows.emplace_back(std::stoi(first), cells);
            }
        }
        return read;
    }();
    return all;
}

int fishIn(char mark)
{
    return mark == 'X' ? 1 : (mark >= '1' && mark <= '9' ? mark - '0' : 0);
}

TEST(FormationLayouts, FishPerSideAndSlots)
{
    const int perSide[] = {164, 58, 123, 24, 122, 224, 74, 88, 93, 166, 195, 79};
    for (int type = 0; type < FormationLayouts::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(FormationLayouts::fishPerSide(type), perSide[type]);
        EXPECT_EQ(static_cast<int>(FormationLayouts::places(type).size()), perSide[type]);
        // Every side fits the record's arrays; all but type 2 give each fish its own entry, and the
        // status count is twice a side (types 5 and 10 count more than the record carries).
        EXPECT_EQ(FormationLayouts::slotsPerSide(type), type == 2 ? 115 : perSide[type]);
        EXPECT_LE(FormationLayouts::slotsPerSide(type), kSceneStatusFishMax);
        if (type != 2) {
            EXPECT_EQ(sceneStatusFishCount(kStatusFormationStart, type), 2 * perSide[type]);
        }
        std::set<int> slots;
        for (const FormationPlace& place : FormationLayouts::places(type)) {
            slots.insert(place.slot);
        }
        EXPECT_EQ(static_cast<int>(slots.size()), FormationLayouts::slotsPerSide(type));
    }
    EXPECT_TRUE(FormationLayouts::places(-1).empty());
    EXPECT_TRUE(FormationLayouts::places(12).empty());
    EXPECT_EQ(FormationLayouts::fishPerSide(12), 0);
}

// Types 1, 10 and 11 are bitmaps: X at column k of row r stands at (+-w k, -h r), numbered row by
// row from the top, from the left (type 1) or from the right end (10, 11, whose columns count from
// the right). Types 3 and 5 are lattices given by rule.
TEST(FormationLayouts, ExactPicturesAtTheirOffsetsInTheirOrder)
{
    struct Bitmap {
        int type;
        float width, height;
        bool fromRight;
    };
    std::map<int, std::vector<Vec2>> expected;
    for (const Bitmap& b : {Bitmap{1, 24, 20, false}, Bitmap{10, 24, 20, true}, Bitmap{11, 40, 30, true}}) {
        const Drawing& d = drawings().at(b.type);
        ASSERT_TRUE(d.bitmap);
        std::vector<Vec2>& points = expected[b.type];
        for (const auto& [r, cells] : d.rows) {
            const int n = static_cast<int>(cells.size());
            for (int i = 0; i < n; ++i) {
                const int k = i;  // column counted from the numbering end
                const char mark = b.fromRight ? cells[static_cast<size_t>(n - 1 - i)] : cells[static_cast<size_t>(i)];
                if (mark == 'X') {
                    points.emplace_back((b.fromRight ? -b.width : b.width) * k, -b.height * r);
                }
            }
        }
    }
    for (const Vec2& extra : {Vec2(300, -80), Vec2(300, -420), Vec2(300, -250)}) {
        expected[10].push_back(extra);
    }
    for (float dy : {0.0f, 200.0f, -200.0f}) {
        const float dx[] = {0, 150, 300, 500, 630, 630, 850, 900};
        for (int k = 0; k < 8; ++k) {
            expected[3].emplace_back(dx[k], dy + (k == 4 ? 50.0f : 0.0f));
        }
    }
    expected[5] = {Vec2(0, -170), Vec2(0, 170), Vec2(0, 30), Vec2(0, -30)};
    for (int r = 0; r <= 10; ++r) {
        for (int k = 0; k <= 4; ++k) {
            const float x = 48.0f * (r + k), y = 10.0f + 20.0f * r;
            for (const Vec2& p : {Vec2(-x, y), Vec2(x, y), Vec2(-x, -y), Vec2(x, -y)}) {
                expected[5].push_back(p);
            }
        }
    }
    for (const auto& [type, points] : expected) {
        SCOPED_TRACE(type);
        const std::vector<FormationPlace>& places = FormationLayouts::places(type);
        ASSERT_EQ(places.size(), points.size());
        for (size_t n = 0; n < points.size(); ++n) {
            EXPECT_EQ(places[n].slot, static_cast<int>(n));
            EXPECT_FLOAT_EQ(places[n].offset.x, points[n].x) << "fish " << n;
            EXPECT_FLOAT_EQ(places[n].offset.y, points[n].y) << "fish " << n;
        }
    }
    // Type 10's first fish is column 7 of row 0 (counted from the right end).
    EXPECT_FLOAT_EQ(FormationLayouts::places(10)[0].offset.x, -24 * 7);
    // Type 5 puts two pairs on the same points (r = k = 0).
    const std::vector<FormationPlace>& fans = FormationLayouts::places(5);
    EXPECT_EQ(fans[4].offset, fans[5].offset);
    EXPECT_EQ(fans[6].offset, fans[7].offset);
}

// Every fish of a drawn picture lies within half a cell of a mark, and every mark holds as many
// fish as it says.
TEST(FormationLayouts, DrawnPicturesFollowTheirMarks)
{
    for (int type : {0, 2, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE(type);
        const Drawing& d = drawings().at(type);
        ASSERT_FALSE(d.bitmap);
        std::map<std::pair<int, int>, int> want, got;  // (dy, column) -> fish
        for (const auto& [dy, cells] : d.rows) {
            for (size_t c = 0; c < cells.size(); ++c) {
                if (int n = fishIn(cells[c])) {
                    want[{dy, static_cast<int>(c)}] = n;
                }
            }
        }
        for (const FormationPlace& place : FormationLayouts::places(type)) {
            bool found = false;
            for (const auto& [cell, n] : want) {
                const float mx = d.firstDx + d.cellWidth * static_cast<float>(cell.second);
                if (std::fabs(place.offset.x - mx) <= d.cellWidth / 2 &&
                    std::fabs(place.offset.y - static_cast<float>(cell.first)) <= d.cellHeight / 2) {
                    got[cell] += 1;
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << "fish at (" << place.offset.x << ", " << place.offset.y << ") has no mark";
        }
        EXPECT_EQ(got, want);
    }
}

// The parts of the drawn pictures and their order: the fish first on or near the anchor's height,
// the upper half, then the lower half in the upper half's order with dy negated.
TEST(FormationLayouts, DrawnPicturesNumberTheirPartsInOrder)
{
    struct Halves {
        int type;
        int first;
        int upper;
    };
    const Halves halves[] = {{2, 3, 60}, {4, 12, 55}, {6, 12, 31}, {7, 16, 36}, {8, 1, 46}};
    for (const Halves& h : halves) {
        SCOPED_TRACE(h.type);
        const std::vector<FormationPlace>& p = FormationLayouts::places(h.type);
        ASSERT_EQ(static_cast<int>(p.size()), h.first + 2 * h.upper);
        for (int i = 0; i < h.upper; ++i) {
            const FormationPlace& up = p[static_cast<size_t>(h.first + i)];
            const FormationPlace& down = p[static_cast<size_t>(h.first + h.upper + i)];
            EXPECT_GT(up.offset.y, 0);
            EXPECT_FLOAT_EQ(down.offset.x, up.offset.x);
            EXPECT_FLOAT_EQ(down.offset.y, -up.offset.y);
        }
    }
    // Type 2: the three fish on the line; eight mirrored pairs share one kind and id.
    const std::vector<FormationPlace>& skeleton = FormationLayouts::places(2);
    int shared = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(skeleton[static_cast<size_t>(i)].offset.y, 0);
    }
    for (int i = 0; i < 60; ++i) {
        shared += skeleton[static_cast<size_t>(3 + i)].slot == skeleton[static_cast<size_t>(63 + i)].slot;
    }
    EXPECT_EQ(shared, 8);
    // Type 4 starts with its base line, type 8 with the fish at the anchor.
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(FormationLayouts::places(4)[static_cast<size_t>(i)].offset.y, 0);
    }
    EXPECT_EQ(FormationLayouts::places(8)[0].offset, Vec2(0, 0));
    // Type 7's first part holds its two single fish, at dy 170 and -170.
    std::vector<float> singles;
    for (int i = 0; i < 16; ++i) {
        const float dy = FormationLayouts::places(7)[static_cast<size_t>(i)].offset.y;
        if (std::fabs(dy) > 150) {
            singles.push_back(dy);
        }
    }
    EXPECT_EQ(singles, (std::vector<float>{170, -170}));
    // Type 0: the last two fish are the single marks at the far left.
    const std::vector<FormationPlace>& outline = FormationLayouts::places(0);
    for (size_t i = outline.size() - 2; i < outline.size(); ++i) {
        EXPECT_NEAR(outline[i].offset.x, -640, 12);
    }
    for (size_t i = 0; i + 2 < outline.size(); ++i) {
        EXPECT_GT(outline[i].offset.x, -600);
    }
    // Type 9: the left bracket (26), the right bracket (26), the question mark with its dot last.
    const std::vector<FormationPlace>& question = FormationLayouts::places(9);
    for (int i = 0; i < 26; ++i) {
        EXPECT_LE(question[static_cast<size_t>(i)].offset.x, 3 * 24);
        EXPECT_GE(question[static_cast<size_t>(26 + i)].offset.x, 26 * 24);
    }
    for (size_t i = 52; i < question.size(); ++i) {
        EXPECT_GT(question[i].offset.x, 3 * 24);
        EXPECT_LT(question[i].offset.x, 26 * 24);
        if (i >= question.size() - 21) {
            EXPECT_LE(question[i].offset.y, -160);  // the dot
        } else {
            EXPECT_GE(question[i].offset.y, -120);
        }
    }
}

// Anchors by side and own chair, end points, mirrored and copied sides, and the braking rectangle.
TEST(FormationLayouts, AnchorsEndsAndSides)
{
    struct Case {
        int type;
        bool farSide;
        Vec2 anchor0, anchor1;
        float end0, end1;
        bool mirrored;
    };
    const Case cases[] = {
        {3, false, {-1280, 386}, {2560, 386}, 3720, -2440, true},
        {1, true, {-640, 430}, {1920, 430}, 4360, -3080, false},
        {1, false, {-640, 488}, {1920, 488}, 4360, -3080, false},
        {10, false, {-1000, 634}, {2280, 634}, 4000, -2720, false},
        {11, false, {0, 660}, {2320, 660}, 5000, -5000, false},
        {11, true, {0, 580}, {2320, 580}, 5000, -5000, false},
        {0, true, {-640, 600}, {1920, 600}, 4360, -3080, true},
        {6, false, {-100, 386}, {1380, 386}, 4900, -3620, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FormationLayouts::anchor(c.type, 0, c.farSide), c.anchor0);
        EXPECT_EQ(FormationLayouts::anchor(c.type, 1, c.farSide), c.anchor1);
        EXPECT_FLOAT_EQ(FormationLayouts::endX(c.type, 0), c.end0);
        EXPECT_FLOAT_EQ(FormationLayouts::endX(c.type, 1), c.end1);
        EXPECT_EQ(FormationLayouts::mirrored(c.type), c.mirrored);
        const FormationPlace place{Vec2(100, -40), 0};
        EXPECT_EQ(FormationLayouts::start(c.type, 1, c.farSide, place),
                  c.anchor1 + Vec2(c.mirrored ? -100.0f : 100.0f, -40));
    }
    EXPECT_EQ(FormationLayouts::moveMode(11), BaseFish::kMoveBraking);
    EXPECT_EQ(FormationLayouts::moveMode(4), BaseFish::kMovePath);
}

}  // namespace
