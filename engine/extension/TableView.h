// A scroll view that shows a long list of rows, vertically or horizontally, keeping only the rows on
// display as nodes; rows scrolled out of sight wait in a reuse queue for the data source.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "base/Vector.h"
#include "extension/ScrollView.h"
#include "extension/ScrollViewDelegate.h"
#include "extension/TableViewCell.h"
#include "extension/TableViewDataSource.h"
#include "extension/TableViewDelegate.h"

namespace reef {
namespace extension {

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder : int32_t {
        TOP_DOWN = 0,   // row 0 at the top of the content
        BOTTOM_UP = 1,  // row 0 at the bottom of the content
    };

    static TableView* create(TableViewDataSource* dataSource, Size size);
    static TableView* create(TableViewDataSource* dataSource, Size size, Node* container);

    ~TableView() override;

    // Vertical by default, bottom-up, and the table is its own scroll view's delegate.
    bool initWithViewSize(Size size, Node* container = nullptr);

    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDataSource(TableViewDataSource* source) { _dataSource = source; }
    TableViewDelegate* getDelegate() const { return _tableViewDelegate; }
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

    // Recycles every row on display and lays out again from the start of the content.
    void reloadData();
    // The cell on display for the row, or null.
    TableViewCell* cellAtIndex(int64_t idx);
    // Asks the data source for the row's cell again and places it.
    void updateCellAtIndex(int64_t idx);
    // The oldest cell waiting for reuse (autoreleased), or null.
    TableViewCell* dequeueCell();

    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    TableView();

    int64_t indexFromOffset(Vec2 offset);
    int64_t rawIndexFromOffset(Vec2 offset);
    Vec2 offsetFromIndex(int64_t idx);
    Vec2 rawOffsetFromIndex(int64_t idx);
    void setIndexForCell(int64_t idx, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    void moveCellOutOfSight(TableViewCell* cell);
    void updateCellPositions();
    void updateContentSize();
    // The rows that have a cached position, bounded by what the data source has now.
    int64_t usableRowCount();

    TableViewCell* _touchedCell = nullptr;  // not owned
    VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
    std::set<int64_t> _indices;
    std::vector<float> _cellsPositions;
    Vector<TableViewCell*> _cellsUsed;
    Vector<TableViewCell*> _cellsFreed;
    TableViewDataSource* _dataSource = nullptr;        // not owned
    TableViewDelegate* _tableViewDelegate = nullptr;   // not owned
    int32_t _oldDirection = -1;
    bool _isUsedCellsDirty = false;
};

}  // namespace extension
}  // namespace reef
