// The score record of a user as the servers send it (and as the bank conversation builds it).
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct tagUserScore {
    int64_t lScore;          // gold carried
    uint8_t cbUnused1[8];
    int64_t lInsure;         // gold in the bank
    uint32_t dwGameCount[4];
    uint32_t dwUnused2;
    uint32_t dwExtraValue;
};
#pragma pack(pop)
static_assert(sizeof(tagUserScore) == 48, "layout fixed by the servers");
