/*
 * Builds an autoreleased cell, or returns null, deleting it, when init fails.
 */
#include "extension/TableViewCell.h"

namespace reef {
namespace extension {

TableViewCell* TableViewCell::create()
{
    auto* cell = new TableViewCell();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

}  // namespace extension
}  // namespace reef
