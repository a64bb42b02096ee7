/*
 * Lays out a table's rows along one axis from the data source's sizes, keeps a node only for the
 * rows inside the view and recycles the rest. updateCellPositions caches each row's start as a
 * running sum, and updateContentSize sizes the container from it. On every scroll,
 * scrollViewDidScroll binary-searches the view's two edges for the first and last visible rows,
 * sends cells outside them to the reuse queue and asks the data source for missing rows. Cells on
 * display sit in _cellsUsed, with their rows mirrored in _indices.
 */
#include "extension/TableView.h"

#include <algorithm>

#include "base/Log.h"
#include "base/Touch.h"

namespace reef {
namespace extension {

TableView::TableView() = default;

TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, Size size) { return create(dataSource, size, nullptr); }

TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container)
{
    auto* table = new TableView();
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    // Positions must be cached first, as updateContentSize reads the last one as the extent; since
    // _oldDirection starts at -1, that call also resets the offset.
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

bool TableView::initWithViewSize(Size size, Node* container)
{
    if (!ScrollView::initWithViewSize(size, container)) {
        return false;
    }
    _indices.clear();
    _vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // Qualified because TableView::setDelegate, taking a TableViewDelegate, hides the base one.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (_vordering == order) {
        return;
    }
    _vordering = order;
    // With no cells on display, nothing placed under the old order needs redoing.
    if (!_cellsUsed.empty()) {
        reloadData();
    }
}

void TableView::reloadData()
{
    // Makes updateContentSize reset the offset to the start of the content.
    _oldDirection = -1;
    for (TableViewCell* cell : _cellsUsed) {
        if (_tableViewDelegate != nullptr) {
            _tableViewDelegate->tableCellWillRecycle(this, cell);
        }
        // Queued before removal so the queue's hold keeps it alive; _cellsUsed is cleared after
        // the loop rather than erased from during it.
        _cellsFreed.pushBack(cell);
        cell->reset();
        if (cell->getParent() == _container) {
            _container->removeChild(cell, true);
        }
    }
    _indices.clear();
    _cellsUsed.clear();

    updateCellPositions();
    updateContentSize();
    if (usableRowCount() > 0) {
        scrollViewDidScroll(this);
    }
}

TableViewCell* TableView::cellAtIndex(int64_t idx)
{
    // The set rejects rows not on display without scanning the list.
    if (_indices.find(idx) == _indices.end()) {
        return nullptr;
    }
    for (TableViewCell* cell : _cellsUsed) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

void TableView::updateCellAtIndex(int64_t idx)
{
    // Any negative row, not only -1, has no cached position to read.
    if (idx < 0) {
        return;
    }
    const int64_t count = usableRowCount();
    if (count == 0 || idx >= count) {
        return;
    }
    // The displayed cell joins the reuse queue first, so dequeueCell may hand it back to the data
    // source.
    if (TableViewCell* shown = cellAtIndex(idx)) {
        moveCellOutOfSight(shown);
    }
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    // The row stays absent from _indices, so the next scroll asks for it again.
    if (cell == nullptr) {
        log("TableView: the data source gave no cell for row %lld", static_cast<long long>(idx));
        return;
    }
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

TableViewCell* TableView::dequeueCell()
{
    if (_cellsFreed.empty()) {
        return nullptr;
    }
    TableViewCell* cell = _cellsFreed.at(0);
    // The retain outlives erase dropping the queue's hold; autorelease balances it later, giving
    // the caller time to add the cell as a child.
    cell->retain();
    _cellsFreed.erase(0);
    cell->autorelease();
    return cell;
}

int64_t TableView::usableRowCount()
{
    if (_dataSource == nullptr || _cellsPositions.empty()) {
        return 0;
    }
    // One entry per cached row plus the end; the smaller count keeps reads inside it, e.g.
    // positions built for 5 rows with a source now saying 8 gives 5.
    const int64_t cached = static_cast<int64_t>(_cellsPositions.size()) - 1;
    return std::max<int64_t>(0, std::min(_dataSource->numberOfCellsInTableView(this), cached));
}

void TableView::updateCellPositions()
{
    const int64_t count = _dataSource != nullptr ? std::max<int64_t>(0, _dataSource->numberOfCellsInTableView(this)) : 0;
    // Heights 40, 60, 50 give [0, 40, 100, 150]; no source or a negative count leaves just [0].
    _cellsPositions.assign(static_cast<size_t>(count + 1), 0.0f);
    float pos = 0.0f;
    for (int64_t i = 0; i < count; ++i) {
        _cellsPositions[static_cast<size_t>(i)] = pos;
        const Size cellSize = _dataSource->tableCellSizeForIndex(this, i);
        pos += _direction == Direction::HORIZONTAL ? cellSize.width : cellSize.height;
    }
    _cellsPositions[static_cast<size_t>(count)] = pos;
}

void TableView::updateContentSize()
{
    Size size(0.0f, 0.0f);
    const int64_t count = usableRowCount();
    if (count > 0) {
        const float extent = _cellsPositions[static_cast<size_t>(count)];
        size = _direction == Direction::HORIZONTAL ? Size(extent, _viewSize.height) : Size(_viewSize.width, extent);
    }
    setContentSize(size);

    // Also runs after reloadData or the first call, which leave -1.
    if (_oldDirection != static_cast<int32_t>(_direction)) {
        if (_direction == Direction::HORIZONTAL) {
            setContentOffset(Vec2(0.0f, 0.0f));
        } else {
            // The top of the content at the top of the view.
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        }
        _oldDirection = static_cast<int32_t>(_direction);
    }
}

Vec2 TableView::rawOffsetFromIndex(int64_t idx)
{
    const float pos = _cellsPositions[static_cast<size_t>(idx)];
    return _direction == Direction::HORIZONTAL ? Vec2(pos, 0.0f) : Vec2(0.0f, pos);
}

Vec2 TableView::offsetFromIndex(int64_t idx)
{
    Vec2 offset = rawOffsetFromIndex(idx);
    if (_vordering == VerticalFillOrder::TOP_DOWN) {
        const Size cellSize = _dataSource->tableCellSizeForIndex(this, idx);
        // Measured down from the container's top: height 150 and a row 0 of height 40 put its
        // bottom at y 110.
        offset.y = _container->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

int64_t TableView::rawIndexFromOffset(Vec2 offset)
{
    const int64_t count = usableRowCount();
    const float search = _direction == Direction::HORIZONTAL ? offset.x : offset.y;
    int64_t low = 0;
    int64_t high = count - 1;
    while (high >= low) {
        const int64_t mid = low + (high - low) / 2;
        const float start = _cellsPositions[static_cast<size_t>(mid)];
        const float end = _cellsPositions[static_cast<size_t>(mid + 1)];
        // Both ends are inclusive, so a boundary matches whichever neighbouring row is tested
        // first.
        if (search >= start && search <= end) {
            return mid;
        }
        if (search < start) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    // Not found means beyond an end: before row 0 gives 0, past the last row -1; with no rows the
    // loop never runs and 0 comes back.
    return low <= 0 ? 0 : -1;
}

int64_t TableView::indexFromOffset(Vec2 offset)
{
    const int64_t maxIdx = usableRowCount() - 1;
    if (_vordering == VerticalFillOrder::TOP_DOWN) {
        // Turns y into a distance from the container's top.
        offset.y = _container->getContentSize().height - offset.y;
    }
    int64_t index = rawIndexFromOffset(offset);
    if (index != -1) {
        index = std::max<int64_t>(0, index);
        // Reachable only with no usable rows, where maxIdx is -1.
        if (index > maxIdx) {
            index = -1;
        }
    }
    return index;
}

void TableView::setIndexForCell(int64_t idx, TableViewCell* cell)
{
    // A zero anchor makes the position the cell's bottom-left corner, as offsetFromIndex computes
    // it.
    cell->setAnchorPoint(Vec2(0.0f, 0.0f));
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
}

void TableView::addCellIfNecessary(TableViewCell* cell)
{
    if (cell->getParent() != _container) {
        _container->addChild(cell);
    }
    // Appending may break the row order the scroll trims need, hence the dirty flag.
    _cellsUsed.pushBack(cell);
    _indices.insert(cell->getIdx());
    _isUsedCellsDirty = true;
}

void TableView::moveCellOutOfSight(TableViewCell* cell)
{
    if (_tableViewDelegate != nullptr) {
        _tableViewDelegate->tableCellWillRecycle(this, cell);
    }
    // Queued before it leaves the used list, so the queue's hold keeps it alive.
    _cellsFreed.pushBack(cell);
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    // Erased before reset, which sets the index to -1.
    _indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container) {
        _container->removeChild(cell, true);
    }
}

void TableView::scrollViewDidScroll(ScrollView* /*view*/)
{
    const int64_t count = usableRowCount();
    if (count == 0) {
        return;
    }
    if (_isUsedCellsDirty) {
        _isUsedCellsDirty = false;
        // Sorted so the front and back hold the lowest and highest rows.
        std::sort(_cellsUsed.begin(), _cellsUsed.end(),
                  [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    }
    if (_tableViewDelegate != nullptr) {
        _tableViewDelegate->scrollViewDidScroll(this);
    }

    Vec2 offset = getContentOffset() * -1.0f;
    const int64_t maxIdx = std::max<int64_t>(count - 1, 0);
    // The view's size in container units, undoing the container's zoom.
    const float viewHeight = _viewSize.height / _container->getScaleY();
    const float viewWidth = _viewSize.width / _container->getScaleX();

    if (_vordering == VerticalFillOrder::TOP_DOWN) {
        // Row 0 is at the top, so the first visible row lies at the view's top edge and the last
        // at its bottom.
        offset.y += viewHeight;
    }
    int64_t startIdx = indexFromOffset(offset);
    if (startIdx == -1) {
        startIdx = count - 1;
    }

    if (_vordering == VerticalFillOrder::TOP_DOWN) {
        offset.y -= viewHeight;
    } else {
        offset.y += viewHeight;
    }
    offset.x += viewWidth;

    int64_t endIdx = indexFromOffset(offset);
    if (endIdx == -1) {
        endIdx = count - 1;
    }

    // E.g. bottom-up positions [0, 40, 100, 150], view height 60 and offset y 50 give rows 1 to 2;
    // a row 0 cell leaves here.
    while (!_cellsUsed.empty() && _cellsUsed.front()->getIdx() < startIdx) {
        moveCellOutOfSight(_cellsUsed.front());
    }
    while (!_cellsUsed.empty()) {
        const int64_t idx = _cellsUsed.back()->getIdx();
        // A back cell beyond the last usable row stops this trim too.
        if (idx > maxIdx || idx <= endIdx) {
            break;
        }
        moveCellOutOfSight(_cellsUsed.back());
    }

    for (int64_t i = startIdx; i <= endIdx; ++i) {
        if (_indices.find(i) == _indices.end()) {
            updateCellAtIndex(i);
        }
    }
}

void TableView::scrollViewDidZoom(ScrollView* /*view*/) {}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    if (!hasVisibleParents()) {
        return false;
    }
    const bool touchResult = ScrollView::onTouchBegan(touch, event);
    // A refused touch (a third finger, one outside the view, one after a drag) changes nothing:
    // the cell under the first finger stays the touched one.
    if (!touchResult) {
        return false;
    }
    // Only the first finger highlights the row under it; a second finger drops the highlight.
    if (_touches.size() == 1) {
        const Vec2 point = _container->convertTouchToNodeSpace(touch);
        const int64_t index = indexFromOffset(point);
        if (index == -1) {
            _touchedCell = nullptr;
        } else {
            _touchedCell = cellAtIndex(index);
        }
        if (_touchedCell != nullptr && _tableViewDelegate != nullptr) {
            _tableViewDelegate->tableCellHighlight(this, _touchedCell);
        }
    } else if (_touchedCell != nullptr) {
        if (_tableViewDelegate != nullptr) {
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        }
        _touchedCell = nullptr;
    }
    return touchResult;
}

void TableView::onTouchMoved(Touch* touch, Event* event)
{
    ScrollView::onTouchMoved(touch, event);
    // Once the base reports the touch as moved, it is no longer a tap.
    if (_touchedCell != nullptr && isTouchMoved()) {
        if (_tableViewDelegate != nullptr) {
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        }
        _touchedCell = nullptr;
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event)
{
    if (!isVisible()) {
        return;
    }
    // A delegate may remove the table (and so release it) from its callbacks: it stays alive until done.
    retain();
    if (_touchedCell != nullptr) {
        TableViewCell* cell = _touchedCell;
        // Cleared before the callbacks, so re-entrant calls see no touched cell.
        _touchedCell = nullptr;
        Rect bb = getBoundingBox();
        if (_parent != nullptr) {
            // Only the origin is moved into world space to compare with the touch location.
            bb.origin = _parent->convertToWorldSpace(bb.origin);
        }
        if (bb.containsPoint(touch->getLocation()) && _tableViewDelegate != nullptr) {
            // Kept alive across both callbacks in case they recycle or remove it.
            cell->retain();
            _tableViewDelegate->tableCellUnhighlight(this, cell);
            _tableViewDelegate->tableCellTouched(this, cell);
            cell->release();
        }
    }
    ScrollView::onTouchEnded(touch, event);
    release();
}

void TableView::onTouchCancelled(Touch* touch, Event* event)
{
    ScrollView::onTouchCancelled(touch, event);
    if (_touchedCell != nullptr) {
        if (_tableViewDelegate != nullptr) {
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        }
        _touchedCell = nullptr;
    }
}

}  // namespace extension
}  // namespace reef
