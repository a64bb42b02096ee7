// The recharge frame every channel screen stands on: background, the player's account, the five
// channel buttons with the marker beside the active one, confirm, return and order-records
// buttons, floating tips, and the members the channel screens and the payment client share.
#pragma once

#include <cstdint>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/Layer.h"
#include "ui/IPayScreen.h"
#include "ui/PayTypes.h"
#include "ui/Widget.h"

namespace reef {
class Node;
class Scene;
namespace ui {
class TextField;
}
}  // namespace reef

class CTelPay : public reef::Layer, public IPayScreen {
public:
    using TouchType = reef::ui::Widget::TouchEventType;

    // The channels in the order of their buttons, top to bottom.
    enum Channel { kAlipay = 0, kBankCard = 1, kTelCard = 2, kSms = 3, kGameCard = 4, kChannelCount = 5 };
    // Seconds every tip stays up.
    static constexpr float kTipSeconds = 3.0f;
    // Local z-order of a tip's box.
    static constexpr int kTipZOrder = 1000;
    // The tip's box colour.
    static const reef::Color4B kTipBoxColour;
    static constexpr const char* kMarkerName = "pay_item";
    // The name of the tip's box; one tip is up at a time.
    static constexpr const char* kTipName = "pay_tip";
    // Tips.
    static constexpr const char* kTipPending = "订单已提交，请耐心等待结果";
    static constexpr const char* kTipUnsupported = "暂不支持此功能！";
    static constexpr const char* kTipNetwork = "网络错误，请稍后再试";
    static constexpr const char* kTipNoAmounts = "暂无可选金额";
    static constexpr const char* kTipCardEmpty = "卡号或密码为空";
    static constexpr const char* kTipCardText = "卡号和密码只能是字母或数字";
    static constexpr const char* kTipCardSubmitted = "充值已提交，正在验证，请稍后";
    static constexpr const char* kTipNotReady = "充值信息获取中，请稍后再试";
    // Another player's order on this device is still awaited (a card being charged after its screen
    // went): the client follows one order at a time.
    static constexpr const char* kTipOtherPlayerAwaited = "另一位玩家的充值结果尚未返回，请稍后再试";

    CTelPay();
    ~CTelPay() override;

    bool init() override;
    // Every frame: shows a payment outcome kept while no pay screen could show it (one that came
    // while this screen runs, too).
    void update(float dt) override;
    // Moves the marker beside the channel's button; other indexes leave it.
    void selectPayItem(int channel);
    // A floating tip over the screen for the given seconds.
    void showTip(const std::string& text, float& seconds) override;
    void onTipFinished(reef::Node* box);

    // The confirm button's action, the channel screen's own.
    virtual void confirmPayTouch(reef::Ref* sender, TouchType type) = 0;

    void alipayTouch(reef::Ref* sender, TouchType type);
    void bankCardTouch(reef::Ref* sender, TouchType type);
    void telCardTouch(reef::Ref* sender, TouchType type);
    void smsTouch(reef::Ref* sender, TouchType type);
    void gameCardTouch(reef::Ref* sender, TouchType type);
    void returnTouch(reef::Ref* sender, TouchType type);
    void recordTouch(reef::Ref* sender, TouchType type);

    void setOrderPending(bool pending) override { m_orderPending = pending; }
    // The scene of this screen while it is the running one; null once the screen is on its way out.
    reef::Node* resultParent() override;
    bool isOrderPending() const { return m_orderPending; }
    bool isAwaitingResult() const { return m_awaitResult; }
    int16_t getChannelId() const { return m_channelId; }
    int32_t getAmount() const { return m_amount; }

protected:
    // The frame of a channel that offers nothing yet: the frame, its marker and the unsupported tip.
    bool initUnsupported(int channel);
    // Opens the amount picker over PayAmountChoices with the callback; a tip instead when the list
    // is empty.
    void openAmountPicker(reef::SEL_CallFuncN callback);
    // The amount (yuan) of PayAmountChoices the picker's touched cell stands for; false when none.
    static bool chosenAmount(reef::Node* picker, int32_t* yuan);
    // Shows the pending tip when an order is outstanding; true then.
    bool refuseWhilePending();
    // Shows the pending or the not-known tip while a money request (of any channel or the bank) is
    // out; true then.
    bool refuseWhileMoneyOut();
    // What a screen says of the player's money request that is out: awaited, or not known and where
    // to see what became of it (the records' state of a payment they list as not paid yet).
    static std::string moneyOutText();
    // Lays the kept payment outcome over this screen when there is one; true then.
    bool showKeptOutcome();
    // Creates the order and makes this screen the client's pay screen; the pending flag is set only
    // when the request went out (otherwise the tip says why: another player's order still awaited, or
    // the network). Returns whether it went out.
    bool placeOrder(int totalFee, int customFeeIndex);
    void tip(const std::string& text);
    // Lays a result layer over this screen's scene (nothing when it is not running any more).
    void showResult(const PayResultInfo& info);
    // A card order: refuses empty or non-alphanumeric card texts with a tip, else writes them into
    // the channel's first two custom inputs, places the order, shows the submitted tip and empties
    // both fields. The screen's copies of the card texts are wiped whatever happens.
    bool submitCardOrder(reef::ui::TextField* number, reef::ui::TextField* password, bool amountMissing,
                         int totalFee, int customFeeIndex);
    // Replaces the running scene with a new screen of the channel unless an order is pending.
    void switchTo(int channel);

    float m_ratio = 0.0f;
    int32_t m_minFee = 0;
    int32_t m_amount = 100;
    int16_t m_channelId = 0;
    bool m_orderPending = false;
    bool m_awaitResult = false;
    // The channel index of this screen (its button), and whether it was built without the pay
    // configuration (its channel values are then empty, and no order may go out with them).
    int m_channelIndex = -1;
    bool m_configMissing = false;
};
