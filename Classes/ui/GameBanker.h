// The frame every bank dialog shares, laid over the lobby (which takes no touches under it): a close
// button back to the lobby and four tabs (withdraw, deposit, transfer, log) that switch to another
// dialog while no request is outstanding. Failures of the bank requests are shown in the tip and leave
// the dialog idle again; so does a request that has no answer within BankRequestWait's time, and an
// answer after that only updates the figures. Gold moves only while the bank owes no answer.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Scene.h"
#include "ui/BankRequestWait.h"
#include "ui/RoomLayer.h"
#include "ui/Widget.h"

namespace reef::ui {
class Button;
}

namespace reef {
class CSocketMission;
}

class CGameBanker : public RoomLayer {
public:
    using TouchType = reef::ui::Widget::TouchEventType;
    using SceneFactory = reef::Scene* (*)();

    // Which dialog a frame is.
    static constexpr int16_t kModeDeposit = 1;
    static constexpr int16_t kModeWithdraw = 2;
    static constexpr int16_t kModeTransfer = 3;
    static constexpr int16_t kModeLog = 4;

    static constexpr const char* kCloseName = "bulletin_shutdown";
    static constexpr const char* kWithdrawTabName = "bank_withdrawing_money";
    static constexpr const char* kDepositTabName = "bank_deposit_money";
    static constexpr const char* kSubsidizeTabName = "bank_subsidize";
    static constexpr const char* kSubsidizeLogTabName = "bank_subsidizelog";

    ~CGameBanker() override;
    bool init() override;
    // The lobby's frame step, and the wait for a request's answer.
    void update(float dt) override;
    // Shows a refusal or the bank's rate line in the tip. While money is held, a text that answers
    // none of the dialog's requests (the rate line) leaves what holds it there.
    bool Error(const char16_t* text) override;

    void onCloseTouch(reef::Ref* sender, TouchType type);
    void onWithdrawTab(reef::Ref* sender, TouchType type);
    void onDepositTab(reef::Ref* sender, TouchType type);
    void onSubsidizeTab(reef::Ref* sender, TouchType type);
    void onSubsidizeLogTab(reef::Ref* sender, TouchType type);

    bool isReady() const { return m_ready != 0; }
    bool isWaitingForAnswer() const { return m_wait.isWaiting(); }
    int16_t getMode() const { return m_mode; }

    // A picture under the game's asset folder.
    static std::string assetPath(const char* name);
    // A button of two pictures (normal, pressed) under the asset folder, added to `parent`; null
    // (logged) when it could not be made.
    static reef::ui::Button* addButton(reef::Node* parent, const char* name, const char* normal, const char* pressed,
                                       const reef::Vec2& position, int z, reef::Ref* target,
                                       reef::ui::Widget::SEL_TouchEvent handler);
    // Local Z of a bank dialog's message boxes: above its tip, which may still be showing the bank's
    // rate line or a refusal when a box opens over it.
    static constexpr int kBankMessageBoxZ = kTipZ + 1;
    // A message box with `text` (UTF-8) on `parent` at kBankMessageBoxZ; its buttons just close it.
    static void addMessageBox(reef::Node* parent, const std::string& text);

protected:
    CGameBanker() = default;

    static reef::CSocketMission* mission();
    // Replaces the running scene with the one `factory` makes, when the tab may act.
    void switchTo(int16_t tabMode, SceneFactory factory, TouchType type);
    // A request went out (`movesGold`: a deposit, withdrawal or transfer): the dialog is busy and
    // shows the spinner until its answer or time-out.
    void beginRequest(bool movesGold = false);
    // True when a request that moves gold may go now: no money request is out or not known (a
    // deposit, withdrawal or transfer given up on stays not known until its late answer or figures
    // asked for after it came, whatever link or dialog), and no bank answer is owed on the link.
    // Otherwise says what is out and where to see it.
    bool mayMoveGold();
    // What the dialog says of the money request out.
    static const char16_t* moneyOutText();
    // An answer came: the dialog is idle again; true when it came after the time-out (late).
    bool endRequest();
    // Shows the text (NUL-terminated UTF-16) in the dialog's tip.
    void showTip(const char16_t* text);

    uint8_t m_ready = 0;
    int16_t m_mode = 0;
    BankRequestWait m_wait;
};
