// The readers of what the payment service and the payment SDK send back, at sizes a hostile peer
// may send: the return URL (a query of many members without "=", the old reader's worst case) and
// a pay configuration of a great many empty channel records (only the first channels are kept).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/PayReplyReader.h"
#include "ui/PaySettings.h"
#include "ui/PayTypes.h"

namespace {

void BM_ReturnUrl(benchmark::State& state)
{
    const size_t members = static_cast<size_t>(state.range(0));
    std::string url = "reedPay://pay-result?";
    for (size_t i = 0; i < members; ++i) {
        url += "a&";
    }
    url += "resultStatus=9000";
    for (auto _ : state) {
        std::string status;
        benchmark::DoNotOptimize(PayReplyReader::readReturnUrl(url, "reedPay", &status));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(url.size()));
}

void BM_PayConfig(benchmark::State& state)
{
    const size_t elements = static_cast<size_t>(state.range(0));
    std::string body = "[";
    for (size_t i = 0; i < elements; ++i) {
        body += i ? ",{}" : "{}";
    }
    body += "]";
    for (auto _ : state) {
        std::vector<tagPayChannel> channels;
        benchmark::DoNotOptimize(PayReplyReader::readPayConfig(body, &channels, PaySettings::kDefaultMaxChannels));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}

constexpr int64_t kKibi = 1024;

}  // namespace

// Half a MiB of members is a 1 MiB URL.
BENCHMARK(BM_ReturnUrl)->Arg(kKibi)->Arg(64 * kKibi)->Arg(512 * kKibi)->Unit(benchmark::kMillisecond);
// A million empty records is the 3 MB reply.
BENCHMARK(BM_PayConfig)->Arg(1000)->Arg(1000 * 1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
