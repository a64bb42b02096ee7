// What the table chooser implements to follow the room's tables and seats.
#pragma once

#include <cstdint>

class CChoseTableInterface {
public:
    virtual ~CChoseTableInterface() = default;
    // The room's number of tables.
    virtual void SetTableCount(int count) = 0;
    // A seat changed: occupied or free, with the NUL-terminated UTF-16 nickname of its user.
    virtual void UpdateChairUser(uint32_t table, uint32_t chair, bool occupied, const char16_t* nickname) = 0;
};
