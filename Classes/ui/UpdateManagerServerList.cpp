// The update manager's reader of the server-list file: the download host's JSON object with the
// package addresses and versions. Apart from the scene, so that a fuzz target can take it alone.
#include <rapidjson/document.h>

#include "base/JsonReader.h"
#include "ui/UpdateManager.h"

std::string ApkPackageUrl;
std::string IpaPackageUrl;
int32_t ApkPackageVersion = 0;
int32_t IpaPackageVersion = 0;

namespace {

void readText(const rapidjson::Value& root, const char* name, std::string& out)
{
    const auto member = root.FindMember(name);
    if (member != root.MemberEnd() && member->value.IsString()) {
        out.assign(member->value.GetString(), member->value.GetStringLength());
    }
}

void readInt(const rapidjson::Value& root, const char* name, int32_t& out)
{
    const auto member = root.FindMember(name);
    if (member != root.MemberEnd() && member->value.IsInt()) {
        out = member->value.GetInt();
    }
}

}  // namespace

bool UpdateManager::readServerList(const std::string& body)
{
    rapidjson::Document document;
    if (!reef::JsonReader::parse(body, &document) || !document.IsObject()) {
        return false;
    }
    readText(document, "APK_2015", ApkPackageUrl);
    readText(document, "IPA_2015", IpaPackageUrl);
    readInt(document, "APK_VERSION_2015", ApkPackageVersion);
    readInt(document, "IPA_VERSION_2015", IpaPackageVersion);
    return true;
}
