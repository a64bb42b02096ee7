// The bank-card recharge screen: the frame with its channel marked and a tip that the function is
// not supported yet; its confirm does nothing.
#pragma once

#include "ui/Calipay.h"

class CBankCard : public Calipay {
public:
    static reef::Scene* scene();
    static CBankCard* create();
    bool init() override;
    void confirmPayTouch(reef::Ref* sender, TouchType type) override;
};
