// What a table view asks of its rows: how many there are, how large each is and which cell shows one.
#pragma once

#include <cstdint>

#include "math/Size.h"

namespace reef {
namespace extension {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The row's size; its width (horizontal table) or height (otherwise) is the row's extent.
    virtual Size tableCellSizeForIndex(TableView* table, int64_t idx) = 0;
    // A common row size; the table never asks for it itself.
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size(0.0f, 0.0f); }
    // The cell showing the row, normally taken from the table's dequeueCell and refilled.
    virtual TableViewCell* tableCellAtIndex(TableView* table, int64_t idx) = 0;
    virtual int64_t numberOfCellsInTableView(TableView* table) = 0;
};

}  // namespace extension
}  // namespace reef
