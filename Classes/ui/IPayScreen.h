// What the payment web-service client asks of the pay screen that placed the current order. The
// recharge screens implement the hooks they need; the rest do nothing. A screen that goes away
// tells whoever listens (the pay client, once it exists), so that no late reply reaches a
// destroyed screen.
#pragma once

#include <string>

namespace reef {
class Node;
}

class IPayScreen {
public:
    virtual ~IPayScreen();

    // Hears of every pay screen as it goes; null hears nothing.
    using GoneListener = void (*)(IPayScreen* screen);
    static void setGoneListener(GoneListener listener);

    // The pending-order flag: set on confirm, cleared when the order's reply has been handled.
    virtual void setOrderPending(bool pending) = 0;
    // A short floating tip over the screen (all callers pass 3 seconds).
    virtual void showTip(const std::string& text, float& seconds);
    // The Alipay channel's order was created: its order number and amount in yuan ("%d").
    virtual void onOrderCreated(const std::string& orderNo, const std::string& amountText);
    // The Alipay channel's cashier reply: the unsigned order string for the payment SDK.
    virtual void startAlipay(const std::string& orderString);
    // The SMS channel's cashier reply: the pay URL ("spurl"), empty when the reply had none.
    virtual void onPayUrl(const std::string& payUrl);
    // Where a result layer of this screen's order goes: the running scene by default; a screen
    // that is not in the running scene any more answers null and the result is dropped.
    virtual reef::Node* resultParent();
};
