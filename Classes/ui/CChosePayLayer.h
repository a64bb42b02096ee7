// The amount picker: a translucent layer over the whole screen with a list of recharge amounts in
// yuan (PayAmountChoices). A touch on an amount hands its index to the opener and closes the picker
// 0.15 s later; a touch outside the list closes it without a choice. Nothing beneath gets a touch.
#pragma once

#include <cstdint>

#include "2d/ActionInstant.h"
#include "2d/LayerColor.h"
#include "extension/TableView.h"
#include "extension/TableViewDataSource.h"
#include "extension/TableViewDelegate.h"

namespace reef {
class Touch;
class Event;
}  // namespace reef

class CChosePayLayer : public reef::LayerColor,
                       public reef::extension::TableViewDataSource,
                       public reef::extension::TableViewDelegate {
public:
    static constexpr int kZOrder = 5;
    static constexpr const char* kName = "colorlayer";
    static constexpr const char* kTableName = "sms_tableview";
    // Seconds between a choice and the picker's going.
    static constexpr float kCloseDelay = 0.15f;
    static const reef::Size kCellSize;

    static CChosePayLayer* create();
    bool init() override;

    // The receiver of the choice: its callback gets the picker and reads getChoseIndex.
    void setChoseCallback(reef::Ref* target, reef::SEL_CallFuncN callback);
    int16_t getChoseIndex() const { return m_choseIndex; }

    bool onTouchBegan(reef::Touch* touch, reef::Event* event) override;
    void onTouchEnded(reef::Touch* touch, reef::Event* event) override;

    void scrollViewDidScroll(reef::extension::ScrollView*) override {}
    void scrollViewDidZoom(reef::extension::ScrollView*) override {}
    void tableCellTouched(reef::extension::TableView* table, reef::extension::TableViewCell* cell) override;
    reef::Size tableCellSizeForIndex(reef::extension::TableView* table, int64_t idx) override;
    reef::extension::TableViewCell* tableCellAtIndex(reef::extension::TableView* table, int64_t idx) override;
    int64_t numberOfCellsInTableView(reef::extension::TableView* table) override;

    // The amount cell ("%d 元" over the item picture), reusing the table's spare cell when it has one.
    static reef::extension::TableViewCell* amountCell(reef::extension::TableView* table, int32_t amount);

private:
    friend class PayScreenParts;
    CChosePayLayer() = default;
    // Whether a point (design units) lies on the title or the list.
    static bool onPanel(const reef::Vec2& point);

    int16_t m_choseIndex = 0;
    reef::Ref* m_target = nullptr;
    reef::SEL_CallFuncN m_choseCallback = nullptr;
    bool m_touchBeganOutside = false;
};
