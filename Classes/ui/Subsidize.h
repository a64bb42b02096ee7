// The bank transfer dialog: the player types a friend's game id, the dialog looks up and shows the
// friend's nickname, and after an amount, the bank password and a confirmation the bank moves the
// amount from the player's bank value to the friend.
#pragma once

#include <cstdint>
#include <string>

#include "handle/BankMessages.h"
#include "handle/CMDCallbackEx.h"
#include "ui/GameBanker.h"
#include "ui/TextField.h"

class CSubsidize : public CGameBanker, public CMDCallbackEx {
public:
    // The accepted amounts: from the first up to, not including, the second.
    static constexpr int64_t kMinimumTransfer = 100000;
    static constexpr int64_t kTransferLimit = 100000000;
    // A game id shorter than this (bytes) is not looked up.
    static constexpr size_t kMinimumGameIdBytes = 5;
    // Bytes of typed text that go into a UTF-16 field.
    static constexpr size_t kFieldTextBytes = 32;
    // The look-up reply: four bytes, then the nickname as 32 UTF-16 units.
    static constexpr size_t kLookupReplyBytes = 68;
    static constexpr size_t kLookupNameOffset = 4;

    static constexpr const char* kOkName = "subsidize_ok";
    static constexpr const char* kBankCreditName = "mburse_bankcredit";
    static constexpr const char* kGameIdName = "mburse_gameid";
    static constexpr const char* kNickNameName = "mburse_name";
    static constexpr const char* kValueName = "mburse_value";
    static constexpr const char* kPasswordName = "mburse_password";
    static constexpr const char* kConfirmText = "确定要资助吗";
    static constexpr const char* kBadAmount = "资助金额必须大于等于100000，小于100000000";
    static constexpr const char* kDone = "资助成功";
    static constexpr const char16_t* kShortGameId = u"好友ID长度必须大于4";

    static reef::Scene* scene();
    static CSubsidize* create();
    ~CSubsidize() override;

    bool init() override;
    bool Callback() override;
    bool Callback(const void* data, size_t size) override;
    bool Error(const char16_t* text) override;

    void onOkTouch(reef::Ref* sender, TouchType type);
    void onGameIdEvent(reef::Ref* sender, reef::ui::TextField::EventType type);
    void onConfirmDialog(reef::Node* sender);
    void sendTransfer();
    // The game id as the wire's field: 32 UTF-16 units, zero-filled, with no unit kept for a
    // terminator, so that an id of 32 characters goes whole.
    static void writeGameIdField(const std::string& text, uint8_t (&field)[kGameIdTextBytes]);

    int64_t getBankScore() const { return m_bank_score; }
    const std::string& getTargetName() const { return m_targetName; }
    // A transfer is out and its answer still awaited; after the time-out the dialog is free again.
    bool isTransferPending() const { return m_transferPending && isWaitingForAnswer(); }

protected:
    CSubsidize();

private:
    void readBankScore();
    std::string childText(const char* name) const;
    void onAmountDialog(reef::Node* sender);

    std::string m_targetGameId;
    std::string m_targetName;
    std::string m_amountText;
    std::string m_passwordText;
    int64_t m_bank_score = 0;
    // Set from sending a transfer until the bank answers it (success or refusal).
    bool m_transferPending = false;
};
