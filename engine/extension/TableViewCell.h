// A row node of a table view: the table sets its row index when it places it; -1 while it waits for reuse.
#pragma once

#include <cstdint>

#include "2d/Node.h"

namespace reef {
namespace extension {

class TableViewCell : public Node {
public:
    static TableViewCell* create();

    TableViewCell() = default;

    int64_t getIdx() const { return _idx; }
    void setIdx(int64_t idx) { _idx = idx; }
    // Marks the cell as not showing any row.
    void reset() { _idx = -1; }

private:
    // Meaningless until the table first places the cell; it always sets it before reading it.
    int64_t _idx = -1;
};

}  // namespace extension
}  // namespace reef
