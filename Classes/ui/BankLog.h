// The bank log dialog: a list for the bank's records with a vertical slider beside it that follows
// the list. No record request exists on this side yet, so the list opens empty and idle.
#pragma once

#include "ui/GameBanker.h"
#include "ui/ListView.h"
#include "ui/Slider.h"

class CBankLog : public CGameBanker {
public:
    static constexpr const char* kSliderName = "tableView_mark";
    static constexpr const char* kListName = "banklog_listview";
    // The slider's full percent and the list's scroll time (seconds).
    static constexpr int kFullPercent = 100;
    static constexpr float kScrollSeconds = 0.2f;

    static reef::Scene* scene();
    static CBankLog* create();

    bool init() override;
    bool Callback() override;
    bool Error(const char16_t* text) override;

    void onSliderEvent(reef::Ref* sender, reef::ui::Slider::EventType type);
    void onListEvent(reef::Ref* sender, reef::ui::ListView::EventType type);

protected:
    CBankLog();
};
