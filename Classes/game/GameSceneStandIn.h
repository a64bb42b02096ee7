// TEMPORARY STAND-IN for the fish table's game scene, until the game scene lands: a plain screen that
// shows the player has taken a seat. A touch or the back key stands up and returns to the room list,
// as the game scene does when the player leaves. The loading screen is its only user.
#pragma once

#include "2d/Layer.h"
#include "2d/Scene.h"

class GameSceneStandIn : public reef::Layer {
public:
    static constexpr const char* kSceneName = "CGameScene";
    static constexpr float kLeaveDelaySeconds = 0.1f;

    // A scene named "CGameScene" holding the stand-in.
    static reef::Scene* createScene();
    static GameSceneStandIn* create();

    bool init() override;
    bool onTouchBegan(reef::Touch* touch, reef::Event* event) override;
    void onTouchEnded(reef::Touch* touch, reef::Event* event) override;
    void onKeyReleased(reef::EventKeyboard::KeyCode keyCode, reef::Event* event) override;

    // Sends the stand-up, shows the room list and takes the kernel back to the login server.
    void leaveGame();
    void onLeaveDone(float dt);

protected:
    GameSceneStandIn() = default;

    bool m_bLeaving = false;
};
