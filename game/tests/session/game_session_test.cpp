// The session's start against recording fakes of its engine-facing steps:
// the new-game movie, the recording mode of a network game, the loading
// runner and the question before a game in the largest display mode.
#include "game/session/game_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/ini.h"
#include "game/app/checked_message.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/session/confirm_popup.h"
#include "game/session/world_objects.h"
#include "game/tests/screen_fixture.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/message_table_writer.h"
#include "testkit/sample_font.h"

namespace game_session_test {

// The steps are plain functions without captures, so they write through this pointer to the
// running test's list. It is null outside a test, and note must not be called then.
std::vector<std::string>* journal = nullptr;
// The time the question sees, in milliseconds. It moves only when a test sets it, so fifteen
// seconds pass without waiting.
double clockMs = 0;
// The depth code of the display the front end comes back to.
int frontEndDepth = kFrontEndTextureDepth;

void note(const std::string& line) {
    journal->push_back(line);
}

// Steps that write a line instead of acting. The order of the lines is what the tests compare, so
// changing a text here means changing the expected lists too.
SessionSteps recordingSteps() {
    SessionSteps s;
    // The two memory questions get fixed answers, so the result does not depend on the machine.
    // They write no line and are absent from the expected lists.
    s.videoMemory = [] { return VideoMemory{64 * kMegabyte, 32 * kMegabyte, true}; };
    s.physicalMemory = [] { return uint64_t{64 * kMegabyte}; };
    s.setDisplayMode = [](int w, int h, int depth) {
        note("mode " + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(depth));
    };
    s.restoreFrontEndDisplay = [] {
        note("front-end display");
        // leaveGame hands this depth on to chooseTextureFormat, which is how a test chooses the
        // depth the front end comes back to.
        return frontEndDepth;
    };
    s.loadResourceSet = [](const char* folder, const char* name) {
        note(std::string("set ") + folder + name);
    };
    s.closeMainMenu = [] { note("close menu"); };
    s.showLoadingScreen = [] { note("loading " + std::to_string(session().loadingLimit)); };
    s.drawLoadingStep = [](int width) { note("runner " + std::to_string(width)); };
    s.playMovie = [](const char* name, int mode) {
        note(std::string("movie ") + name + " " + std::to_string(mode));
    };
    s.showLargeModeNotice = [] { note("notice"); };
    s.clearRecordCheck = [](int control) { note("uncheck " + std::to_string(control)); };
    s.clearBaseScreen = [] { note("clear"); };
    s.switchMenuCluster = [](bool on) { note(on ? "menu cluster on" : "menu cluster off"); };
    s.restoreFrontEnd = [] { note("front end"); };
    s.restoreNormalPointer = [] { note("normal pointer"); };
    // Also records whether the session counts as loading at that moment. With no name the line has
    // two spaces, "world  loading".
    s.buildWorld = [] { note("world " + session().loadName + (session().loading ? " loading" : "")); };
    s.showSystemCursor = [](bool show) { note(show ? "cursor on" : "cursor off"); };
    s.setDepthBufferFlags = [] { note("depth flags"); };
    s.chooseTextureFormat = [](int depth) { note("textures " + std::to_string(depth)); };
    s.resetReplayPosition = [] { note("replay start" + std::string(session().loading ? " loading" : "")); };
    // Adding 0.5 rounds to the nearest percent. Without it a volume of 0.29 would be noted as 28,
    // since 0.29 * 100 comes out just below 29.
    s.setMasterVolume = [](double v) { note("volume " + std::to_string(static_cast<int>(v * 100 + 0.5))); };
    return s;
}

class GameSessionTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        // First, because the base set-up empties the front-end hooks and resets the display
        // choice; anything the session installs before it would be lost.
        ScreenFixture::SetUp();
        journal = &lines;
        clockMs = 0;
        frontEndDepth = kFrontEndTextureDepth;
        setConfirmClock([] { return clockMs; });
        resetSession();
        resetMessageWarnings();
        gameOptions() = GameOptions{};
        // Before installGameSession, which fills in the steps that are still null and leaves the
        // others. In the other order the session would not see the recording steps when it looks
        // for gaps.
        installSessionSteps(recordingSteps());
        installGameSession();
        // A section without entries, so the settings read from it take their defaults, such as the
        // volume of 100 in the expected lists.
        writeIni("[EFFECTS]\n");
    }
    void TearDown() override {
        // The session is emptied while the steps, the journal and the application still exist. The
        // base tear-down, which destroys the application, comes last.
        resetSession();
        installSessionSteps(SessionSteps{});
        setConfirmClock(nullptr);
        gameOptions() = GameOptions{};
        journal = nullptr;
        ScreenFixture::TearDown();
    }
    // Compares whole lines, so a name that is missing or has extra text does not match by
    // accident.
    bool saw(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// A game counts as new when its name is null or empty. Recording one still plays the movie, while
// both kinds of replay, a loaded game and either network role go straight to building the world.
TEST_F(GameSessionTest, OnlyANewSingleGameThatIsNotReplayedPlaysTheNewGameMovieFirst) {
    struct Case {
        const char* loadName;
        int role, recording;
        bool movie;
    };
    const Case cases[] = {
        {nullptr, kRoleSingle, kRecordNone, true},        {"", kRoleSingle, kRecordRecording, true},
        {"monday", kRoleSingle, kRecordNone, false},      {nullptr, kRoleHost, kRecordNone, false},
        {nullptr, kRoleGuest, kRecordNone, false},        {nullptr, kRoleSingle, kRecordReplay, false},
        {nullptr, kRoleSingle, kRecordDemoReplay, false},
    };
    for (const Case& c : cases) {
        lines.clear();
        gameOptions().networkRole = c.role;
        gameOptions().recordingMode = c.recording;
        startGame(c.loadName, 1);
        EXPECT_EQ(saw("movie \\KorsendNewgame.avi 6"), c.movie) << (c.loadName ? c.loadName : "-") << c.role;
        // Exactly one of the two happens during startGame: where the movie plays, the world is
        // left for the movie's end to build.
        EXPECT_EQ(saw("world " + std::string(c.loadName ? c.loadName : "") + " loading"), !c.movie);
        EXPECT_TRUE(saw("set COMMON\\IND"));
        // Back to 0 on both ways, although the world step saw it set while building.
        EXPECT_EQ(session().loading, 0);
    }
    // The movie's end builds the session.
    lines.clear();
    gameOptions() = GameOptions{};
    // Called through the hook, as at the movie's end. The loading flag is set for the world and
    // the replay position, and the volume follows after them.
    frontEndHooks().beginNewGame(0);
    EXPECT_EQ(lines, (std::vector<std::string>{"world  loading", "replay start loading", "volume 100"}));
}

TEST_F(GameSessionTest, AStartRunsItsStepsInOrderAndSizesTheTextures) {
    displayChoice().videoCode = 0x131;
    // Read back at the end of the start as "volume 40".
    writeIni("[EFFECTS]\nsfxvol=40\n");
    // One of the in-game fonts is there.
    const std::vector<uint8_t> font = testkit::sampleMenuFont();
    // One font file, so that a found font and a missing one can both be seen in the same start.
    dir.write("matrix2.fon", std::string(font.begin(), font.end()));
    platform::noteFileSystemChange();
    // A named game plays no movie, so the whole start down to the volume runs within this one
    // call.
    startGame("monday", 1);
    // A mode code with bit 0x100 hides the system cursor for the session.
    const std::vector<std::string> expected = {"menu cluster off",
                                               "cursor off",
                                               "depth flags",
                                               "clear",
                                               "mode 1024x768/1",
                                               "cursor off",
                                               "textures 2",
                                               "normal pointer",
                                               "clear",
                                               "clear",
                                               "clear",
                                               "set COMMON\\IND",
                                               "close menu",
                                               "loading 3550",
                                               "world monday loading",
                                               "replay start loading",
                                               "volume 40"};
    // The full list is compared: a step that is added, left out or moved fails here, even when its
    // own effect is right.
    EXPECT_EQ(lines, expected);
    // Play begins by saying which saved game it goes on from.
    EXPECT_EQ(session().startLine, "Game loaded from monday");
    EXPECT_EQ(session().texture.acceleratorLevel, 3);
    EXPECT_EQ(session().texture.textureState, 4);
    EXPECT_EQ(session().panels.b, 800);
    // A missing font leaves its place null and does not stop the start; matrix2.fon fills place 1.
    EXPECT_EQ(session().fonts[0], nullptr);
    EXPECT_NE(session().fonts[1], nullptr);
    lines.clear();
    leaveGame();
    // Leaving releases the fonts, so a pointer taken from the session during play must not be used
    // afterwards.
    EXPECT_EQ(session().fonts[1], nullptr);
    // The front end's display, palette, textures and cursor come back.
    const std::vector<std::string> left = {"menu cluster on", "uncheck 146", "front-end display",
                                           "clear",           "front end",   "textures 1",
                                           "normal pointer",  "cursor on"};
    // The display comes back before the textures are chosen, because restoring it is what tells
    // the depth they must have.
    EXPECT_EQ(lines, left);
}

// A front end that came back in a 16-bit mode keeps 16-bit textures: its
// pictures (the popups' buttons among them) were made in that depth, and one
// first drawn after the game would otherwise meet an 8-bit texture format.
TEST_F(GameSessionTest, TheFrontEndGetsBackTheTextureDepthOfItsDisplay) {
    for (int depth : {1, 2}) {
        frontEndDepth = depth;
        startGame(nullptr, 0);
        // The start chooses a texture format of its own. Its line would upset the check for the
        // other depth, so only what leaving notes is kept.
        lines.clear();
        leaveGame();
        EXPECT_TRUE(saw("textures " + std::to_string(depth))) << depth;
        // 3 - depth is the other of the two codes: 2 for 1 and 1 for 2.
        EXPECT_FALSE(saw("textures " + std::to_string(3 - depth))) << depth;
    }
}

TEST_F(GameSessionTest, ANetworkGameIsNeverRecorded) {
    gameOptions().recordingMode = kRecordRecording;
    gameOptions().networkRole = kRoleHost;
    beginNewGame(0);
    // The mode itself is changed, not just passed over for this game, and control 146 is unchecked
    // so that the menu shows the same.
    EXPECT_EQ(gameOptions().recordingMode, kRecordNone);
    EXPECT_TRUE(saw("uncheck 146"));
    gameOptions().networkRole = kRoleSingle;
    gameOptions().recordingMode = kRecordRecording;
    // Drops the "uncheck 146" of the network game, which would otherwise be found by the last
    // check.
    lines.clear();
    beginNewGame(0);
    EXPECT_EQ(gameOptions().recordingMode, kRecordRecording);
    EXPECT_FALSE(saw("uncheck 146"));
}

TEST_F(GameSessionTest, TheLoadingRunnerRedrawsEveryTenthStepWhileLoading) {
    // Outside loading the call draws nothing and gives false.
    EXPECT_FALSE(advanceLoadingScreen());  // not loading
    session().loading = 1;
    session().loadingLimit = 4000;
    int redraws = 0;
    // The 21 calls redraw at steps 0, 10 and 20. The width is the step's share of 800: 10 * 800 /
    // 4000 = 2 and 20 * 800 / 4000 = 4.
    for (int step = 0; step <= 20; ++step) redraws += advanceLoadingScreen() ? 1 : 0;
    EXPECT_EQ(redraws, 3);
    EXPECT_TRUE(saw("runner 0") && saw("runner 2") && saw("runner 4"));
    // Past the limit the share would be 4500 * 800 / 4000 = 900; the runner stops at the full
    // width of 800.
    session().loadingStep = 4500;
    lines.clear();
    EXPECT_TRUE(advanceLoadingScreen());
    EXPECT_EQ(lines, std::vector<std::string>{"runner 800"});
}

// Starts in the mode that brings up the notice and the question. The tests differ in how the
// question is answered.
class LargeModeTest : public GameSessionTest {
protected:
    void SetUp() override {
        GameSessionTest::SetUp();
        // After the base set-up, which would put the display choice back to its default.
        displayChoice().videoCode = 0x141;
    }
    // The notice first; its "yes" starts again with the remembered name and
    // asks the question after the common resources.
    void askTheQuestion() {
        startGame("monday", 1);
        // The notice is the sole line: no display change, no resources and no world yet. The
        // comparison needs an empty journal, so a test that runs this twice clears the lines in
        // between.
        EXPECT_EQ(lines, std::vector<std::string>{"notice"});
        lines.clear();
        // No name and a second argument of 0: the start goes on with the name kept from the first
        // call, and the notice is not shown again.
        startGame(nullptr, 0);
        ASSERT_NE(session().confirm, nullptr);
        EXPECT_TRUE(session().confirm->isOpen());
        EXPECT_TRUE(saw("set COMMON\\IND"));
        // The world waits for the answer; the start has stopped after the common resources.
        EXPECT_FALSE(saw("world monday loading"));
        // What a test finds in the journal from here on was caused by the answer.
        lines.clear();
    }
};

TEST_F(LargeModeTest, YesKeepsTheModeAndIsNotAskedAgain) {
    askTheQuestion();
    // The start goes on from where it stopped. The name "monday" has lasted through the notice and
    // the question, and the resources are not loaded a second time.
    session().confirm->onScreenCommand(kConfirmYes);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"world monday loading", "replay start loading", "volume 100"}));
    // Empties the cache so that the value is looked up afresh in the file.
    platform::profileFlushCache();
    // The default passed is 1, so a 0 can only come from an entry that the answer wrote.
    EXPECT_EQ(readIniInt("EFFECTS", "slarge", 1, kTruckIni), 0);
    lines.clear();
    // With the answer remembered, the same large mode starts at once, here as a new game with its
    // movie.
    startGame(nullptr, 1);
    EXPECT_FALSE(saw("notice"));
    EXPECT_TRUE(saw("movie \\KorsendNewgame.avi 6"));
}

TEST_F(LargeModeTest, NoOrFifteenSecondsOfSilenceRestartInTheMiddleMode) {
    for (bool silence : {false, true}) {
        // 0x200 is an extra bit that the restart must carry over. From 0x341 the code goes to
        // 0x331: the mode part changes from 0x41 to 0x31 and the bits above it stay.
        displayChoice().videoCode = 0x141 | 0x200;
        lines.clear();
        askTheQuestion();
        ConfirmPopup* popup = session().confirm;
        if (silence) {
            // Well inside the fifteen seconds: execute must leave the question open and write
            // nothing.
            clockMs = 3500;
            popup->execute();
            EXPECT_TRUE(lines.empty());
            // One millisecond beyond 15000, so running the popup now counts as a "no".
            clockMs = 15001;
            popup->execute();
        } else {
            popup->onScreenCommand(kConfirmNo);
        }
        EXPECT_EQ(displayChoice().videoCode, 0x331) << silence;  // other bits kept
        // Leaving gives the front end back its cluster, display and parts;
        // the start clears the base screen twice before the common set.
        const std::vector<std::string> expected = {"menu cluster on",
                                                   "uncheck 146",
                                                   "front-end display",
                                                   "clear",
                                                   "front end",
                                                   "textures 1",
                                                   "normal pointer",
                                                   "cursor on",
                                                   "menu cluster off",
                                                   "cursor off",
                                                   "depth flags",
                                                   "clear",
                                                   "mode 1024x768/1",
                                                   "cursor off",
                                                   "textures 2",
                                                   "normal pointer",
                                                   "clear",
                                                   "clear",
                                                   "clear",
                                                   "set COMMON\\IND",
                                                   "close menu",
                                                   "loading 4000",
                                                   "movie \\KorsendNewgame.avi 6"};
        // Both ways must give the same list, so silence is treated just like the "no" button: a
        // full leave, then a full start in the middle mode. The list ends with the new-game movie
        // and not with the world of "monday".
        EXPECT_EQ(lines, expected) << silence;
        clockMs = 0;
    }
}

TEST_F(LargeModeTest, TheQuestionCountsDownTheSecondsLeft) {
    // A table with the one text this test reads, so the countdown line can be compared exactly
    // whatever the game's own wording is.
    const std::string path = dir.write("mess.txt", testkit::messageTable({{125, "%d s"}}));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    loadMessages(f);
    std::fclose(f);
    askTheQuestion();
    clockMs = 3500;
    // 15000 - 3500 leaves 11.5 seconds, and the part of a second is dropped.
    EXPECT_EQ(session().confirm->secondsLeft(), 11);
    EXPECT_EQ(session().confirm->line(2), "11 s");
    // The message table is global to the program; loading again without a file keeps this test's
    // text from staying behind.
    loadMessages();
}

// On the game clock, which counts milliseconds: a moment after the
// question opens nearly all of its fifteen seconds are left, and it stays.
TEST_F(LargeModeTest, TheQuestionCountsOnTheGameClock) {
    // Without a clock of its own the question falls back to the game clock, so this test runs on
    // real time.
    setConfirmClock(nullptr);
    askTheQuestion();
    // Fifty milliseconds show the unit. Read as microseconds they would be 50000, past the limit
    // of 15000, and the question would close at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 14.95 seconds with the fraction dropped. The 14 holds from just after the opening until a
    // full second has passed, which leaves a slow machine some room.
    EXPECT_EQ(session().confirm->secondsLeft(), 14);
    session().confirm->execute();
    EXPECT_TRUE(session().confirm->isOpen());
}

}  // namespace game_session_test

namespace game_session_test {

TEST_F(GameSessionTest, EachStartOfTheWorldSetsTheRegistryAndTheStartValues) {
    writeIni("[EFFECTS]\ntimestart=7.5\n");
    session().texture.textureState = 2;
    // Left-over values, as from an earlier game, which the start must put back to -1 and 0. With a
    // clean session the checks below would pass even if nothing were reset.
    session().stat[3] = 5;
    session().createdPlayerVehicles = 2;
    // The recording steps with the sliders added, because the start values below depend on what
    // the sliders answer.
    installSessionSteps([] {
        SessionSteps s = recordingSteps();
        s.singleGameSliders = [](int& traffic, int& weather, int& time) {
            traffic = 10;
            weather = 40;
            time = 60;
        };
        return s;
    }());
    AnmRegistry registry;
    // The second round meets a registry that already has its classes and its callback, and must
    // end in the same state.
    for (int start = 0; start < 2; ++start) {  // a restart does the same
        startSessionWorld(registry);
        EXPECT_EQ(registry.budget(), 1536000u);
        for (int cls : {1, 2, 3, 4, 100, 101, 300}) EXPECT_TRUE(registry.hasClass(cls)) << cls;
        EXPECT_EQ(registry.loadCallback(), &anmObjectLoadHook);
    }
    const SessionState& s = session();
    // Taken from timestart in the ini, so the hour can be a fraction.
    EXPECT_DOUBLE_EQ(s.startHour, 7.5);
    EXPECT_DOUBLE_EQ(s.weatherTempo, 0.1);
    EXPECT_DOUBLE_EQ(s.weatherValue, 0.4);
    EXPECT_DOUBLE_EQ(s.weatherPhase, 0.1);
    EXPECT_DOUBLE_EQ(s.timeTempo, 0.32);
    EXPECT_EQ(s.stat[3], -1);
    EXPECT_EQ(s.createdPlayerVehicles, 0);
    // Takes no registry and still clears the callback of this one, so the hooks remember the
    // registry they were given. Call it while that registry exists: here it is a local that ends
    // with the test.
    uninstallWorldObjectHooks();
    EXPECT_EQ(registry.loadCallback(), nullptr);
}

}  // namespace game_session_test

namespace game_session_test {

TEST_F(GameSessionTest, TheFrontEndServesTheStepsNobodyInstalled) {
    SessionSteps steps = recordingSteps();
    steps.playMovie = nullptr;
    steps.showLargeModeNotice = nullptr;
    steps.closeMainMenu = nullptr;
    // Installed again with three gaps and then offered to installGameSession, which must fill
    // those gaps and leave the rest.
    installSessionSteps(steps);
    installGameSession();
    EXPECT_NE(sessionSteps().playMovie, nullptr);
    EXPECT_NE(sessionSteps().showLargeModeNotice, nullptr);
    EXPECT_NE(sessionSteps().closeMainMenu, nullptr);
    // Comparing works because the steps are function pointers: two calls of recordingSteps give
    // the same function for the same step.
    EXPECT_EQ(sessionSteps().loadResourceSet, recordingSteps().loadResourceSet);  // installed ones stay
    // Without a main menu the notice and the closing do nothing; the name
    // asked about is kept for the answer.
    displayChoice().videoCode = 0x141;
    frontEndHooks().startGame("tuesday", 1);
    EXPECT_EQ(session().askedName, "tuesday");
    // The notice and the closing now come from the front end and write no line, so an empty
    // journal also shows that the start went no further than the notice.
    EXPECT_TRUE(lines.empty());

    // A new game whose movie cannot be played (here: no video screen) is
    // built at once.
    displayChoice().videoCode = 0x121;
    // A mode that needs no notice, so the start runs on to the movie. The journal would show
    // "world  loading" even for a second start, as it is not cleared here; the check above has
    // just found it empty.
    frontEndHooks().startGame(nullptr, 1);
    EXPECT_TRUE(saw("world  loading"));
}

}  // namespace game_session_test
