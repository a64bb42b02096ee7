/*
 * Runs the SMS recharge screen on CTelPay's unsupported-channel setup and adds the table
 * data-source hooks over the default amounts. The cell count comes from DefaultPayAmounts and each
 * cell is built by CChosePayLayer::amountCell. A touched cell hides the table, and confirm does
 * nothing.
 */
#include "ui/CSMS.h"

#include "base/Log.h"
#include "ui/CChosePayLayer.h"
#include "ui/PayAmounts.h"
#include "ui/PayScreenParts.h"

using namespace reef;
using namespace reef::extension;

reef::Scene* CSMS::scene()
{
    return PayScreenParts::sceneHolding<CSMS>("CSMS");
}

CSMS* CSMS::create()
{
    return PayScreenParts::createNode<CSMS>();
}

bool CSMS::init()
{
    if (!initUnsupported(kSms)) {
        return false;
    }
    m_cellCount = static_cast<int16_t>(DefaultPayAmounts.count);
    return true;
}

void CSMS::confirmPayTouch(Ref*, TouchType) {}

void CSMS::tableCellTouched(TableView* table, TableViewCell*)
{
    table->setVisible(false);
}

Size CSMS::tableCellSizeForIndex(TableView*, int64_t)
{
    return CChosePayLayer::kCellSize;
}

TableViewCell* CSMS::tableCellAtIndex(TableView* table, int64_t idx)
{
    // An index outside the default amounts gives a cell for the amount 0.
    const int32_t amount = idx >= 0 && idx < DefaultPayAmounts.count ? DefaultPayAmounts.amounts[idx] : 0;
    return CChosePayLayer::amountCell(table, amount);
}

int64_t CSMS::numberOfCellsInTableView(TableView*)
{
    return m_cellCount;
}

void CSMS::onPayUrl(const std::string& url)
{
    log("credit_number : %s", url.c_str());
}
