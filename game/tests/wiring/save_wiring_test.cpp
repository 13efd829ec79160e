// The session's side of saves and recordings: the values a save takes
// without a running world, the recording's preview on the third frame, the
// driver's look read for the new human player, the check of the
// simulation's stream and the quick save that a replay never makes.
#include "game/wiring/save_wiring.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/saves/driver_profile.h"
#include "game/session/game_session.h"
#include "game/session/recording_preview.h"
#include "game/world/event_state.h"
#include "platform/profile.h"
#include "testkit/profile_writer.h"
#include "testkit/sim_run.h"
#include "testkit/temp_dir.h"
#include "game/session/driver_look.h"

namespace {

namespace tp = testkit::profile;

// Each test runs against process-wide state: the options, the session, the driver's name, the
// saved game link and the profile cache. SetUp puts these in a known state, and TearDown clears
// what could reach the next test.
class SaveWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName("warn.log");
        platform::profileFlushCache();
        gameOptions() = GameOptions{};
        resetSession();
        currentDriverName() = "Ann";
        SavedGameLink link;
        // Stands in for the simulation's own writer: a single byte under the simulation's stream
        // name, so a save can succeed with no simulation running. Its result is true only when the
        // storage reports the write as ok.
        link.saveSimulation = [](platform::Storage& s) {
            const uint8_t xai[] = {1};
            return s.writeStream(kSimulationStream, xai) == platform::kStorageOk;
        };
        installSavedGameLink(link);
    }
    void TearDown() override {
        installSavedGameLink({});
        resetWorldEventState();
        currentDriverName().clear();
        platform::profileFlushCache();
    }
    // As a member it is built before SetUp and outlives TearDown, so the relative names used here,
    // such as "warn.log" and "tr.mvp", resolve inside it for the whole test.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(SaveWiringTest, PlayerValuesWithoutATruckCarryTheRaceProgress) {
    resetWorldEventState();
    // The last two values are the last checkpoint and the laps done. After a reset the checkpoint
    // is -1 rather than 0, which keeps "none yet" apart from checkpoint 0.
    EXPECT_EQ(sessionPlayerValues(), (std::array<int, kStatWritten>{0, 0, 0, -1, 0}));
    worldEventState().lastCheckPoint = 2;
    worldEventState().lapsDone = 4;
    EXPECT_EQ(sessionPlayerValues(), (std::array<int, kStatWritten>{0, 0, 0, 2, 4}));
    // Without a weather object the save keeps the defaults.
    const SavedEnvironment env = sessionEnvironment();
    EXPECT_EQ(env.hour, SavedEnvironment{}.hour);
    EXPECT_EQ(env.weatherValue, SavedEnvironment{}.weatherValue);
}

TEST_F(SaveWiringTest, RecordingPreviewOnlyOnTheThirdFrameOfARecordedGame) {
    // Frames 2 and 4 bracket the third one, and the other two modes are tried on frame 3 itself,
    // so mode and frame are each shown to matter.
    struct Case {
        int mode, frame;
        bool written;
    } cases[] = {
        {kRecordRecording, 2, false}, {kRecordRecording, 4, false}, {kRecordNone, 3, false},
        {kRecordReplay, 3, false},    {kRecordRecording, 3, true},
    };
    for (const Case& c : cases) {
        // Clears the file left by an earlier case, so its existence below can come only from this
        // call; removing a missing file is no error.
        std::filesystem::remove("tr.mvp");
        gameOptions().recordingMode = c.mode;
        EXPECT_EQ(writeRecordingPreview(c.frame), c.written) << c.mode << " " << c.frame;
        // Without a typed name the recording is "tr.tr": its preview "tr.mvp".
        EXPECT_EQ(std::filesystem::exists("tr.mvp"), c.written) << c.mode << " " << c.frame;
    }
}

TEST_F(SaveWiringTest, DriverLookComesFromTheProfileElseTheSettings) {
    platform::profileWriteString(".\\truck.ini", "EFFECTS", "logo", "3");
    platform::profileWriteString(".\\truck.ini", "EFFECTS", "photo", "77");  // out of range
    platform::profileFlushCache();
    DriverLook look = currentDriverLook();
    EXPECT_EQ(look.logo, 3);
    // The two values are judged separately: photo 77 falls back to the default while logo 3 from
    // the same section is kept.
    EXPECT_EQ(look.photo, kDefaultPhoto);

    // "Ann" is the current driver set in SetUp. The settings file still says logo 3, so reading 6
    // and 12 shows that the profile wins.
    tp::Profile p;
    p.settings = tp::settingsStream(6, 12);
    tp::writeProfile("Ann", p);
    look = currentDriverLook();
    EXPECT_EQ(look.logo, 6);
    EXPECT_EQ(look.photo, 12);
}

TEST_F(SaveWiringTest, SimulationStreamMustParseWhole) {
    EXPECT_FALSE(simulationStreamSound({}));
    const std::vector<uint8_t> junk(64, 0xAB);
    EXPECT_FALSE(simulationStreamSound(junk));
}

TEST_F(SaveWiringTest, QuickSaveNeverDuringAReplay) {
    tp::writeProfile("Ann", {});
    gameOptions().recordingMode = kRecordReplay;
    // The refusal shows twice, in the result and in the still empty list; a recording in progress
    // does not block the save.
    EXPECT_FALSE(quickSaveUnlessReplaying());
    EXPECT_TRUE(currentSavedGames().empty());
    gameOptions().recordingMode = kRecordRecording;
    EXPECT_TRUE(quickSaveUnlessReplaying());
    EXPECT_EQ(currentSavedGames(), std::vector<std::string>{"Quick save"});
}

TEST(SaveWiringSimulation, TheHumanPlayerTakesTheDriversLogoAndPhoto) {
    testkit::SimRun run;
    ASSERT_TRUE(run.started());
    const PlayerId driver = getLivePlayer();
    // Must hold before the driver's record is looked up below.
    ASSERT_NE(driver, noPlayer());
    // Photo 5 is picture 6, a trucker of the sample world.
    applyDriverLook({3, 5});
    EXPECT_EQ(playerRecord(driver).logo, 3);
    // The logo number is also the slot's index; only the taken bit is tested, whatever else the
    // slot holds.
    EXPECT_NE(simulationState().logoSlots[3] & kLogoTaken, 0u);
    EXPECT_EQ(getPlayerImage(driver), 6);
}

}  // namespace
