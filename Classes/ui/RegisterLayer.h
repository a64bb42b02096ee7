// The registration screen: account, password, its confirmation and an identity-card number; the
// entries are checked, the register request goes to the login server once the link is up, and a
// successful registration goes on to the lobby as a login does.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Scene.h"
#include "handle/LogonMessages.h"
#include "ui/BaseLoginLayer.h"

class RegisterLayer : public BaseLoginLayer {
public:
    // Names of the children.
    static constexpr const char* kAccountFieldName = "register_gameaccount_field";
    static constexpr const char* kPasswordFieldName = "register_gamepwd_field";
    static constexpr const char* kConfirmFieldName = "register_comformpwd_field";
    static constexpr const char* kIdCardFieldName = "register_IdCard_field";
    static constexpr const char* kReturnButtonName = "switch_btn";
    static constexpr const char* kConfirmButtonName = "star_btn";
    // Characters the identity-card field takes.
    static constexpr int kIdCardCharacters = 18;

    // A scene named "RegisterLayer" holding a new registration layer under "mainLayer".
    static reef::Scene* scene();
    static RegisterLayer* create();

    bool init() override;
    void update(float dt) override;

    void onConfirmTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    // The account-name rule: an ASCII letter first, then letters, digits and at most one underscore,
    // which may not come last.
    static bool checkAccountName(const std::string& account);
    // The password rule: ASCII letters and digits only.
    static bool checkPassword(const std::string& password);

    // The typed-password field the last register request was built from; zeros once it is sent.
    const uint8_t* sentPasswordField() const { return m_passwordText; }

protected:
    RegisterLayer() = default;

    void sendRequest() override { sendRegister(); }
    const char* linkTimeoutText() const override;
    void sendRegister();

    uint8_t m_passwordText[kPasswordBytes] = {};
};
