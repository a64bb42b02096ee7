// The bank password dialog, laid over the lobby: a new password typed twice replaces the default bank
// password the account still has; the lobby opens it instead of the deposit dialog until that is done.
#pragma once

#include <string>

#include "2d/Scene.h"
#include "ui/BankRequestWait.h"
#include "ui/RoomLayer.h"
#include "ui/Widget.h"

class CChangeBankPWD : public RoomLayer {
public:
    // The new password's length in bytes.
    static constexpr size_t kMinimumPasswordBytes = 6;
    static constexpr size_t kMaximumPasswordBytes = 32;

    static constexpr const char* kFrameName = "room_changepwd";
    static constexpr const char* kPasswordName = "textField_bankpwd";
    static constexpr const char* kPasswordAgainName = "textField_bankpwd_again";
    static constexpr const char* kConfirmName = "bankpwd_comfirm";
    static constexpr const char* kShutdownName = "bankpwd_shutdown";
    static constexpr const char* kBadLength = "新密码长度不正确";
    static constexpr const char* kNotTheSame = "两次输入的密码不一样,检查后请重新输入!";

    static reef::Scene* scene();
    static CChangeBankPWD* create();
    ~CChangeBankPWD() override;

    bool init() override;
    // The lobby's frame step, and the wait for the change's answer (the tip says when it is over).
    void update(float dt) override;
    // The change is done (also when its answer comes after the time-out): back to the lobby.
    bool Callback() override;
    // The refusal's text in the tip. The mission restores the login link after every bank reply
    // itself, so the lobby's own restore (a second logon) is not run here.
    bool Error(const char16_t* text) override;

    void onConfirmTouch(reef::Ref* sender, TouchType type);
    std::string getPassword() const;
    std::string getPasswordAgain() const;
    // Sends the change unless one is still waiting for its answer.
    void sendChange();
    bool isWaitingForAnswer() const { return m_wait.isWaiting(); }

protected:
    CChangeBankPWD() = default;

private:
    std::string fieldText(const char* name) const;

    BankRequestWait m_wait;
};
