// Throughput of the packet scrambler at three packet sizes (64 B, 1 KiB, 16 KiB): scrambling and
// unscrambling in place, one running state per direction as on a link. The bytes' values do not
// change the work, so each pass works on the result of the one before.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "handle/PacketCipher.h"

namespace {

// The first packet after a reset also carries the key; the steady state is what a link spends its
// time on, so one packet goes before the measured ones.
void warmUp(PacketCipher& cipher, std::vector<uint8_t>& packet, size_t length)
{
    cipher.encryptPacket(packet.data(), length);
}

std::vector<uint8_t> makePacket(size_t length)
{
    std::vector<uint8_t> packet(length + PacketCipher::kEncryptSlack);
    for (size_t i = 0; i < packet.size(); ++i) {
        packet[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return packet;
}

void BM_Scramble(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> packet = makePacket(length);
    PacketCipher cipher;
    warmUp(cipher, packet, length);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.encryptPacket(packet.data(), length));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void BM_Unscramble(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> packet = makePacket(length);
    PacketCipher cipher;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.decryptPacket(packet.data(), length));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

constexpr int64_t kSmall = 64;
constexpr int64_t kMedium = 1024;
constexpr int64_t kLarge = 16 * 1024;

}  // namespace

BENCHMARK(BM_Scramble)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);
BENCHMARK(BM_Unscramble)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);

BENCHMARK_MAIN();
