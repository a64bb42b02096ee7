// Formations and groups started by the scene-status records the world's fish table packs (its own
// code, run at test time by world_scene_status.py), through the message dispatcher and on to the
// fish manager the way the game scene hands them on: every formation lays out both full sides with
// the record's kinds and ids, every group takes all its fish and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../game/FishTestSupport.h"
#include "game/FishManager.h"
#include "game/FormationLayouts.h"
#include "game/GameClock.h"
#include "game/GameMessageDispatcher.h"

namespace {

// One frame at 30 frames per second; each manager update is given this step, while the test moves
// the injected clock on its own through `now`.
constexpr float kFrameDt = 1.0f / 30.0f;

// One line of the script's output: status 0 marks a formation and any other value a group, type
// picks the layout or the entry of fishInAll, and bytes must hold exactly one CMD_S_SceneStatus.
struct WorldRecord {
    int status = 0;
    int type = 0;
    std::vector<uint8_t> bytes;
};

// Runs the script through popen, reads all of its standard output, then parses it as
// whitespace-separated triples of status, type and hex text. If the pipe cannot be opened the list
// comes back empty, and the test's count assertion reports that.
std::vector<WorldRecord> worldRecords()
{
    std::vector<WorldRecord> records;
    const std::string command =
        "/usr/bin/python3 " + std::string(REEF_SOURCE_DIR) + "/tests/game/formation/world_scene_status.py";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return records;
    }
    std::string text;
    char buffer[4096];
    // fread returns 0 at end of output or on a read error, which ends the loop; partial reads are
    // appended as they come.
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) {
        text.append(buffer, n);
    }
    ::pclose(pipe);
    std::istringstream lines(text);
    WorldRecord record;
    std::string hex;
    // Parsing stops at the first triple that does not read cleanly. The record is reused across
    // lines, so its bytes are cleared before each decode.
    while (lines >> record.status >> record.type >> hex) {
        record.bytes.clear();
        // Takes the hex two digits at a time, so "0aff" gives bytes 0x0a and 0xff; an odd trailing
        // digit is dropped by the i + 1 bound.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            record.bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        records.push_back(record);
    }
    return records;
}

// The scene's part: formation and group starts go to the manager, a formation only while no
// background change runs.
class SceneSink : public GameMessageSink {
public:
    // Holds the manager without owning it; the test keeps the manager retained for as long as the
    // sink is in use.
    explicit SceneSink(FishManager* manager) : _manager(manager) {}
    // The sink reports that no scene switch runs, that every seat is taken and that its own chair
    // is 2.
    bool isSceneSwitching() const override { return false; }
    bool isSeatOccupied(int) const override { return true; }
    uint32_t kernelSelfChair() const override { return 2; }
    void onFormationStart(const SceneStart& start) override
    {
        // A formation start is dropped while a background change runs (any value other than -1);
        // group starts below always reach the manager.
        if (BackgroundSwitchState == -1) {
            _manager->startFormation(start.type, start.kinds, start.ids, start.fishCount);
        }
    }
    void onGroupStart(const SceneStart& start) override
    {
        _manager->startGroup(start.type, start.kinds, start.ids, start.fishCount);
    }

private:
    FishManager* _manager;
};

class WorldShows : public fish_test::FishFixture {
protected:
    // If the base fixture skipped the test, no clock source is installed. Otherwise GameClock
    // reads `now`, so the test sets time by plain assignment.
    void SetUp() override
    {
        FishFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        GameClock::setSource([this] { return now; });
        BackgroundSwitchState = -1;
        SeatInfoPending = false;
    }
    // Removes the clock source and puts the shared globals back before the base fixture tears
    // down.
    void TearDown() override
    {
        GameClock::setSource(nullptr);
        BackgroundSwitchState = -1;
        SeatInfoPending = true;
        FishFixture::TearDown();
    }
    int64_t now = 1000;
};

TEST_F(WorldShows, EveryFormationAndGroupFromTheWorldsRecords)
{
    const std::vector<WorldRecord> records = worldRecords();
    // 19 records are expected; any failure of the script also shows up here as an empty list.
    ASSERT_EQ(records.size(), 19u) << "the world's records could not be made";
    for (const WorldRecord& record : records) {
        SCOPED_TRACE(testing::Message() << (record.status == 0 ? "formation " : "group ") << record.type);
        // The size must equal the struct exactly so the memcpy below fills it completely and reads
        // no further.
        ASSERT_EQ(record.bytes.size(), sizeof(CMD_S_SceneStatus));
        CMD_S_SceneStatus status;
        std::memcpy(&status, record.bytes.data(), sizeof(status));
        // Each record gets a new manager, so no formation or group state carries from one record
        // to the next.
        FishManager* manager = FishManager::create();
        ASSERT_NE(manager, nullptr);
        manager->retain();
        manager->onEnter();
        SceneSink sink(manager);
        GameMessageDispatcher dispatcher(sink);
        now = 1000;
        // The raw record bytes go through the dispatcher, which decodes them and calls the sink's
        // formation or group start.
        dispatcher.dispatch(200, SUB_S_SCENE_STATUS, record.bytes.data(), static_cast<int>(record.bytes.size()));
        // Formation path: the state is 0 right after the start. The first update scatters the fish
        // and requests the background change; the test then marks that change as over and moves
        // the clock from 1000 to 31001 before the update that lays the formation out.
        if (record.status == 0) {
            ASSERT_EQ(manager->m_formationState, 0);
            manager->update(kFrameDt);
            BackgroundSwitchState = -1;  // the background change is over
            now = 31001;
            manager->update(kFrameDt);
            const int perSide = FormationLayouts::fishPerSide(record.type);
            // Both sides are laid out in full, so the list holds twice the layout's fish per side.
            ASSERT_EQ(manager->m_formationFish.size(), 2 * perSide);
            const FormationPlace& place = FormationLayouts::places(record.type)[0];
            BaseFish* first = manager->m_formationFish.at(0);
            // The first placed fish takes its id and kind from the record slot named by the first
            // layout place.
            EXPECT_EQ(first->fishId, status.nFishIDs[place.slot]);
            EXPECT_EQ(first->kind, status.nFishKinds[place.slot]);
            const int half = status.nFishCount / 2;
            // The second side's ids continue after the first half: with nFishCount 48, half is 24,
            // and if nFishIDs[23] is 1023 a place at slot 0 gets id 1024.
            EXPECT_EQ(manager->m_formationFish.at(perSide)->fishId, status.nFishIDs[half - 1] + 1 + place.slot);
        } else {
            // Group path: the state is 1 as soon as the start arrives.
            ASSERT_EQ(manager->m_formationState, 1);
            int taken = 0;
            // Up to 700 frames, each 100 ms of clock. taken adds how far m_spawnIndex moved in the
            // frame, and a drop is counted as 0. Every fish is then marked dead, so the group can
            // reach its end.
            for (int frame = 0; frame < 700 && manager->m_formationState == 1; ++frame) {
                now += 100;
                const int before = manager->m_spawnIndex;
                manager->update(kFrameDt);
                taken += std::max(0, manager->m_spawnIndex - before);
                for (const reef::Vector<BaseFish*>* list : {&manager->m_formationFish, &manager->m_liveFish}) {
                    for (BaseFish* fish : *list) {
                        fish->lifeState = BaseFish::kDead;
                    }
                }
            }
            EXPECT_EQ(manager->m_formationState, -1);
            // Indexed by record.type, so this table covers group types 0 to 6.
            const int fishInAll[] = {28, 14, 174, 84, 228, 50, 374};
            EXPECT_EQ(taken, fishInAll[record.type]);
        }
        manager->onExit();
        manager->release();
    }
}

}  // namespace
