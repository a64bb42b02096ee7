// The SMS recharge screen: the frame with its channel marked and a tip that the function is not
// supported yet. It keeps the amount cells over the default amounts but shows no list.
#pragma once

#include <cstdint>
#include <string>

#include "extension/TableView.h"
#include "extension/TableViewDataSource.h"
#include "extension/TableViewDelegate.h"
#include "ui/CTelPay.h"

class CSMS : public CTelPay,
             public reef::extension::TableViewDataSource,
             public reef::extension::TableViewDelegate {
public:
    static reef::Scene* scene();
    static CSMS* create();
    bool init() override;
    void confirmPayTouch(reef::Ref* sender, TouchType type) override;

    void scrollViewDidScroll(reef::extension::ScrollView*) override {}
    void scrollViewDidZoom(reef::extension::ScrollView*) override {}
    void tableCellTouched(reef::extension::TableView* table, reef::extension::TableViewCell* cell) override;
    reef::Size tableCellSizeForIndex(reef::extension::TableView* table, int64_t idx) override;
    reef::extension::TableViewCell* tableCellAtIndex(reef::extension::TableView* table, int64_t idx) override;
    int64_t numberOfCellsInTableView(reef::extension::TableView* table) override;

    // The pay URL of a channel-9 order's cashier reply: only logged.
    void onPayUrl(const std::string& url) override;

private:
    int16_t m_cellCount = 0;
};
