// The fish table's heads-up display: the rail along the bottom with the own nickname, gold and two
// gem counters, the auto-fire switch, and the menu button that unfolds leave, settings and shop. It
// asks before the player leaves and answers the back key; the game scene reads its two switches.
#pragma once

#include <string>

#include "2d/Layer.h"

namespace reef {
class Label;
class LabelAtlas;
namespace ui {
class Button;
}
}  // namespace reef

class CPlayUI : public reef::Layer {
public:
    static constexpr int kExitBoxZOrder = 100;
    static constexpr int kSettingsZOrder = 20;
    static constexpr int kOwnGoldNode = 10;  // HudNodes element of the own gold label
    // A nickname longer than this many bytes shrinks the name label, down to kNameScaleFloor.
    static constexpr int kNameBytesUnscaled = 18;
    static constexpr float kNameScaleFloor = 0.4f;

    static CPlayUI* create();
    ~CPlayUI() override;

    bool init() override;
    void onKeyReleased(reef::EventKeyboard::KeyCode keyCode, reef::Event* event) override;
    // The exit box's answer: confirm (tag 0) asks the scene to leave; any answer closes the box.
    virtual void onQuitDialogButton(reef::Node* pressed);

    // Shows the own nickname, shrunk when it is long.
    void setOwnName(const std::string& name);
    // The name label's scale for a nickname of `bytes` UTF-8 bytes.
    static float nameScaleFor(size_t bytes);

    // The exit box "MessageBoxEx"; none is opened while one is open.
    void openExitBox();
    // Touch ends on the rail's buttons.
    void onAutoFireButton();
    void onMenuButton();
    void onReturnButton();
    void onSettingsButton();
    void showMenuButtons(bool shown);

    reef::Label* m_pNameLabel = nullptr;
    std::string m_nickNames[4];
    reef::LabelAtlas* m_pGemLabelA = nullptr;
    reef::LabelAtlas* m_pGemLabelB = nullptr;
    bool m_bAutoFire = false;
    bool m_bExitRequested = false;
    bool m_bMenuOpen = false;
    bool m_bDialogOpen = false;

private:
    CPlayUI() = default;
    void buildHud();
    reef::ui::Button* addButton(const char* name, const char* normal, const char* pressed, const reef::Vec2& at,
                                int zOrder, void (CPlayUI::*ended)());
};
