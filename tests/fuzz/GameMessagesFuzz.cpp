// Feeds arbitrary game messages of main 200 to the dispatcher, with the scene's state picked by the
// input too, and reads everything the dispatcher hands on so that an overread shows up under the
// address sanitizer.
//
// Input layout: bytes 0-1 the sub command (little-endian), byte 2 the scene state (bit 0 pending,
// bit 1 switching, bits 2-5 the occupied seats, bits 6-7 the kernel's own chair), the rest the
// message.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/FishGameGlobals.h"
#include "game/GameMessageDispatcher.h"

namespace {

class ReadingSink : public GameMessageSink {
public:
    bool isSceneSwitching() const override { return switching; }
    bool isSeatOccupied(int chair) const override { return (seats >> chair) & 1; }
    uint32_t kernelSelfChair() const override { return ownChair; }
    void endSceneSwitching() override { switching = false; }
    void onFishTraces(const CMD_S_FishTrace* records, int count) override
    {
        for (int i = 0; i < count; ++i) {
            add(records[i].nFishID);
        }
    }
    void onFormationStart(const SceneStart& start) override { read(start); }
    void onGroupStart(const SceneStart& start) override { read(start); }
    void onCatchSweep(const CMD_S_CatchSweepFishResult& r) override
    {
        for (int i = 0; i < r.nCount; ++i) {
            add(r.nFishIDs[i]);
        }
    }
    void onFishSchool(const CMD_S_FishSchool& r) override
    {
        for (int i = 0; i < r.nCount; ++i) {
            add(r.nFishIDs[i]);
            add(static_cast<int32_t>(r.nKinds[i]));
        }
    }
    void onSmallGameStart(const CMD_S_SmallGameStart& r) override
    {
        for (int i = 0; i < r.nCount; ++i) {
            add(r.nFishIDs[i]);
            add(r.nMultiples[i]);
        }
    }
    void onFishSplit(const CMD_S_FishSplit& r) override
    {
        for (int i = 0; i < r.nCount; ++i) {
            add(r.nFishIDs[i]);
            add(r.nKinds[i]);
        }
    }
    // Wrapping sums: the values are the fuzzer's.
    void add(int32_t value) { sum += static_cast<uint32_t>(value); }
    void read(const SceneStart& start)
    {
        for (int i = 0; i < start.arrayCount; ++i) {
            add(start.kinds[i]);
            add(start.ids[i]);
        }
    }

    bool switching = false;
    unsigned seats = 0;
    uint32_t ownChair = 0;
    uint64_t sum = 0;
};

}  // namespace

// Outside the unit, so that the reads that feed it stay.
uint64_t gameMessagesSum = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) {
        return 0;
    }
    const uint16_t sub = static_cast<uint16_t>(data[0] | data[1] << 8);
    const uint8_t state = data[2];
    ReadingSink sink;
    sink.switching = state & 2;
    sink.seats = (state >> 2) & 15;
    sink.ownChair = state >> 6;
    SeatInfoPending = state & 1;
    SelfChairID = 2;
    // An exact-size copy, so that reading past the message is caught.
    std::vector<uint8_t> message(data + 3, data + size);
    GameMessageDispatcher dispatcher(sink);
    dispatcher.dispatch(kGameMainCommand, sub, message.data(), static_cast<int>(message.size()));
    gameMessagesSum = sink.sum;  // keeps the reads
    return 0;
}
