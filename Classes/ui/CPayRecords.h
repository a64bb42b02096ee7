// The order-records screen: the player's recent recharge orders (as the payment client last
// received them) in a scrolling table, filtered by three tabs (all, successful, the rest), with a
// back button to the Alipay screen.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Layer.h"
#include "extension/TableView.h"
#include "extension/TableViewDataSource.h"
#include "extension/TableViewDelegate.h"
#include "ui/PayTypes.h"
#include "ui/Widget.h"

namespace reef {
class Touch;
class Event;
}  // namespace reef

class CPayRecords : public reef::Layer,
                    public reef::extension::TableViewDataSource,
                    public reef::extension::TableViewDelegate {
public:
    enum Filter { kAll = 0, kSuccess = 1, kFailure = 2, kFilterCount = 3 };
    static constexpr const char* kTableName = "record_tableview";
    static const reef::Size kCellSize;

    static reef::Scene* scene();
    static CPayRecords* create();
    bool init() override;

    bool allTouch(reef::Touch* touch, reef::Event* event);
    bool scuessTouch(reef::Touch* touch, reef::Event* event);
    bool failTouch(reef::Touch* touch, reef::Event* event);
    void goBackTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);

    void scrollViewDidScroll(reef::extension::ScrollView*) override {}
    void scrollViewDidZoom(reef::extension::ScrollView*) override {}
    void tableCellTouched(reef::extension::TableView*, reef::extension::TableViewCell*) override {}
    reef::Size tableCellSizeForIndex(reef::extension::TableView* table, int64_t idx) override;
    reef::extension::TableViewCell* tableCellAtIndex(reef::extension::TableView* table, int64_t idx) override;
    int64_t numberOfCellsInTableView(reef::extension::TableView* table) override;

    // The shown text of an order status; statuses not in the table wait for payment.
    static std::string getStatusText(int32_t status);
    // Whether an order of the status counts as successful (19 paid, 39 complete).
    static bool isSuccess(int32_t status);
    // YYYYMMDDhhmmss as YYYY/MM/DD hh:mm:ss; any other text as it came.
    static std::string formatTime(const std::string& generateTime);
    // "%d 金币" of the gold an order bought.
    static std::string goldText(const tagPayOrder& order);

    int16_t getFilter() const { return m_filter; }
    int16_t getRecordCount() const { return m_recordCount; }

private:
    friend class PayScreenParts;
    CPayRecords() = default;
    bool tabTouch(int filter, reef::Touch* touch);
    void refilter();

    int16_t m_recordCount = 0;
    int16_t m_filter = kAll;
    int16_t m_recordIndex[kMaxPayOrders] = {};
};
