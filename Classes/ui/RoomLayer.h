// The lobby: the player's nickname and gold in the top bar, the list of rooms (a picture each), the
// menu of eight buttons that slides into a corner, and the way back to the login screen. Touching a
// room enters it and opens the table chooser. The first lobby of a run asks the server, unseen,
// whether the bank password is still the default one. Every lobby panel, bank dialog and the table
// chooser is a RoomLayer that puts its own frame over the lobby.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Scene.h"
#include "handle/BaseLayer.h"
#include "handle/CMDCallback.h"
#include "math/Vec2.h"
#include "ui/ListView.h"
#include "ui/Widget.h"

class RoomLayer : public CBaseLayer {
public:
    using TouchType = reef::ui::Widget::TouchEventType;
    using TouchHandler = void (RoomLayer::*)(reef::Ref*, TouchType);

    // Rooms listed at most, and the picture keys a room may have.
    static constexpr int kRoomCapacity = 10;
    static constexpr int kLowestRoomKey = 1;
    static constexpr int kHighestRoomKey = 3;
    static constexpr int kMenuButtonCount = 8;

    // Names of the children.
    static constexpr const char* kSceneName = "RoomLayer";
    static constexpr const char* kMainLayerName = "mainLayer";
    static constexpr const char* kBackgroundName = "room_bg";
    static constexpr const char* kTopBarName = "UpFrame";
    static constexpr const char* kNickNameName = "player_name";
    static constexpr const char* kScoreName = "player_gold";
    static constexpr const char* kRoomListName = "listview";
    static constexpr const char* kRoomButtonName = "btn";
    static constexpr const char* kRetractName = "retract";
    static constexpr const char* kPopUpName = "popUp";
    static constexpr const char* kShutdownName = "room_shutdown";

    // Room list geometry (points) and the room pictures' scale.
    static constexpr float kRoomItemWidth = 300.0f;
    static constexpr float kRoomItemHeight = 320.0f;
    static constexpr float kRoomListWidth = 1200.0f;
    static constexpr float kRoomListHeight = 320.0f;
    static constexpr float kRoomItemsMargin = 20.0f;
    static constexpr float kRoomPictureScale = 0.8f;
    // The menu: where collapsed buttons go, their collapsed scale and the time of the move (seconds).
    static constexpr float kMenuMoveSeconds = 0.6f;
    static constexpr float kCollapsedScale = 0.6f;
    static constexpr float kExpandedScale = 1.0f;

    // One menu button: its name, its pictures under the asset folder, home position, the time its
    // scale takes to change (seconds) and what a touch does.
    struct MenuButton {
        const char* name;
        const char* normalImage;
        const char* pressedImage;
        reef::Vec2 home;
        reef::Vec2 collapsed;
        float scaleSeconds;
        TouchHandler handler;
    };
    static const MenuButton kMenuButtons[kMenuButtonCount];

    // A scene named "RoomLayer" holding a new lobby under "mainLayer"; every screen returns to the
    // lobby through it.
    static reef::Scene* scene();
    static RoomLayer* create();
    ~RoomLayer() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // The frame step: the gold follows the own record's last figures (a late bank answer's too).
    void update(float dt) override;

    // The room entry's results: the room is entered (the table chooser follows), or it could not be.
    bool Callback() override;
    bool Error(const char16_t* text) override;

    void onRoomListEvent(reef::Ref* sender, reef::ui::ListView::EventType type);
    void onRetractTouch(reef::Ref* sender, TouchType type);
    void onPopUpTouch(reef::Ref* sender, TouchType type);
    void onShutdownTouch(reef::Ref* sender, TouchType type);
    void onIndexTouch(reef::Ref* sender, TouchType type);
    void onPayTouch(reef::Ref* sender, TouchType type);
    void onShopTouch(reef::Ref* sender, TouchType type);
    void onBagTouch(reef::Ref* sender, TouchType type);
    void onServerTouch(reef::Ref* sender, TouchType type);
    void onBankTouch(reef::Ref* sender, TouchType type);
    void onHelpTouch(reef::Ref* sender, TouchType type);
    void onSetTouch(reef::Ref* sender, TouchType type);
    // Back to the lobby; the table chooser and the change-password dialog bind it to their return.
    void onReturnTouch(reef::Ref* sender, TouchType type);

    void collapseMenu();
    void expandMenu();

    int16_t getRoomCount() const { return m_roomCount; }
    int32_t getRoomKey(int index) const;
    int16_t getCallbackState() const { return m_s_callback_state; }
    bool isRoomBusy() const { return m_s_room_busy; }
    const std::string& getScoreText() const { return m_scoreText; }

protected:
    RoomLayer();

    // Takes the touch listeners of the lobby's nodes built so far out of the event dispatcher, so
    // that a screen laid over the lobby alone takes touches. The layer's own listeners (the back
    // key) stay.
    void silenceLobbyTouches();
    // The bank password probe's answer: true when the password is still the default one.
    void onBankProbeAnswer(bool stillDefault);
    // Whether a touch handler acts: on the touch's end, while no room entry is under way.
    bool touchActs(TouchType type) const;
    // The gold as the top bar shows it: the whole 64-bit value, a negative one as 0 (the digit
    // atlas has no minus sign); 0 without an own record.
    static std::string ownScoreText();

    std::string m_scoreText;
    std::string m_gemText;
    int32_t m_roomKeys[kRoomCapacity] = {};
    int16_t m_roomCount = 0;
    int16_t m_s_callback_state = 0;  // 0 while the bank password probe is outstanding
    bool m_s_room_busy = false;      // a room entry is under way

private:
    // The probe's own result sink, apart from the room entry's, so that the two answers can never be
    // taken for each other.
    class BankProbeSink : public CMDCallback {
    public:
        explicit BankProbeSink(RoomLayer* owner) : _owner(owner) {}
        bool Callback() override;
        bool Error(const char16_t* text) override;

    private:
        RoomLayer* _owner;
    };

    void addRoomList();
    void addMenuButton(const MenuButton& button);
    void sendBankProbe();
    // True when the login stored the digest of the setting DefaultBankPassword (all zeros without it).
    static bool hasDefaultBankDigest();
    // Drops what only the caches still hold, as every lobby screen change does.
    static void releaseUnusedCaches();

    BankProbeSink m_bankProbe{this};
};
