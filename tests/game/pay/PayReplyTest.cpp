// Reply bodies of the payment service handed straight to the client's handlers: the caps on what a
// reply may fill, and members that are missing or of another type.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "ui/CTelHttpClient.h"
#include "ui/PayReplyReader.h"

namespace {

using reef::network::HttpRequest;
using reef::network::HttpResponse;

// Hands the body to a handler as a finished 200 reply.
void deliver(void (CTelHttpClient::*handler)(reef::network::HttpClient*, HttpResponse*), const std::string& body)
{
    auto* request = new HttpRequest();
    auto* response = new HttpResponse(request);
    response->setSucceed(true);
    response->setResponseCode(200);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    (CTelHttpClient::getInstance()->*handler)(nullptr, response);
    response->release();
}

std::string repeated(const std::string& item, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += (i ? "," : "") + item;
    }
    return text;
}

class PayReplyTest : public ::testing::Test {
protected:
    void TearDown() override { CTelHttpClient::destroyInstance(); }
};

TEST_F(PayReplyTest, PayConfigurationKeepsWithinTheCapsAndSkipsWrongTypes)
{
    const std::string options = "[" + repeated("7", 30) + ",\"8\"]";
    const std::string fee = "{\"id\":1,\"name\":\"f\",\"options\":" + options + "}";
    const std::string input = "{\"name\":\"n\",\"display\":\"d\",\"type\":\"text\",\"required\":true}";
    const std::string body = "[{\"id\":1,\"provider\":\"A\",\"exchangeRatio\":1,\"customFeeEnable\":true,"
                             "\"customFee\":[" + repeated(fee, 20) + "],\"customInputEnable\":true,"
                             "\"customInput\":[" + repeated(input, 7) + "]},"
                             "5,"
                             "{\"id\":\"2\",\"name\":3,\"provider\":\"C\",\"exchangeRatio\":\"x\",\"needTotalFee\":1,"
                             "\"customFeeEnable\":false,\"customFee\":[" + fee + "],\"customInputEnable\":true,"
                             "\"customInput\":[7,{\"name\":5}]},"
                             "{\"id\":1,\"provider\":\"B\"}]";
    deliver(&CTelHttpClient::onPayConfigResponse, body);
    CTelHttpClient* client = CTelHttpClient::getInstance();
    const std::vector<tagPayChannel>& channels = client->GetPayChannels();
    ASSERT_EQ(channels.size(), 4u);

    const tagPayChannel& first = channels[0];
    EXPECT_FLOAT_EQ(first.exchangeRatio, 1.0f);  // an integer is a number too
    EXPECT_EQ(first.customFeeCount, 16);
    EXPECT_EQ(first.customFee[15].optionCount, 25);
    EXPECT_EQ(first.customFee[15].options[24], 7);
    EXPECT_EQ(first.customInputCount, 5);
    EXPECT_TRUE(first.customInput[4].required);

    EXPECT_EQ(channels[1].id, 0);  // not an object: the default record
    EXPECT_TRUE(channels[1].provider.empty());

    const tagPayChannel& odd = channels[2];
    EXPECT_EQ(odd.id, 0);
    EXPECT_TRUE(odd.name.empty());
    EXPECT_EQ(odd.provider, "C");
    EXPECT_FLOAT_EQ(odd.exchangeRatio, 0.0f);
    EXPECT_FALSE(odd.needTotalFee);
    EXPECT_EQ(odd.customFeeCount, 0);  // fees listed but not enabled
    EXPECT_EQ(odd.customInputCount, 2);
    EXPECT_TRUE(odd.customInput[0].name.empty());
    EXPECT_TRUE(odd.customInput[1].name.empty());

    // The first channel of an id stays in force.
    EXPECT_EQ(client->GetPayChannel(1).provider, "A");
    EXPECT_EQ(client->GetPayChannelId("B"), 1);
}

TEST_F(PayReplyTest, ReplyShapesThatAreIgnored)
{
    for (const char* body : {"", "{}", "null", "[", "{\"orders\":5}", "\"text\""}) {
        deliver(&CTelHttpClient::onPayConfigResponse, body);
    }
    EXPECT_TRUE(CTelHttpClient::getInstance()->GetPayChannels().empty());

    deliver(&CTelHttpClient::onOrderListResponse, "{\"orders\":[{\"order_no\":\"O1\",\"status\":39,"
                                                  "\"rch_method_provider\":4},7]}");
    EXPECT_EQ(CTelHttpClient::getInstance()->GetOrderCount(), 2);
    EXPECT_EQ(CTelHttpClient::getInstance()->GetOrder(0).rch_method_provider, 4);
    EXPECT_TRUE(CTelHttpClient::getInstance()->GetOrder(0).rch_method_provider_text.empty());
    EXPECT_TRUE(CTelHttpClient::getInstance()->GetOrder(1).order_no.empty());
    for (const char* body : {"[]", "{\"orders\":{}}", "{}", "not json"}) {
        deliver(&CTelHttpClient::onOrderListResponse, body);
        EXPECT_EQ(CTelHttpClient::getInstance()->GetOrderCount(), 2) << body;
    }
}

}  // namespace

namespace {

// CPU time of this thread, in seconds: what the reader's work costs, whatever else the machine runs.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The least CPU time of a few reads of a return URL of n empty members before its status.
double readCost(int members)
{
    const std::string url = "reedPay://pay-result?" + std::string(static_cast<size_t>(members), '&') +
                            "resultStatus=9000";
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        std::string status;
        const double start = threadSeconds();
        EXPECT_TRUE(PayReplyReader::readReturnUrl(url, "reedPay", &status));
        best = std::min(best, threadSeconds() - start);
        EXPECT_EQ(status, "9000");
    }
    return best;
}

}  // namespace

TEST(PayReturnUrlTest, ReaderWorkGrowsLinearlyWithTheUrl)
{
    // Sixteen times the members cost about sixteen times the work; a reader that looks past each
    // member's end for its "=" costs about 256 times. No wall-clock bound: only the ratio counts.
    constexpr int kMembers = 8000;
    const double small = readCost(kMembers);
    const double large = readCost(16 * kMembers);
    EXPECT_LT(large, 48 * std::max(small, 1e-6)) << "n: " << small << " s, 16n: " << large << " s";
}
