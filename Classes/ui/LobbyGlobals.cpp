/*
 * Storage and start values for the lobby's shared globals.
 */
#include "ui/LobbyGlobals.h"

std::string SelfNickName;
uint8_t BankPasswordCheckPending = 1;
uint8_t BankPasswordReady = 0;
uint8_t BankQueryPending = 0;
int16_t CreatedTableCount = 0;
