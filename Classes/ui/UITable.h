// One table of the table chooser: the table picture, its number, and four chairs that show whether
// they are free and, when taken, the occupant's nickname. Touching a free chair sends the sit-down
// and moves on to the game's loading screen.
#pragma once

#include <cstdint>
#include <string>

#include "handle/BaseLayer.h"
#include "handle/PlatformConstants.h"
#include "ui/Widget.h"

class CChoseTable;

class CUITable : public CBaseLayer {
public:
    static constexpr float kWidth = 340.0f;
    static constexpr float kHeight = 310.0f;
    static constexpr int kFirstTextTag = 6;  // the name texts' tags follow the chairs' 0..3
    // A name of this many UTF-8 bytes or more is moved outward by 3 points a byte beyond ten.
    static constexpr size_t kLongNameBytes = 11;
    static constexpr int kShiftPerByte = 3;
    static constexpr int kShiftBase = 30;

    // A new table that takes the next table number (CreatedTableCount counts it first).
    static CUITable* create();

    bool init() override;

    // Shows chair k (0..3) free or taken, with the name (UTF-8) beside it; other chairs change nothing.
    void setChair(int chair, bool vacant, const std::string& name);
    void TouchChair(reef::Ref* sender, reef::ui::Widget::TouchEventType type);

    // The sit-down was sent: the lobby's sounds stop and the loading screen takes over.
    bool Callback() override;
    // Hands the text to the chooser's own error handling.
    bool Error(const char16_t* text) override;

    void setOwner(CChoseTable* owner) { m_pOwner = owner; }
    int16_t getTableNumber() const { return m_tableNumber; }
    bool isChairVacant(int chair) const;

protected:
    CUITable() = default;

    int16_t m_tableNumber = 0;
    uint8_t m_chairVacant[GAME_PLAYER] = {};
    CChoseTable* m_pOwner = nullptr;
};
