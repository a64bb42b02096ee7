// Starts (and ends) a test with no money in flight: every player's record the client keeps in the
// user defaults is dropped, from the store and from memory. And a player logged in as far as the
// money records see it: the kernel's own user.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>

#include "handle/ClientKernel.h"
#include "handle/MoneyInFlight.h"
#include "handle/UserInfo.h"
#include "platform/UserDefault.h"

namespace reef::test {

inline void forgetMoneyInFlight()
{
    if (reef::UserDefault* defaults = reef::UserDefault::getInstance()) {
        defaults->deleteValueForKey(MoneyInFlight::kDefaultsKey);
    }
    MoneyInFlight::destroyInstance();
}

// Makes this player the kernel's own user (0: nobody logged in).
inline void beOwnUser(uint64_t player)
{
    auto* users = CClientKernel::getInstance()->GetUserManage();
    if (player != 0) {
        UserInfo self;
        self.userId = player;
        users->ActiveUser(&self);
    } else {
        users->ResetUsers(false);
    }
    users->SetSelfUserID(player);
}

// The app ends and starts again after the player's request went out this many seconds earlier than
// it did: the stored record is dated back and read again. False when the player has none.
inline bool ageMoneyRecord(uint64_t player, int64_t seconds)
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    rapidjson::Document records;
    records.Parse(defaults->getStringForKey(MoneyInFlight::kDefaultsKey, "").c_str());
    const std::string name = std::to_string(player);
    if (!records.IsObject() || !records.HasMember(name.c_str()) || !records[name.c_str()].HasMember("sent_at")) {
        return false;
    }
    rapidjson::Value& sentAt = records[name.c_str()]["sent_at"];
    sentAt.SetInt64(sentAt.GetInt64() - seconds);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    records.Accept(writer);
    defaults->setStringForKey(MoneyInFlight::kDefaultsKey, text.GetString());
    MoneyInFlight::destroyInstance();
    return true;
}

}  // namespace reef::test
