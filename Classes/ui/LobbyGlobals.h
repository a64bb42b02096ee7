// Process-wide state of the lobby side (main thread only): the own nickname of the top bar, the
// bank-password probe's pending flag, the bank flags the lobby writes for the bank dialogs, and the
// table chooser's running table number.
#pragma once

#include <cstdint>
#include <string>

// The last non-empty own nickname, UTF-8.
extern std::string SelfNickName;
// 1 from the app's start until the first answer to the bank-password probe.
extern uint8_t BankPasswordCheckPending;
// 1 once the probe found the bank password still the default one: the bank button then asks for a
// new password first.
extern uint8_t BankPasswordReady;
// 1 when the bank button opens the deposit dialog, which then asks for the bank's figures.
extern uint8_t BankQueryPending;
// Table widgets made since the table chooser last started; each new table takes the count as its
// 1-based number.
extern int16_t CreatedTableCount;
