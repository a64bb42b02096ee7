// The ten remembered accounts: names and the count in the user defaults, passwords only in the
// owner-only secure store, legacy passwords moved out of the user defaults, and new accounts that
// never overwrite another one after deletes (the list's own example, through the screen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "platform/linux/LinuxPaths.h"
#include "ui/LoginLayer.h"
#include "ui/RememberedAccounts.h"

namespace {

using login_test::LoginScreenTest;
using login_test::readFile;

// Names of the ten slots, "" for a free one.
std::vector<std::string> slotNames()
{
    RememberedAccounts accounts;
    std::vector<std::string> names;
    for (int slot = 0; slot < RememberedAccounts::kSlotCount; ++slot) {
        names.push_back(accounts.nameAt(slot));
    }
    return names;
}

int storedCount() { return reef::UserDefault::getInstance()->getIntegerForKey(RememberedAccounts::kCountKey, -1); }

std::string passwordOf(int slot)
{
    std::string password;
    RememberedAccounts().passwordAt(slot, &password);
    return password;
}

class RememberedAccountsTest : public LoginScreenTest {};

TEST_F(RememberedAccountsTest, NewAccountsTakeTheFirstFreeSlotAndTheCountFollowsTheSlots)
{
    struct Step {
        const char* what;
        std::vector<std::string> before;  // slot names before the step
        const char* remember;             // account remembered ("" for none)
        const char* forget;               // account forgotten ("" for none)
        std::vector<std::string> after;
        int count;
    };
    const std::vector<std::string> ten = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    std::vector<std::string> tenWithNew = ten;
    tenWithNew[9] = "new";
    const std::vector<Step> steps = {
        {"an account kept in slot 3 only changes its password", {"a", "b", "c", "d"}, "d", "", {"a", "b", "c", "d"}, 4},
        {"ten kept: a new account goes to slot 9", ten, "new", "", tenWithNew, 10},
        {"slot 0 deleted: the next new account fills it, slot 2 stays", {"a", "b", "c"}, "", "a", {"", "b", "c"}, 2},
        {"after the delete a new account goes to slot 0", {"", "b", "c"}, "d", "", {"d", "b", "c"}, 3},
        {"slot 5 with 2 to 4 free: only slot 5 is cleared", {"a", "b", "", "", "", "f"}, "", "f", {"a", "b"}, 2},
        {"gaps: a new account fills the first gap", {"a", "", "c", "", "e"}, "x", "", {"a", "x", "c", "", "e"}, 4},
        {"deleting a name kept nowhere leaves the count", {"a", "b"}, "", "zz", {"a", "b"}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        reef::UserDefault* defaults = reef::UserDefault::getInstance();
        for (int slot = 0; slot < RememberedAccounts::kSlotCount; ++slot) {
            const std::string name = slot < static_cast<int>(step.before.size()) ? step.before[slot] : "";
            defaults->setStringForKey(RememberedAccounts::nameKey(slot).c_str(), name);
            reef::SecureStore::getInstance()->setString(RememberedAccounts::passwordKey(slot), "pw-" + name);
        }
        RememberedAccounts accounts;
        if (*step.remember) {
            accounts.remember(step.remember, "fresh1");
        }
        if (*step.forget) {
            accounts.forget(step.forget);
        }
        std::vector<std::string> expected = step.after;
        expected.resize(RememberedAccounts::kSlotCount);
        EXPECT_EQ(slotNames(), expected);
        EXPECT_EQ(storedCount(), step.count);
        // Every other account keeps its own password.
        for (int slot = 0; slot < RememberedAccounts::kSlotCount; ++slot) {
            if (!expected[slot].empty() && expected[slot] != step.remember) {
                EXPECT_EQ(passwordOf(slot), "pw-" + expected[slot]) << "slot " << slot;
            }
        }
        if (*step.remember) {
            EXPECT_EQ(passwordOf(RememberedAccounts().findSlot(step.remember)), "fresh1");
        }
    }
}

TEST_F(RememberedAccountsTest, PasswordsLiveOnlyInTheOwnerOnlyStoreAndLegacyEntriesAreMovedOut)
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    // An earlier version kept slot 1's password in the user defaults.
    defaults->setStringForKey("List_name_1", "old");
    defaults->setStringForKey("List_pwd_1", "legacy77");
    defaults->setStringForKey("List_pwd_4", "");
    // The next run's login screen moves it.
    login_test::TemporaryHome::newRun();
    ASSERT_NE(show<LoginLayer>(LoginLayer::scene()), nullptr);
    RememberedAccounts accounts;
    accounts.remember("tester", "secret123");

    EXPECT_EQ(passwordOf(1), "legacy77");
    EXPECT_EQ(RememberedAccounts().nameAt(0), "tester");
    EXPECT_EQ(passwordOf(0), "secret123");
    EXPECT_EQ(storedCount(), 2);
    const std::string storePath = reef::SecureStore::getInstance()->getPath();
    EXPECT_EQ(login_test::fileMode(storePath), 0600u);
    const std::string store = readFile(storePath);
    EXPECT_NE(store.find("legacy77"), std::string::npos);
    EXPECT_NE(store.find("secret123"), std::string::npos);
    // The user defaults keep names and the count only: the legacy keys are gone.
    const std::string defaultsFile = readFile(reef::LinuxPaths::configDirectory() + reef::UserDefault::kStoreFileName);
    EXPECT_NE(defaultsFile.find("tester"), std::string::npos);
    EXPECT_EQ(defaultsFile.find("legacy77"), std::string::npos);
    EXPECT_EQ(defaultsFile.find("secret123"), std::string::npos);
    EXPECT_EQ(defaultsFile.find("List_pwd_"), std::string::npos);
}

// The list's example through the screen: accounts in slots 0, 1 and 2; deleting the first item
// clears slot 0 and leaves two items; the next new account does not replace slot 2's.
TEST_F(RememberedAccountsTest, DeletingTheFirstItemThenRememberingANewAccountOverwritesNoOther)
{
    RememberedAccounts accounts;
    for (const char* name : {"alpha", "bravo", "charlie"}) {
        accounts.remember(name, std::string("pw-") + name);
    }
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    tapNode(layer->getChildByName(LoginLayer::kArrowName));
    reef::test::drawFrame();  // the list lays its items out
    auto* list = dynamic_cast<reef::ui::ListView*>(layer->getChildByName(LoginLayer::kListName));
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->getItems().size(), 3);
    tapNode(list->getItem(0)->getChildByTag(LoginLayer::kDeleteButtonTag));
    EXPECT_EQ(layer->getSelectedAccountIndex(), 0);
    // The item goes 0.3 s later (the first step of an action only starts it).
    screens_test::stepActions(0.0f);
    screens_test::stepActions(LoginLayer::kDeleteItemDelaySeconds - 0.05f);
    EXPECT_EQ(list->getItems().size(), 3);
    screens_test::stepActions(0.1f);
    ASSERT_EQ(list->getItems().size(), 2);
    EXPECT_TRUE(list->isVisible()) << "the list stays open";
    EXPECT_EQ(slotNames()[0], "");
    EXPECT_EQ(storedCount(), 2);

    layer->rememberAccount("delta", "pw-delta");
    std::vector<std::string> expected = {"delta", "bravo", "charlie"};
    expected.resize(RememberedAccounts::kSlotCount);
    EXPECT_EQ(slotNames(), expected);
    EXPECT_EQ(storedCount(), 3);
    EXPECT_EQ(passwordOf(2), "pw-charlie");
}

TEST_F(RememberedAccountsTest, ChoosingANameFillsItsOwnPasswordOrNoneAndClosesTheList)
{
    RememberedAccounts accounts;
    accounts.remember("first", "pw-first");
    accounts.remember("second", "pw-second");
    auto* layer = show<LoginLayer>(LoginLayer::scene());
    ASSERT_NE(layer, nullptr);
    auto* list = dynamic_cast<reef::ui::ListView*>(layer->getChildByName(LoginLayer::kListName));
    reef::Node* arrow = layer->getChildByName(LoginLayer::kArrowName);
    tapNode(arrow);
    reef::test::drawFrame();  // the list lays its items out
    ASSERT_EQ(list->getItems().size(), 2);
    tapNode(list->getItem(1)->getChildByTag(LoginLayer::kNameTextTag));
    EXPECT_EQ(field(layer, LoginLayer::kAccountFieldName)->getString(), "second");
    EXPECT_EQ(field(layer, LoginLayer::kPasswordFieldName)->getString(), "pw-second");
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(layer->isAccountListHidden());

    // A name forgotten meanwhile (another screen of the same run) fills no password, not slot 0's.
    tapNode(arrow);
    reef::test::drawFrame();
    RememberedAccounts().forget("second");
    tapNode(list->getItem(1)->getChildByTag(LoginLayer::kNameTextTag));
    EXPECT_EQ(field(layer, LoginLayer::kAccountFieldName)->getString(), "second");
    EXPECT_EQ(field(layer, LoginLayer::kPasswordFieldName)->getString(), "");

    // The arrow opens and closes the list; a touch beside it does nothing.
    tapNode(arrow);
    EXPECT_FALSE(layer->isAccountListHidden());
    tap(arrow->getPosition().x + 60.0f, arrow->getPosition().y + 60.0f);
    EXPECT_FALSE(layer->isAccountListHidden());
    tapNode(arrow);
    EXPECT_TRUE(layer->isAccountListHidden());
    EXPECT_FALSE(list->isVisible());
}

}  // namespace
