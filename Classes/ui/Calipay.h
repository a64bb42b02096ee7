// The Alipay recharge screen: the player picks an amount from the list or types one and sees the
// gold it buys; confirm creates the order, the cashier's order string goes to the payment SDK, and
// the screen watches the pay-result status every frame to lay the result layer over the scene.
#pragma once

#include <string>

#include "ui/CTelPay.h"
#include "ui/TextField.h"

class Calipay : public CTelPay {
public:
    // The pay configuration's provider of this channel.
    static constexpr const char* kProvider = "ALIPAYMOBILE";
    // The most yuan one typed payment may be.
    static constexpr int32_t kMaxTypedYuan = 5000;
    static constexpr int kAmountFieldLength = 32;
    static constexpr int32_t kStartAmount = 10;
    static constexpr const char* kAmountPrompt = "请选择金额";
    static constexpr const char* kFailText = "未支付";
    // The pay way a success names.
    static constexpr const char* kPayWay = "ALIPAY";

    static reef::Scene* scene();
    static Calipay* create();

    Calipay();
    bool init() override;

    void listTouch(reef::Ref* sender, TouchType type);
    void onAmountChosen(reef::Node* picker);
    void otherCreditEvent(reef::Ref* sender, reef::ui::TextField::EventType type);
    void confirmPayTouch(reef::Ref* sender, TouchType type) override;
    void update(float dt) override;

    // Hooks the payment client calls for this channel's order.
    void onOrderCreated(const std::string& orderNo, const std::string& amountText) override;
    void startAlipay(const std::string& orderString) override;

    const std::string& getOrderNoText() const { return m_orderNoText; }
    const std::string& getAmountText() const { return m_amountText; }
    const std::string& getCustomAmount() const { return m_customAmount; }

private:
    void showAmount(int32_t yuan);
    void setGold(int32_t yuan);
    // The payment did not start: the failure layer, and the screen takes orders again.
    void failPayment(const char* why);

    std::string m_customAmount;
    std::string m_orderNoText;
    std::string m_amountText;
    // The trade number of the order handed to the payment SDK: only its result is taken.
    std::string m_tradeNoText;
};
