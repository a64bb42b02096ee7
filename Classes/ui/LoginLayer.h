// The login screen: account and password fields, the remember-password box, the list of remembered
// accounts behind the arrow, and the login, register and shutdown buttons. The login connects to
// the login server and sends the mobile logon once the link is up.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Scene.h"
#include "ui/ListView.h"
#include "ui/BaseLoginLayer.h"
#include "ui/CheckBox.h"

namespace reef {
namespace ui {
class TextField;
}
}  // namespace reef

class LoginLayer : public BaseLoginLayer {
public:
    // Names of the children.
    static constexpr const char* kAccountFieldName = "textField_gameaccount";
    static constexpr const char* kPasswordFieldName = "textField_gamepwd";
    static constexpr const char* kCheckBoxName = "check";
    static constexpr const char* kArrowName = "List_name";
    static constexpr const char* kListName = "listName_listview";
    static constexpr const char* kRegisterButtonName = "switch_btn";
    static constexpr const char* kLoginButtonName = "star_btn";
    static constexpr const char* kShutdownButtonName = "logon_shutdown";
    // Tags of a list item's delete button and name text.
    static constexpr int kDeleteButtonTag = 100;
    static constexpr int kNameTextTag = 200;
    // Bytes an account and a password may have.
    static constexpr size_t kMinAccountBytes = 1;
    static constexpr size_t kMaxAccountBytes = 32;
    static constexpr size_t kMinPasswordBytes = 6;
    static constexpr size_t kMaxPasswordBytes = 32;
    // Characters the account field takes.
    static constexpr int kAccountFieldCharacters = 16;
    // Seconds from a delete to the removal of its list item.
    static constexpr float kDeleteItemDelaySeconds = 0.3f;

    // A scene named "LoginLayer" holding a new login layer under "mainLayer".
    static reef::Scene* scene();
    static LoginLayer* create();

    bool init() override;
    void update(float dt) override;

    void onLoginTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onRegisterTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onShutdownTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onRememberCheckBox(reef::Ref* sender, reef::ui::CheckBox::EventType type);
    bool onArrowTouchBegan(reef::Touch* touch, reef::Event* event);
    void onAccountListEvent(reef::Ref* sender, reef::ui::ListView::EventType type);
    void onAccountNameTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onDeleteAccountTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void removeSelectedAccountItem();

    // Keeps the account and its password among the remembered accounts.
    void rememberAccount(const std::string& account, const std::string& password);
    void fillAccountList();

    bool isRememberPassword() const { return m_rememberPassword; }
    bool isAccountListHidden() const { return m_accountListHidden; }
    int16_t getSelectedAccountIndex() const { return m_selectedAccountIndex; }

protected:
    LoginLayer() = default;

    void sendRequest() override { sendLogin(); }
    const char* linkTimeoutText() const override;
    // Stores the credentials in the plaza object and sends the mobile logon.
    void sendLogin();

    bool m_rememberPassword = false;
    bool m_accountListHidden = true;
    int16_t m_selectedAccountIndex = 0;
};
