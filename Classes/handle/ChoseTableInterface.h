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
    // The room answered a request of the chooser's with a request failure: its NUL-terminated
    // UTF-16 text, empty when the room gave none.
    virtual void RequestFailure(const char16_t* text) = 0;
};
