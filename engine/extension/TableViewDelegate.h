// What an observer of a table view is told besides scrolling: row highlights, taps and recycling.
#pragma once

#include "extension/ScrollViewDelegate.h"

namespace reef {
namespace extension {

class TableView;
class TableViewCell;

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A tap on the row ended inside the table.
    virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // A single touch began on the row.
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // That touch dragged, was joined by a second, was cancelled or ended.
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // The cell is about to leave the display for the reuse queue.
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

}  // namespace extension
}  // namespace reef
