// The withdrawal dialog: the deposit dialog's figures and amounts, a bank password field, and a typed
// amount that goes from the bank into the carried gold.
#pragma once

#include "ui/Deposit.h"

class CWithdrawingMoney : public CDeposit {
public:
    // The bank password's length in bytes.
    static constexpr size_t kMinimumPasswordBytes = 6;
    static constexpr size_t kMaximumPasswordBytes = 32;

    static constexpr const char* kPasswordFieldName = "bank_pwd";
    static constexpr const char* kGetOutName = "bank_get_out";
    static constexpr const char* kBadPasswordLength = "银行密码长度不正确";
    // Refusal of an amount that is not a whole number from 1 to the bank value.
    static constexpr const char* kNotEnoughInBank = "银行账号余额不足";

    static reef::Scene* scene();
    static CWithdrawingMoney* create();

    bool init() override;
    void onAllTouch(reef::Ref* sender, TouchType type) override;
    void onConfirmTouch(reef::Ref* sender, TouchType type) override;
    void sendWithdraw();

protected:
    CWithdrawingMoney();
};
