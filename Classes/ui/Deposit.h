// The deposit dialog: the carried gold and the bank value, quick amounts (100000, 500000, 1000000,
// all) and a typed amount that goes from the carried gold into the bank. Opened by the lobby's bank
// button, which asks it to fetch the bank's figures first.
#pragma once

#include <cstdint>
#include <string>

#include "ui/GameBanker.h"

class CDeposit : public CGameBanker {
public:
    // The smallest amount a deposit takes.
    static constexpr int64_t kMinimumDeposit = 10000;
    // The quick amounts and the step "all" rounds down to.
    static constexpr int64_t kAmount10w = 100000;
    static constexpr int64_t kAmount50w = 500000;
    static constexpr int64_t kAmount100w = 1000000;
    static constexpr int64_t kAllStep = 10000;

    static constexpr const char* kCreditName = "text_credit";
    static constexpr const char* kBankName = "text_bank";
    static constexpr const char* kAmountFieldName = "textField_level";
    static constexpr const char* kAmount10wName = "deposit_two";
    static constexpr const char* kAmount50wName = "deposit_three";
    static constexpr const char* kAmount100wName = "deposit_four";
    static constexpr const char* kAllName = "deposit_five";
    static constexpr const char* kConfirmName = "deposit_save_btn";
    static constexpr const char* kCancelName = "bank_cancle";
    // Refusal of an amount that is not a whole number from 10000 to the carried gold.
    static constexpr const char* kNotEnoughCarried = "当前账号余额不足";

    static reef::Scene* scene();
    static CDeposit* create();

    bool init() override;
    bool Callback() override;

    void refreshTexts();
    void onAmount10w(reef::Ref* sender, TouchType type);
    void onAmount50w(reef::Ref* sender, TouchType type);
    void onAmount100w(reef::Ref* sender, TouchType type);
    virtual void onAllTouch(reef::Ref* sender, TouchType type);
    virtual void onConfirmTouch(reef::Ref* sender, TouchType type);

    int64_t getBankValue() const { return m_bankValue; }
    int64_t getCarriedGold() const { return m_carriedGold; }
    int64_t getAmount() const { return m_amount; }

protected:
    CDeposit();

    // Reads the bank value and the carried gold from the own user record.
    void readOwnRecord();
    // Sets the amount and writes it into the amount field.
    void setAmount(int64_t amount);
    // The amount field's text, or empty without the field.
    std::string amountText() const;

    int64_t m_bankValue = 0;
    int64_t m_carriedGold = 0;
    int64_t m_amount = kAmount10w;
};
