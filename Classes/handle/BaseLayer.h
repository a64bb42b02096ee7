// The common base of the lobby-side screens and dialogs: a short-lived tip text for failed requests, a
// net-waiting spinner, default request result sinks, the back-key quit question and a link watcher
// that asks the mission object to reconnect and log on again after the link is lost.
#pragma once

#include <cstdint>

#include "2d/Layer.h"
#include "handle/CMDCallback.h"
#include "handle/Handler.h"

namespace reef {
class Action;
class Node;
}  // namespace reef

class CBaseLayer : public reef::Layer, public CHandler, public CMDCallback {
public:
    // Names and local Z orders of the children.
    static constexpr const char* kTipName = "lable_ltf";
    static constexpr const char* kTipBackingName = "lable_ltf_backing";  // the tip's child, when backed
    static constexpr const char* kNetWaitingName = "netdelay";
    static constexpr const char* kMessageBoxName = "MessageBox";
    static constexpr int kTipZ = 200;
    static constexpr int kMessageBoxZ = 100;
    static constexpr int kNetWaitingZ = 50;
    // The spinner: frames, their size (points) and the time each is shown (seconds).
    static constexpr int kNetWaitingFrames = 12;
    static constexpr float kNetWaitingFrameSide = 100.0f;
    static constexpr float kNetWaitingFrameSeconds = 0.1f;
    // The tip's timeline (seconds).
    static constexpr float kTipFadeInSeconds = 0.5f;
    static constexpr float kTipHoldSeconds = 1.5f;
    static constexpr float kTipFadeOutSeconds = 0.5f;
    // At most this many UTF-16 units of an error text are shown.
    static constexpr size_t kTipTextUnits = 64;
    // Link watcher: loss accumulated before a reconnect, and the wait for the link before another.
    static constexpr float kLinkLostSeconds = 0.5f;
    static constexpr float kReconnectWaitSeconds = 1.5f;

    ~CBaseLayer() override;

    bool init() override;
    void onAcceleration(reef::Acceleration* acceleration, reef::Event* event) override;
    void onKeyReleased(reef::EventKeyboard::KeyCode keyCode, reef::Event* event) override;

    // The quit dialog's answer: tag 0 ("确定") leaves the running scene.
    virtual void onQuitDialogButton(reef::Node* sender);
    bool Callback() override;
    // Shows the text (NUL-terminated UTF-16) in the tip.
    bool Error(const char16_t* text) override;
    // The tip alone: the text (NUL-terminated UTF-16, at most kTipTextUnits shown) fades in, holds and
    // fades out.
    void showTip(const char16_t* text);
    // Puts the tip on a dark box a little larger than its text, shown and faded with it: for a screen
    // that draws the tip across light pictures of its own (the table chooser's white tables).
    void backTip();

    // The spinner animation: twelve frames, 0.1 s each, forever.
    reef::Action* createNetWaitingAnimation();
    void refreshNetWaiting();
    void setNetWaitingVisible(bool visible);
    void setNetWaitingPosition(const reef::Vec2& position);
    void setErrorLabelPosition(const reef::Vec2& position);
    // One step of the link watcher, with the frame's time step in seconds.
    void onLinkEx(float dt);

    bool isQuitDialogOpen() const { return m_b_quit_dialog; }
    bool isNetWaiting() const { return m_b_net_waiting; }
    void setNetWaiting(bool waiting) { m_b_net_waiting = waiting; }
    bool isLinkLost() const { return m_b_no_link; }
    int16_t getLinkStep() const { return m_s_link_step; }
    float getLinkTime() const { return m_f_link_time; }

protected:
    CBaseLayer() = default;

    void openQuitDialog();
    void closeQuitDialog();

    bool m_b_quit_dialog = false;
    float m_f_link_time = 0.0f;
    bool m_b_no_link = false;
    int16_t m_s_link_step = 0;
    bool m_b_net_waiting = false;
};
