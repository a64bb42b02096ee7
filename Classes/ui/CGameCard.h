// The game-card recharge screen: the player types the card's number and password; the card carries
// its own value, so the order goes out with total fee 0.
#pragma once

#include "ui/CTelPay.h"

class CGameCard : public CTelPay {
public:
    static constexpr const char* kProvider = "HGCARD";
    static constexpr int kCardFieldLength = 64;

    static reef::Scene* scene();
    static CGameCard* create();
    bool init() override;
    void confirmPayTouch(reef::Ref* sender, TouchType type) override;
};
