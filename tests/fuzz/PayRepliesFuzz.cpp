// Feeds arbitrary bytes to every reader of what the payment service and the payment SDK send back,
// and to the download host's server list. Byte 0 picks the reader; the rest is the reply body, the
// return URL, the encoded signature or the server-list file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/PayReplyReader.h"
#include "ui/PaySettings.h"
#include "ui/PercentEncoding.h"
#include "ui/RsaSha1.h"
#include "ui/StandInPaySdk.h"
#include "ui/UpdateManager.h"

namespace {

// Touches every byte of a text so that a wrong length shows up under the address sanitizer.
size_t touch(const std::string& text)
{
    size_t sum = 0;
    for (char c : text) {
        sum += static_cast<unsigned char>(c);
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    volatile size_t sink = 0;
    switch (data[0] % 9) {
    case 0: {
        std::vector<tagPayChannel> channels;
        PayReplyReader::readPayConfig(input, &channels, PaySettings::kDefaultMaxChannels);
        for (const tagPayChannel& channel : channels) {
            if (channel.customFeeCount < 0 || channel.customFeeCount > kMaxPayCustomFees ||
                channel.customInputCount < 0 || channel.customInputCount > kMaxPayCustomInputs) {
                __builtin_trap();
            }
            for (int i = 0; i < channel.customFeeCount; ++i) {
                if (channel.customFee[i].optionCount > kMaxPayFeeOptions) {
                    __builtin_trap();
                }
            }
            sink = sink + touch(channel.provider) + touch(channel.notice);
        }
        break;
    }
    case 1: {
        static tagPayOrder orders[kMaxPayOrders];
        int16_t count = 0;
        if (PayReplyReader::readOrderList(input, orders, &count) && (count < 0 || count > kMaxPayOrders)) {
            __builtin_trap();
        }
        for (int i = 0; i < count; ++i) {
            sink = sink + touch(orders[i].generate_time);
        }
        break;
    }
    case 2: {
        PayReplyReader::CreatedOrder order;
        PayReplyReader::readCreatedOrder(input, &order);
        sink = touch(order.tradeNo) + touch(PayReplyReader::readPayUrl(input));
        break;
    }
    case 3: {
        PayReplyReader::CashierReply reply = PayReplyReader::readCashierReply(input);
        sink = touch(reply.result) + touch(reply.message.value_or(""));
        break;
    }
    case 4: {
        std::string code;
        PayReplyReader::readReturnUrl(input, "reedPay", &code);
        sink = touch(code);
        break;
    }
    case 5: {
        std::string bytes;
        RsaSha1::base64Decode(percentDecode(input), &bytes);
        sink = touch(bytes) + touch(percentEncode(input));
        break;
    }
    case 7:
        if (UpdateManager::readServerList(input)) {
            sink = touch(ApkPackageUrl) + touch(IpaPackageUrl);
        }
        break;
    case 8: {
        StandInPaySdk::Reply reply;
        if (StandInPaySdk::readReply(input, &reply)) {
            sink = touch(reply.code) + touch(reply.memo) + touch(reply.result);
        }
        break;
    }
    default: {
        // A signature of anything against a key of anything: neither may be trusted for a size.
        size_t half = input.size() / 2;
        sink = RsaSha1::verify(input.substr(0, half), "order", input.substr(half)) ? 1 : 0;
        break;
    }
    }
    (void)sink;
    return 0;
}
