// Every reader of JSON from outside the program, given a body nested far past the parser's depth
// cap: each must take its own "not the expected JSON" path, and none may crash (a recursive parse
// of a megabyte of "[" overflows the stack of a plain optimised build).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armature/DataInfo.h"
#include "armature/JsonArmatureReader.h"
#include "base/JsonReader.h"
#include "extension/Manifest.h"
#include "platform/FileUtils.h"
#include "ui/PayReplyReader.h"
#include "ui/PaySettings.h"
#include "ui/StandInPaySdk.h"
#include "ui/UpdateManager.h"

namespace {

constexpr size_t kBodyBytes = 1 << 20;

// Writes the body to a file of the writable folder (the test environment's temporary one).
std::string writeBody(const std::string& name, const std::string& body)
{
    const std::string path = reef::FileUtils::getInstance()->getWritablePath() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        std::fwrite(body.data(), 1, body.size(), file);
        std::fclose(file);
    }
    return path;
}

TEST(OutsideJsonTest, EveryReaderRefusesABodyNestedPastTheCap)
{
    struct Reader {
        const char* name;
        // True when the reader took its failure path for the body.
        std::function<bool(const std::string& body)> refuses;
    };
    const Reader readers[] = {
        {"server list", [](const std::string& body) { return !UpdateManager::readServerList(body); }},
        {"pay configuration",
         [](const std::string& body) {
             std::vector<tagPayChannel> channels;
             return !PayReplyReader::readPayConfig(body, &channels, PaySettings::kDefaultMaxChannels) && channels.empty();
         }},
        {"order list",
         [](const std::string& body) {
             static tagPayOrder orders[kMaxPayOrders];
             int16_t count = -1;
             return !PayReplyReader::readOrderList(body, orders, &count) && count == -1;
         }},
        {"created order",
         [](const std::string& body) {
             PayReplyReader::CreatedOrder order;
             return !PayReplyReader::readCreatedOrder(body, &order);
         }},
        {"pay URL", [](const std::string& body) { return PayReplyReader::readPayUrl(body).empty(); }},
        // A cashier body that is not JSON is read as a bare result word.
        {"cashier reply",
         [](const std::string& body) {
             const PayReplyReader::CashierReply reply = PayReplyReader::readCashierReply(body);
             return reply.result == body && !reply.message && !reply.orderNo;
         }},
        {"stand-in SDK reply",
         [](const std::string& body) {
             StandInPaySdk::Reply reply;
             return !StandInPaySdk::readReply(body, &reply) && reply.code.empty();
         }},
        {"manifest",
         [](const std::string& body) {
             auto* manifest = new reef::extension::Manifest(writeBody("deep.manifest", body));
             const bool refused = !manifest->isLoaded();
             manifest->release();
             return refused;
         }},
        {"version file",
         [](const std::string& body) {
             auto* manifest = new reef::extension::Manifest();
             manifest->parseVersionFile(writeBody("deep.version", body));
             const bool refused = manifest->getVersion().empty() && !manifest->isLoaded();
             manifest->release();
             return refused;
         }},
        {"armature",
         [](const std::string& body) {
             armature::DataInfo info;
             info.filename = "deep.json";
             armature::JsonArmatureReader::read(body, &info);
             auto* manager = armature::ArmatureDataManager::getInstance();
             const bool refused = manager->getArmatureDatas().empty() && manager->getAnimationDatas().empty() &&
                                  manager->getTextureDatas().empty();
             armature::ArmatureDataManager::destroyInstance();
             return refused;
         }},
    };
    // A megabyte of "[" alone and inside an object, and well-formed bodies of the expected
    // outermost type nested one level past the cap.
    const int cap = reef::JsonReader::kDefaultMaxDepth;
    const std::string pastCap = std::string(cap, '[') + std::string(cap, ']');
    const std::string bodies[] = {std::string(kBodyBytes, '['), "{\"a\":" + std::string(kBodyBytes, '['),
                                  "[" + pastCap + "]",
                                  "{\"resultStatus\":\"9000\",\"orders\":[],\"spurl\":\"x\",\"a\":" + pastCap + "}"};
    for (const Reader& reader : readers) {
        for (const std::string& body : bodies) {
            SCOPED_TRACE(std::string(reader.name) + ": " + body.substr(0, 12));
            EXPECT_TRUE(reader.refuses(body));
        }
    }
}

}  // namespace
