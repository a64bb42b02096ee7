// The phone-card recharge screen: the player picks one of three carriers and a card value from the
// amount picker, types the card's number and password, and confirm sends the order with the
// carrier as the custom fee.
#pragma once

#include <cstdint>

#include "ui/CTelPay.h"

namespace reef {
class Touch;
class Event;
}  // namespace reef

class CTelCard : public CTelPay {
public:
    static constexpr const char* kProvider = "YEECARD";
    static constexpr int kCarrierCount = 3;
    static constexpr int kCardFieldLength = 64;

    static reef::Scene* scene();
    static CTelCard* create();
    bool init() override;

    bool yidongTouch(reef::Touch* touch, reef::Event* event);
    bool dianxinTouch(reef::Touch* touch, reef::Event* event);
    bool liantongTouch(reef::Touch* touch, reef::Event* event);
    void listTouch(reef::Ref* sender, TouchType type);
    void onAmountChosen(reef::Node* picker);
    void confirmPayTouch(reef::Ref* sender, TouchType type) override;

    int16_t getCarrier() const { return m_carrier; }

private:
    // Selects the carrier when the touch is on its background; true then.
    bool carrierTouch(int carrier, reef::Touch* touch);
    // Fills PayAmountChoices with the carrier's card values in yuan (at most the picker's slots).
    void fillChoices(int carrier);

    int16_t m_carrier = 0;
};
