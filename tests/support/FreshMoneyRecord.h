// Starts (and ends) a test with no money in flight: the record the client keeps in the user
// defaults is dropped, from the store and from memory.
#pragma once

#include "handle/MoneyInFlight.h"
#include "platform/UserDefault.h"

namespace reef::test {

inline void forgetMoneyInFlight()
{
    if (reef::UserDefault* defaults = reef::UserDefault::getInstance()) {
        defaults->deleteValueForKey(MoneyInFlight::kDefaultsKey);
    }
    MoneyInFlight::destroyInstance();
}

}  // namespace reef::test
