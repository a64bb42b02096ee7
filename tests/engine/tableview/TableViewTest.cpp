// The table view: rows placed for both directions and fill orders, cells created only for the rows on
// display and reused through the queue, reloads, updates of one row, the mended cases (rows without a
// cached position, a data source without a cell), and the highlight and tap callbacks of touches.
#include <set>
#include <string>
#include <vector>

#include "ScrollTestSupport.h"
#include "base/AutoreleasePool.h"
#include "extension/TableView.h"

namespace reef {
namespace {

using extension::ScrollView;
using extension::TableView;
using extension::TableViewCell;

// Rows of a fixed extent; cells come from the reuse queue whenever it has one.
class Rows : public extension::TableViewDataSource {
public:
    // Every row gets the same rowSize, so the table can place rows at multiples of one extent: 10
    // rows of 20 points give the 200-point content height checked at creation. sizeQueries lets a
    // test see whether the table asked at all.
    Size tableCellSizeForIndex(TableView*, int64_t) override
    {
        ++sizeQueries;
        return rowSize;
    }
    // A dequeued cell goes into reused and a new one into created, so tests can tell reuse from
    // creation. When giveNoCell is set, the query is still counted but no cell is returned.
    TableViewCell* tableCellAtIndex(TableView* table, int64_t idx) override
    {
        ++cellQueries;
        if (giveNoCell) {
            return nullptr;
        }
        TableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
            cell = TableViewCell::create();
            created.push_back(cell);
        } else {
            // The table must reset a cell's row to -1 before handing it out from the queue.
            EXPECT_EQ(cell->getIdx(), -1) << "a queued cell shows no row";
            reused.push_back(cell);
        }
        asked.push_back(idx);
        return cell;
    }
    // The count is read live. Changing count without reloadData leaves the table's cached row
    // positions out of step with the data source.
    int64_t numberOfCellsInTableView(TableView*) override { return count; }

    int64_t count = 10;
    Size rowSize = Size(60, 20);
    bool giveNoCell = false;
    // Both counters include calls that return no cell. Tests compare them before and after a
    // scroll to show that nothing was asked.
    int sizeQueries = 0;
    int cellQueries = 0;
    // Set-up never clears this list, so its size is the total number of cells ever made for the
    // table, which bounds the cells alive at once.
    std::vector<TableViewCell*> created;
    std::vector<TableViewCell*> reused;
    std::vector<int64_t> asked;
};

// Records each highlight, unhighlight and tap as a "what:row" string. It also records each
// recycled cell with the row it still showed when the table reported it.
class Events : public extension::TableViewDelegate {
public:
    void tableCellTouched(TableView*, TableViewCell* cell) override { add("touched", cell); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { add("highlight", cell); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override { add("unhighlight", cell); }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override
    {
        recycled.push_back(cell);
        // The tests expect rows 0 and 1 here, so the table calls this before it clears the cell's
        // row to -1.
        recycledRows.push_back(cell->getIdx());
    }
    // For example, a highlight on row 0 is logged as "highlight:0".
    void add(const char* what, TableViewCell* cell) { log.push_back(what + (":" + std::to_string(cell->getIdx()))); }

    std::vector<std::string> log;
    std::vector<TableViewCell*> recycled;
    std::vector<int64_t> recycledRows;
};

class TableViewTest : public test::RunningSceneTest {
protected:
    // A 60 x 60 table at the window's origin: 10 rows of 20 points, so 3 to 4 rows are on display.
    TableView* makeTable(ScrollView::Direction direction = ScrollView::Direction::VERTICAL,
                         TableView::VerticalFillOrder order = TableView::VerticalFillOrder::BOTTOM_UP)
    {
        // create already lays out a vertical, bottom-up table. The reloadData below lays it out
        // again for the direction and fill order chosen here.
        TableView* table = TableView::create(&rows, Size(60, 60));
        table->setDirection(direction);
        table->setDelegate(&events);
        table->setVerticalFillOrder(order);
        scene->addChild(table);
        table->reloadData();
        // Only what happens after the set-up counts.
        events.log.clear();
        events.recycled.clear();
        events.recycledRows.clear();
        // created is left alone on purpose, so a test can compare against the number of cells made
        // during set-up.
        rows.reused.clear();
        rows.asked.clear();
        return table;
    }

    // Returns a set, so child order and duplicates don't matter. It assumes every container child
    // is a TableViewCell.
    static std::set<int64_t> shownRows(TableView* table)
    {
        std::set<int64_t> shown;
        for (Node* child : table->getContainer()->getChildren()) {
            shown.insert(static_cast<TableViewCell*>(child)->getIdx());
        }
        return shown;
    }

    // Both are fixture members, so they outlive every table a test makes. The table is only given
    // their addresses.
    Rows rows;
    Events events;
};

TEST_F(TableViewTest, CreationLaysOutTheTopOfAVerticalTable)
{
    TableView* table = TableView::create(&rows, Size(60, 60));
    EXPECT_EQ(table->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(table->getVerticalFillOrder(), TableView::VerticalFillOrder::BOTTOM_UP);
    // 10 rows of 20 points give a height of 200. The offset of -140 is 60 - 200, which scrolls the
    // top of the content into the 60-point view.
    EXPECT_EQ(table->getContentSize().height, 200.0f);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -140));
    // Bottom-up: the top of the content holds the last rows.
    EXPECT_EQ(shownRows(table), (std::set<int64_t>{7, 8, 9}));
    // Only the three rows on display got cells: rows 7, 8 and 9 at y = 140, 160 and 180.
    EXPECT_EQ(rows.created.size(), 3u);
}

TEST_F(TableViewTest, RowsSitWhereDirectionAndFillOrderPutThem)
{
    struct Case {
        ScrollView::Direction direction;
        TableView::VerticalFillOrder order;
        Size rowSize;
        std::set<int64_t> shown;
        int64_t probe;
        Vec2 probePosition;
    };
    using D = ScrollView::Direction;
    using F = TableView::VerticalFillOrder;
    // Vertical bottom-up puts row i at y = 20 * i, so row 8 is at 160. Top-down puts row i at y =
    // 200 - 20 * (i + 1), so row 0 is at 180. Horizontal rows of width 25 sit at x = 25 * i in
    // either fill order, so the view from 0 to 60 shows rows 0 to 2.
    const Case cases[] = {
        {D::VERTICAL, F::BOTTOM_UP, Size(60, 20), {7, 8, 9}, 8, Vec2(0, 160)},
        {D::VERTICAL, F::TOP_DOWN, Size(60, 20), {0, 1, 2}, 0, Vec2(0, 180)},
        {D::HORIZONTAL, F::BOTTOM_UP, Size(25, 60), {0, 1, 2}, 2, Vec2(50, 0)},
        {D::HORIZONTAL, F::TOP_DOWN, Size(25, 60), {0, 1, 2}, 1, Vec2(25, 0)},
    };
    for (const Case& c : cases) {
        // rowSize must be set before makeTable, because its reloadData measures the rows.
        rows.rowSize = c.rowSize;
        TableView* table = makeTable(c.direction, c.order);
        SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " order " << int(c.order));
        EXPECT_EQ(shownRows(table), c.shown);
        for (int64_t row = 0; row < 10; ++row) {
            // cellAtIndex returns a cell only for rows that are on display.
            EXPECT_EQ(table->cellAtIndex(row) != nullptr, c.shown.count(row) == 1) << "row " << row;
        }
        TableViewCell* cell = table->cellAtIndex(c.probe);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getPosition(), c.probePosition);
        EXPECT_EQ(cell->getIdx(), c.probe);
        scene->removeChild(table);
    }
}

TEST_F(TableViewTest, ShortContentStartsAtTheTopOfTheView)
{
    rows.count = 2;
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    // Two rows give a height of 40. The offset of 60 - 40 = 20 lifts the content to the top of the
    // view, and top-down row 0 sits at 40 - 20 = 20.
    EXPECT_EQ(table->getContentSize().height, 40.0f);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 20));
    EXPECT_EQ(shownRows(table), (std::set<int64_t>{0, 1}));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 20));
}

TEST_F(TableViewTest, ScrollingRecyclesRowsAndReusesTheirCellsInQueueOrder)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    ASSERT_EQ(shownRows(table), (std::set<int64_t>{0, 1, 2}));
    const size_t createdAtStart = rows.created.size();

    // Down by 45 points: rows 0 and 1 leave and give their cells to rows 3 and 4; row 5 needs a new one.
    table->setContentOffset(Vec2(0, -95));
    // At -95 the view covers content y from 95 to 155. Top-down row i spans 180 - 20i to 200 -
    // 20i, so rows 2 to 5 are seen, with row 5 showing only its top 5 points.
    EXPECT_EQ(shownRows(table), (std::set<int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(events.recycledRows, (std::vector<int64_t>{0, 1}));
    ASSERT_EQ(rows.reused.size(), 2u);
    EXPECT_EQ(rows.reused[0], events.recycled[0]);
    EXPECT_EQ(rows.reused[1], events.recycled[1]);
    EXPECT_EQ(rows.asked, (std::vector<int64_t>{3, 4, 5}));
    EXPECT_EQ(rows.created.size(), createdAtStart + 1);

    // Down to the end and back: never more cells than rows on display at once.
    for (float y = -100; y <= 0; y += 7) {
        table->setContentOffset(Vec2(0, y));
    }
    for (float y = 0; y >= -140; y -= 13) {
        table->setContentOffset(Vec2(0, y));
    }
    EXPECT_LE(rows.created.size(), 4u);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), static_cast<ssize_t>(shownRows(table).size()));
    // Spare cells wait in the queue, so one can be dequeued exactly when more cells were made than
    // rows are shown. This call also takes that cell out of the queue.
    EXPECT_EQ(table->dequeueCell() != nullptr, rows.created.size() > shownRows(table).size());
}

TEST_F(TableViewTest, ReloadShowsTheStartAgainAndFollowsTheRowCount)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    table->setContentOffset(Vec2(0, -60));
    ASSERT_EQ(shownRows(table), (std::set<int64_t>{4, 5, 6, 7}));

    rows.count = 5;
    table->reloadData();
    // Five rows give a height of 100. The offset of 60 - 100 = -40 shows the top again, ignoring
    // the earlier offset of -60, and rows 0 to 2 are at 80, 60 and 40.
    EXPECT_EQ(table->getContentSize().height, 100.0f);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -40));
    EXPECT_EQ(shownRows(table), (std::set<int64_t>{0, 1, 2}));

    // With no rows nothing is shown and scrolling asks only for the count.
    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(table->getContainer()->getChildren().empty());
    EXPECT_EQ(table->getContentSize().width, 0.0f);
    EXPECT_EQ(table->getContentSize().height, 0.0f);
    const int sizes = rows.sizeQueries;
    const int cells = rows.cellQueries;
    table->setContentOffset(Vec2(0, -30));
    EXPECT_EQ(rows.sizeQueries, sizes);
    EXPECT_EQ(rows.cellQueries, cells);

    // Changing the fill order with rows on display reloads them.
    rows.count = 10;
    table->reloadData();
    // Switching to bottom-up with 10 rows lays the rows out again and shows rows 7, 8 and 9 at the
    // top.
    table->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
    EXPECT_EQ(shownRows(table), (std::set<int64_t>{7, 8, 9}));
}

TEST_F(TableViewTest, UpdatingARowAsksForItsCellAgainAndIgnoresRowsThatDoNotExist)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    TableViewCell* before = table->cellAtIndex(1);
    ASSERT_NE(before, nullptr);
    rows.asked.clear();
    // The table recycles the cell now shown for row 1, which tells the delegate, then asks the
    // data source for row 1 again. The data source dequeues that same cell.
    table->updateCellAtIndex(1);
    EXPECT_EQ(rows.asked, (std::vector<int64_t>{1}));
    EXPECT_EQ(events.recycled, (std::vector<TableViewCell*>{before}));
    TableViewCell* after = table->cellAtIndex(1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, before) << "the recycled cell comes straight back from the queue";
    // In top-down order row 1 sits at 200 - 20 * 2 = 160.
    EXPECT_EQ(after->getPosition(), Vec2(0, 160));
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 3);

    // No row, past the last row, and (mended) any other negative row: nothing is asked.
    rows.asked.clear();
    for (int64_t row : {-1, -5, 10, 11}) {
        table->updateCellAtIndex(row);
    }
    EXPECT_TRUE(rows.asked.empty());
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 3);
}

TEST_F(TableViewTest, RowsWithoutACachedPositionAreNotPlacedUntilTheNextReload)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    // The data source grows without a reload: the positions still describe 10 rows.
    rows.count = 50;
    table->setContentOffset(Vec2(0, 100));
    // Row 30 has no cached position, so the table places nothing for it. Scrolling likewise shows
    // only rows below 10.
    table->updateCellAtIndex(30);
    for (Node* child : table->getContainer()->getChildren()) {
        EXPECT_LT(static_cast<TableViewCell*>(child)->getIdx(), 10);
    }
    table->reloadData();
    // Reload measures the new count again: 50 * 20 = 1000.
    EXPECT_EQ(table->getContentSize().height, 1000.0f);
}

TEST_F(TableViewTest, ADataSourceWithoutACellLeavesTheRowEmpty)
{
    rows.giveNoCell = true;
    TableView* table = makeTable();
    EXPECT_TRUE(table->getContainer()->getChildren().empty());
    // Row 9 would be on display in this bottom-up table, but with no cell returned the row stays
    // empty.
    EXPECT_EQ(table->cellAtIndex(9), nullptr);
    rows.giveNoCell = false;
    table->reloadData();
    EXPECT_EQ(shownRows(table), (std::set<int64_t>{7, 8, 9}));
}

TEST_F(TableViewTest, ATapHighlightsAndTouchesTheRowUnderTheFinger)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    test::Finger finger(1);
    // Row 0 fills the top 20 points of the view.
    ASSERT_TRUE(table->onTouchBegan(finger.at(30, 50), nullptr));
    table->onTouchMoved(finger.at(31, 50), nullptr);
    table->onTouchEnded(finger.touch(), nullptr);
    EXPECT_EQ(events.log, (std::vector<std::string>{"highlight:0", "unhighlight:0", "touched:0"}));

    events.log.clear();
    // Window y 5 is content y 145, which is row 2. A cancel unhighlights the row but does not tap
    // it.
    ASSERT_TRUE(table->onTouchBegan(finger.at(30, 5), nullptr));
    table->onTouchCancelled(finger.touch(), nullptr);
    EXPECT_EQ(events.log, (std::vector<std::string>{"highlight:2", "unhighlight:2"}));
}

TEST_F(TableViewTest, ADragOrASecondFingerUnhighlightsWithoutATap)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    test::Finger finger(1);
    ASSERT_TRUE(table->onTouchBegan(finger.at(30, 30), nullptr));
    // Window y 30 is content y 170, which is row 1. Moving past the drag threshold unhighlights
    // the row, so lifting the finger does not tap it.
    table->onTouchMoved(finger.at(30, 30 + test::dragThresholdPoints() + 0.5f), nullptr);
    table->onTouchMoved(finger.at(30, 40 + test::dragThresholdPoints()), nullptr);
    table->onTouchEnded(finger.touch(), nullptr);
    EXPECT_EQ(events.log, (std::vector<std::string>{"highlight:1", "unhighlight:1"}));
    test::step(120);  // let the glide and spring back finish

    events.log.clear();
    test::Finger second(2);
    ASSERT_TRUE(table->onTouchBegan(finger.at(30, 30), nullptr));
    ASSERT_TRUE(table->onTouchBegan(second.at(40, 30), nullptr));
    table->onTouchEnded(finger.touch(), nullptr);
    table->onTouchEnded(second.touch(), nullptr);
    ASSERT_EQ(events.log.size(), 2u);
    // rfind with position 0 is a prefix test. The second entry must be an unhighlight, and no tap
    // follows it.
    EXPECT_EQ(events.log[1].rfind("unhighlight:", 0), 0u);
}

TEST_F(TableViewTest, ARefusedSecondTouchKeepsTheTouchedRow)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    test::Finger finger(1);
    test::Finger outside(2);
    ASSERT_TRUE(table->onTouchBegan(finger.at(30, 50), nullptr));
    // Below the view: refused, and it must not make another row the touched one.
    EXPECT_FALSE(table->onTouchBegan(outside.at(30, -15), nullptr));
    table->onTouchEnded(finger.touch(), nullptr);
    EXPECT_EQ(events.log, (std::vector<std::string>{"highlight:0", "unhighlight:0", "touched:0"}));
}

// A delegate that closes the table when a row is tapped, as a picker does.
class Closer : public Events {
public:
    void tableCellTouched(TableView* table, TableViewCell* cell) override
    {
        Events::tableCellTouched(table, cell);
        // The table is removed while it is still inside its own onTouchEnded. The test checks that
        // the tap is logged in full and the scene loses the child.
        table->removeFromParent();
    }
};

TEST_F(TableViewTest, ADelegateMayRemoveTheTableOnATap)
{
    Closer closer;
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    table->setDelegate(&closer);
    PoolManager::getInstance()->getCurrentPool()->clear();  // the scene holds the only reference
    const ssize_t children = scene->getChildrenCount();
    test::Finger finger(1);
    ASSERT_TRUE(table->onTouchBegan(finger.at(30, 50), nullptr));
    table->onTouchEnded(finger.touch(), nullptr);
    EXPECT_EQ(closer.log, (std::vector<std::string>{"highlight:0", "unhighlight:0", "touched:0"}));
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
}

TEST_F(TableViewTest, HiddenTablesIgnoreTouches)
{
    TableView* table = makeTable(ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    table->setVisible(false);
    test::Finger finger(1);
    // A hidden table refuses the touch before any row is highlighted.
    EXPECT_FALSE(table->onTouchBegan(finger.at(30, 50), nullptr));
    EXPECT_TRUE(events.log.empty());
}

}  // namespace
}  // namespace reef
