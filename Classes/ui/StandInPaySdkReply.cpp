// The stand-in payment SDK's reader of its pay endpoint's reply. Apart from the SDK's requests, so
// that a fuzz target can take it alone.
#include <rapidjson/document.h>

#include <utility>

#include "base/JsonReader.h"
#include "ui/StandInPaySdk.h"

bool StandInPaySdk::readReply(const std::string& body, Reply* reply)
{
    rapidjson::Document document;
    if (!reef::JsonReader::parse(body, &document) || !document.IsObject()) {
        return false;
    }
    auto text = [&document](const char* name, std::string* out) {
        auto member = document.FindMember(name);
        if (member == document.MemberEnd() || !member->value.IsString()) {
            return false;
        }
        *out = member->value.GetString();
        return true;
    };
    Reply read;
    if (!text("resultStatus", &read.code)) {
        return false;
    }
    text("memo", &read.memo);
    text("result", &read.result);
    *reply = std::move(read);
    return true;
}
