// The common frame of the login and the registration screen: the background that ripples under
// the finger, the title and frames, the first screen's pay-configuration request and music, the
// wait for the login server's link, the message box and the way on to the lobby after a logon.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "handle/BaseLayer.h"
#include "handle/LogonMessages.h"
#include "ui/Widget.h"

namespace reef {
class ActionManager;
class Event;
class EventListener;
class Sprite;
class Touch;
namespace ui {
class TextField;
}
}  // namespace reef

// Set at program start; cleared by the first login or registration screen of the process.
extern bool FirstLoginScreen;

class BaseLoginLayer : public CBaseLayer {
public:
    // Names of the children.
    static constexpr const char* kGridName = "NodeGrid";
    static constexpr const char* kBackgroundName = "game_bg";
    // The message box's place, content font size (points) and content margins.
    static constexpr int kMessageBoxZ = 100;
    static constexpr float kMessageFontSize = 20.0f;
    static constexpr int kMessagePaddingX = 50;
    static constexpr int kMessagePaddingY = 100;
    // Seconds without a link before the screen gives up.
    static constexpr float kLinkTimeoutSeconds = 4.0f;
    // Seconds from the request's send without an answer before the screen gives up, and what it
    // then says (UTF-8).
    static constexpr float kReplyTimeoutSeconds = 10.0f;
    static constexpr const char* kNoReplyText = "服务器没有响应,请稍后再试!";
    // The ripple under the finger: seconds, grid, radius (points), waves and amplitude (points).
    static constexpr float kRippleSeconds = 2.0f;
    static constexpr float kRippleGridWidth = 32.0f;
    static constexpr float kRippleGridHeight = 24.0f;
    static constexpr float kRippleRadius = 240.0f;
    static constexpr unsigned kRippleWaves = 4;
    static constexpr float kRippleAmplitude = 160.0f;

    // What the first screen of a run asks of the payment web service: by default the payment
    // client's pay-configuration request. Empty: nothing is asked.
    using PayConfigRequest = std::function<void()>;
    static void setPayConfigRequest(PayConfigRequest request);
    static void restoreDefaultPayConfigRequest();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The logon (or the registration's logon) succeeded and the server list arrived: on to the lobby.
    bool Callback() override;
    // The server refused: its text fades in over the screen, which is idle again.
    bool Error(const char16_t* text) override;

    // The registration screen's return button: back to the login screen.
    void onReturnTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    // A message box's button: the screen is idle again.
    void onMessageBoxButton(reef::Node* sender);
    bool onBackgroundTouchBegan(reef::Touch* touch, reef::Event* event);

    // The message box with a UTF-8 text, on this layer under "MessageBox".
    void showMessageBox(const std::string& text);

    bool isWaitingForLink() const { return m_waitingForLink; }
    bool isWaitingForReply() const { return m_waitingForReply; }
    float getLinkWaitTime() const { return m_linkWaitTime; }

    // The path of a picture under the game's asset folder.
    static std::string assetPath(const char* name);
    // A sprite of the picture, or an empty one when it is missing (the loader logs its name), so
    // that the screen keeps its layout.
    static reef::Sprite* pictureSprite(const char* name);
    // The account as the 64-byte UTF-16LE field of the logon and register requests: all 32 units are
    // text (no terminator), as many as the account's at most 32 bytes give.
    static void accountField(const std::string& account, uint8_t (&field)[kAccountBytes]);
    // The screens' text field: empty placeholder, left aligned, fixed size, anchored at its left
    // middle, in the screens' text colour.
    static reef::ui::TextField* makeTextField(const reef::Vec2& position, int fontSize, const reef::Size& size);

protected:
    BaseLoginLayer() = default;

    // Removes the actions of the node and of everything below it.
    static void stopActionsBelow(reef::Node* node, reef::ActionManager* actions);
    // The background stops rippling: its touch listener goes (and only it).
    void removeBackgroundListener();
    // Connects to the login server and waits for the link.
    void startLink();
    // One frame of the link wait: the request goes out once the link is up; after more than four
    // seconds without it, the time-out box shows (the pending flag stays until it is dismissed).
    // Then the wait for the answer: after more than ten seconds without one the link is closed, the
    // request forgotten and the no-answer box shows, after which the screen takes input again.
    void stepLinkWait(float dt);
    // Sends the screen's request over the link that has just come up.
    virtual void sendRequest() = 0;
    // The time-out box's text.
    virtual const char* linkTimeoutText() const = 0;

    bool m_waitingForLink = false;
    float m_linkWaitTime = 0.0f;
    bool m_waitingForReply = false;
    float m_replyWaitTime = 0.0f;
    reef::EventListener* m_backgroundListener = nullptr;  // owned by the event dispatcher
};
