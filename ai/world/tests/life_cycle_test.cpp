// The simulation driven by a fake game room: the cycle task, the start and
// the end of a game, module switches, the loading screen and the
// interpreter's error hook.
#include "ai/world/ai_life_cycle.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ai/rules/saved_state_apply.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_task.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/module_switch.h"
#include "ai/world/periodic_tasks.h"
#include "ai/world/road_network.h"
#include "ai/world/saved_state.h"
#include "ai/world/scheme_error_hook.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/x_cycle_task.h"
#include "engine/task_trace.h"
#include "platform/fs.h"
#include "platform/storage.h"
#include "scheme/scheme_messages.h"
#include "testkit/recording_game_link.h"
#include "testkit/road_file_writer.h"
#include "testkit/temp_dir.h"

namespace {

// Starts, cycles and shuts down the simulation against a recording link whose clock, light and
// room the tests control. The hooks from recordingHooks() append a word each to this shared list,
// so a test can compare the steps of a start in their order, while switches sent to modules are
// recorded by the link in its own list. Task runs are seen through the trace, which openTrace()
// points at a region of the fixture and tracedRuns() takes apart. Hooks, tasks, trace and link are
// shared by the whole program, so RoomTest sets them up before each test and takes them back after
// it.
std::vector<std::string> calls;
// The mode that the readGameSetup hook puts into the start state; a test sets it before startAI(),
// as the hook runs inside that call.
int gameModeToSet = 0;

// The order counts: this is both the order of the list after a regular start and the order of the
// runs in the trace.
const std::vector<std::string> kRegularTasks = {"formOrders",
                                                "updateRating",
                                                "updatePresents",
                                                "updateGhosts",
                                                "updateDealers",
                                                "ObstaclesTask",
                                                "updateAmbushes",
                                                "provideRacesRegular",
                                                "provideCompetitionRegular",
                                                "updateCompanies",
                                                "expirePlayerOrders",
                                                "expirePresentOrders",
                                                "destroyStraySemitrailers",
                                                "expireParkedCars",
                                                "updateChasedCars",
                                                "markAmbushes",
                                                "detectJams",
                                                "recoverServices",
                                                "changeLanes"};

std::vector<std::string> taskNames() {
    std::vector<std::string> names;
    for (const auto& t : aiTaskList().tasks()) names.push_back(t->name());
    return names;
}

// The task names the runner wrote into the trace, in run order.
std::vector<std::string> tracedRuns(const uint8_t* region, size_t length) {
    // The region need not end in a zero, so the text is built with its length.
    const std::string text(reinterpret_cast<const char*>(region), length);
    std::vector<std::string> runs;
    for (size_t at = text.find("\r\nSTART:"); at != std::string::npos; at = text.find("\r\nSTART:", at + 1)) {
        // The mark "\r\nSTART:" is 8 characters long, so the name begins at + 8. A record cut off
        // before its line break gives npos, and substr() then takes what is left.
        const size_t from = at + 8, to = text.find("\r\n", from);
        runs.push_back(text.substr(from, to - from));
    }
    return runs;
}

LifeCycleHooks recordingHooks() {
    LifeCycleHooks h;
    // The number of roads is recorded to show that the network was already loaded when the tables
    // were read.
    h.loadDataTables = [] { calls.push_back("dataTables " + std::to_string(roadNetwork().roads.size())); };
    h.readGameSetup = [] {
        calls.push_back("setup");
        aiStartState().gameMode = gameModeToSet;
    };
    h.setRaceStartGate = [](int n) { calls.push_back("gate " + std::to_string(n)); };
    h.buildStationList = [] { calls.push_back("stations"); };
    h.loadSavedState = [](const platform::Storage& storage) {
        calls.push_back("load");
        // This hook does the real loading as well, so a test can tell by the state whether the
        // storage was read.
        loadAiState(storage);
    };
    h.resumeLoadedPlayers = [] { calls.push_back("resume"); };
    h.populateWorld = [] { calls.push_back("populate"); };
    h.placeStartPresents = [] { calls.push_back("presents"); };
    h.markRaceAssembled = [] { calls.push_back("assembled"); };
    h.setStartTimers = [](int, bool storage) { calls.push_back(storage ? "timers loaded" : "timers new"); };
    return h;
}

class RoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        gameModeToSet = 0;
        installGameLink(&link);
        installCycleHooks({});
        installLifeCycleHooks(recordingHooks());
        installPeriodicTaskHandlers({});
        clearTasks();
    }
    void TearDown() override {
        clearTasks();
        // The trace may still point at this fixture's region, which is about to be destroyed, so
        // it goes back to the engine's dump.
        aiTrace().attachEngineDump();
        installLifeCycleHooks({});
        installCycleHooks({});
        // A source installed by a test is a local of its body, so the pointer must not stay
        // behind.
        installModuleSwitchSource(nullptr);
        // The gate state outlives a test and is applied whenever the DR module loads, so a 1 left
        // here would change the switch a later test sees.
        setRaceStartGateState(0);
        installGameLink(nullptr);
    }
    // A trace region that outlives the test body.
    void openTrace(size_t size) {
        region.assign(size, 0);
        length = 0;
        // The trace keeps its running length in the fixture's own variable, which is how the tests
        // know how much of the region is filled.
        aiTrace().attach(region.data(), region.size(), &length);
    }
    testkit::RecordingGameLink link;
    std::vector<uint8_t> region;
    size_t length = 0;
};

TEST_F(RoomTest, RoomRunsOneCycleAFrameWithTheTasksInOrderAndCatchUp) {
    // Static so that the hook, a lambda without captures, can count in it. It is set to zero apart
    // because a static keeps its value when the test is repeated.
    static int cycles = 0;
    cycles = 0;
    CycleHooks hooks;
    hooks.afterTask = [] { ++cycles; };
    installCycleHooks(hooks);
    openTrace(4096);

    startAI(nullptr, 0, nullptr);
    startXCycleTask();
    ASSERT_NE(link.room.firstTask(), nullptr);
    EXPECT_STREQ(link.room.firstTask()->name(), "doXCycle");
    EXPECT_EQ(link.room.firstTask()->priority(), 0);

    link.room.tick();  // the first run is queued for the next frame
    EXPECT_EQ(cycles, 0);
    // A frame runs one task, so 19 frames take the 19 regular tasks once through. At 0.25 a frame
    // the clock ends at 4.75, before formOrders with its period of 10 is due again.
    for (int frame = 1; frame <= 19; ++frame) {
        link.clock = frame * 0.25;
        link.room.tick();
    }
    EXPECT_EQ(cycles, 19);
    std::vector<std::string> runs = tracedRuns(region.data(), length);
    EXPECT_EQ(runs.front(), "startAI(void * storage, int flags, AiStartSettings * settings)");
    runs.erase(runs.begin(), runs.begin() + 2);  // the start and the cycle task's own start
    EXPECT_EQ(runs, kRegularTasks);

    // Far behind: the first task runs once and skips what it missed.
    link.clock = 1000.0;
    link.room.tick();
    // The next run counts from the present clock, 1000 + 10, not from the missed time; otherwise
    // the task would run again and again to catch up.
    EXPECT_DOUBLE_EQ(aiTaskList().find("formOrders")->nextRun(), 1010.0);
    // Having run, it stands behind the tasks that are still due, so it cannot hold them up in the
    // next frame.
    EXPECT_EQ(aiTaskList().tasks().back()->name(), "formOrders");
    EXPECT_EQ(cycles, 20);
}

TEST_F(RoomTest, CycleTaskNeedsARoom) {
    // Without a room there is nothing to put the cycle task into, and the call must return
    // quietly.
    link.hasRoom = false;
    startXCycleTask();
    link.hasRoom = true;
    EXPECT_EQ(link.room.firstTask(), nullptr);
    installGameLink(nullptr);
    startXCycleTask();  // no link at all: nothing either
}

TEST_F(RoomTest, StartFollowsTheGameMode) {
    AiStartSettings settings;
    settings.startGateArgument = 7;
    settings.ghostFactor = 0.0;
    struct Case {
        int mode;
        const AiStartSettings* settings;
        std::vector<std::string> calls;
        size_t tasks;
    };
    // The gate gets the argument of the settings, or 1 when there are none, and mode 2 skips it.
    // Modes 1 and 2 mark the race as assembled and create no periodic tasks.
    const Case cases[] = {
        {0, nullptr, {"setup", "gate 1", "populate", "presents", "timers new"}, 19},
        {1, &settings, {"setup", "gate 7", "populate", "presents", "assembled", "timers new"}, 0},
        {1, nullptr, {"setup", "gate 1", "populate", "presents", "assembled", "timers new"}, 0},
        {2, nullptr, {"setup", "populate", "presents", "assembled", "timers new"}, 0},
    };
    for (const Case& c : cases) {
        calls.clear();
        gameModeToSet = c.mode;
        // No shutdown comes between the cases: the second start has to drop the 19 tasks of the
        // first by itself to end with 0.
        startAI(nullptr, 0, c.settings);
        EXPECT_EQ(calls, c.calls) << "mode " << c.mode;
        EXPECT_EQ(aiTaskList().size(), c.tasks) << "mode " << c.mode;
        EXPECT_TRUE(aiStartState().started);
    }
}

TEST_F(RoomTest, RegularTasksAndTheirPeriods) {
    AiStartSettings settings;
    startAI(nullptr, 0, &settings);
    EXPECT_EQ(taskNames(), kRegularTasks);
    // The period follows from the ghost factor: about 9 with the settings as they come, 60 with a
    // factor of 0.0.
    EXPECT_NEAR(aiTaskList().find("updateGhosts")->period(), 9.0134, 1e-4);
    EXPECT_DOUBLE_EQ(ghostUpdatePeriod(0.0), 60.0);
    EXPECT_DOUBLE_EQ(aiTaskList().find("detectJams")->period(), 9.2);

    // The obstacles' period is drawn at creation and again after every run.
    static int obstacleRuns = 0;
    PeriodicTaskHandlers handlers;
    handlers.obstaclesTask = [] { ++obstacleRuns; };
    installPeriodicTaskHandlers(handlers);
    // A task outside the list can be run directly, without waiting for the clock.
    ObstaclesTask task(0.0, handlers.obstaclesTask);
    std::vector<double> periods{task.period()};
    for (int i = 0; i < 20; ++i) {
        task.run();
        periods.push_back(task.period());
    }
    EXPECT_EQ(obstacleRuns, 20);
    for (double p : periods) {
        EXPECT_GE(p, 600.0);
        EXPECT_LE(p, 899.0);
        // The periods are drawn as whole numbers from 600 to 899.
        EXPECT_EQ(p, static_cast<int>(p));
    }
    // If all 21 periods equalled the first, the period would not be drawn again after a run. Among
    // 300 possible values that does not happen by chance in practice.
    EXPECT_NE(std::count(periods.begin(), periods.end(), periods[0]), static_cast<long>(periods.size()));
    // TearDown does not take back the periodic handlers, so the test does.
    installPeriodicTaskHandlers({});
}

TEST_F(RoomTest, SavedStatesAndNetworkFlags) {
    // A saved state told apart from a new game by its name counter.
    simulationState().uniqueNameCounter = 77;
    platform::Storage storage;
    // writeSavedState() takes the state as it is now, so the counter must be set before this line.
    ASSERT_EQ(storage.writeStream(kSavedStateStream, writeSavedState()), platform::kStorageOk);
    struct Case {
        int flags;
        bool network;
        bool mayLoad;
        std::vector<std::string> calls;
    };
    // Flag 1 makes a network game, which adds the station list; with 3 the saved state may still
    // be loaded, with 1 alone it may not. Loading brings "load" and "resume" in place of
    // "populate" and "presents", and the stations are built after the load.
    const Case cases[] = {
        {0, false, true, {"setup", "gate 1", "load", "resume", "timers loaded"}},
        {3, true, true, {"setup", "gate 1", "load", "stations", "resume", "timers loaded"}},
        // A client does not read the storage but still counts as a loaded game.
        {1, true, false, {"setup", "gate 1", "stations", "populate", "presents", "timers loaded"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        startAI(&storage, c.flags, nullptr);
        EXPECT_EQ(aiStartState().networkGame, c.network);
        EXPECT_EQ(aiStartState().mayLoadSavedState, c.mayLoad);
        // A start clears the counter, so 77 can come only from the storage. The 0 in the last
        // case, right after two loaded games, shows that nothing was read.
        EXPECT_EQ(simulationState().uniqueNameCounter, c.mayLoad ? 77u : 0u);
        EXPECT_EQ(calls, c.calls) << "flags " << c.flags;
    }
}

TEST_F(RoomTest, AStartWithAStorageAndNoReaderOfItEndsTheProgram) {
    // The other hooks stay installed, so the missing reader is what ends the program.
    LifeCycleHooks hooks = recordingHooks();
    hooks.loadSavedState = nullptr;
    installLifeCycleHooks(hooks);
    platform::Storage storage;
    ASSERT_EQ(storage.writeStream(kSavedStateStream, writeSavedState()), platform::kStorageOk);
    EXPECT_EXIT(startAI(&storage, 0, nullptr), ::testing::ExitedWithCode(1), "");
}

TEST_F(RoomTest, StartTakesTheClockAndTheSettings) {
    // Set before the start, which takes its times from the link's clock.
    link.clock = 42.0;
    AiStartSettings settings;
    settings.playerName = "Ivan";
    settings.vehicleModelName = "KAMAZ";
    settings.jeep = true;
    settings.ghostFactor = 0.5;
    startAI(nullptr, 0, &settings);
    EXPECT_DOUBLE_EQ(aiTime(), 42.0);
    EXPECT_DOUBLE_EQ(cycleTimes().previous, 42.0);
    EXPECT_DOUBLE_EQ(cycleTimes().gameStart, 42.0);
    EXPECT_EQ(aiStartState().playerName, "Ivan");
    EXPECT_EQ(aiStartState().vehicleModelName, "KAMAZ");
    EXPECT_TRUE(aiStartState().jeep);
    EXPECT_DOUBLE_EQ(aiStartState().ghostFactor, 0.5);
    // The first task is due at the start time itself, without waiting a period.
    EXPECT_DOUBLE_EQ(aiTaskList().tasks().front()->nextRun(), 42.0);

    shutdownAI();
    // Shutting down clears the tasks and puts the start settings back, the ghost factor to 1.0 and
    // not to 0.
    EXPECT_TRUE(aiTaskList().empty());
    EXPECT_FALSE(aiStartState().started);
    EXPECT_FALSE(aiStartState().jeep);
    EXPECT_DOUBLE_EQ(aiStartState().ghostFactor, 1.0);
}

TEST_F(RoomTest, LoadingAWorld) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(platform::makeDirectory("ENV"));
    testkit::RoadFileWriter roads("M");
    roads.room("r").node("a", {0, 0, 0}).node("b", {100, 0, 0}).polyline({{0, 0, 0}, {100, 0, 0}});
    ASSERT_TRUE(roads.save("ENV/a.way"));
    // Cleared so that finding stdout below proves the load has set it.
    schemeLog = nullptr;
    EXPECT_EQ(loadAIWorld(".\\ENV", &link), 0);
    // The road network is there, numbered and named, before the data tables.
    EXPECT_EQ(calls, (std::vector<std::string>{"dataTables 1"}));
    ASSERT_EQ(roadNetwork().nodes.size(), 2u);
    EXPECT_EQ(roadNetwork().roads[0]->name(), "$$$_road_0");
    EXPECT_EQ(findNodeByName("b"), NodeId(1));
    // The file's one room is found at index 1, so the rooms do not start at 0 with the file's own.
    EXPECT_EQ(roadNetwork().rooms[1]->roads.size(), 1u);
    EXPECT_EQ(gameLink(), &link);
    EXPECT_EQ(schemeLog, stdout);
    // Setting a callback returns the one it replaces, so this line checks the hook and removes it
    // in one go.
    EXPECT_EQ(setSchemeErrorCallback(nullptr), &aiSchemeErrorCallback);
    schemeLog = stderr;
    // The file's progress tick and the first junction walked.
    EXPECT_EQ(link.loadingSteps, 6);

    shutdownAI();
    EXPECT_TRUE(roadNetwork().nodes.empty());
    EXPECT_TRUE(roadNetwork().roads.empty());
}

TEST_F(RoomTest, WorldWithoutNodesOrRoadsEndsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(platform::makeDirectory("ENV"));
    // Only the data table hook is installed, and it prints to stderr to give itself away.
    LifeCycleHooks hooks;
    hooks.loadDataTables = [] { std::fputs("data files read\n", stderr); };
    installLifeCycleHooks(hooks);
    // The pattern "^$" wants an empty stderr, so the program must end before the data files are
    // read.
    EXPECT_EXIT(loadAIWorld("ENV", &link), ::testing::ExitedWithCode(1), "^$");
    EXPECT_NE(dir.read("aimsg.log").find("No nodes were defined"), std::string::npos);
    testkit::RoadFileWriter lone("M");
    // One node passes the first check and, with no polyline, leads to the second.
    lone.room("r").node("alone", {0, 0, 0});
    ASSERT_TRUE(lone.save("ENV/lone.way"));
    EXPECT_EXIT(loadAIWorld("ENV", &link), ::testing::ExitedWithCode(1), "^$");
    EXPECT_NE(dir.read("aimsg.log").find("No roads were defined"), std::string::npos);
    setSchemeErrorCallback(nullptr);
    schemeLog = stderr;
}

TEST(SchemeErrorHook, MessagesBecomeReports) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // A message of mere information passes through: its number is returned and no log is made.
    EXPECT_EQ(aiSchemeErrorCallback(kMsgMemoryLeak, kSeverityInformation, "Memory leak!"), kMsgMemoryLeak);
    EXPECT_FALSE(platform::fileExists("aimsg.log"));
    // The text holds %s and %n to show that it is written as it stands and not taken for a format,
    // which would read arguments that do not exist. The report gives severity before number, hence
    // [256 20].
    EXPECT_EQ(aiSchemeErrorCallback(20, 256, "Syntax error %s%n"), 0);
    EXPECT_NE(dir.read("aimsg.log").find("[256 20]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("Syntax error %s%n  \n"), std::string::npos);
    EXPECT_NE(dir.read("warn.log").find("Syntax error"), std::string::npos);
}

TEST(SchemeErrorHookDeathTest, FatalMessagesEndThroughTheReport) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(
        {
            installSchemeErrorHook();
            schemeReport(kMsgNullDereference, kSeverityFatal);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("[1 0]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("NULL dereference"), std::string::npos);
}

// Holds three modules, the middle one with an empty name, and one list of switches for each value
// of SwitchList. switchAt() hands out references into the lists, so these must not grow while
// switches are being applied.
struct FakeSwitches : ModuleSwitchSource {
    std::vector<std::string> modules{"ab", "", "cd"};
    std::vector<ModuleSwitch> lists[3];
    const char* moduleName(int index) override {
        // An index outside the modules gives null; the switches with the indices -1 and 7 below
        // depend on it.
        return index >= 0 && index < static_cast<int>(modules.size()) ? modules[index].c_str() : nullptr;
    }
    size_t switchCount(SwitchList list) override { return lists[static_cast<int>(list)].size(); }
    ModuleSwitch& switchAt(SwitchList list, size_t i) override { return lists[static_cast<int>(list)][i]; }
};

ModuleSwitch makeSwitch(int module, const char* name, uint8_t on, int kind = 0, double chance = 0.0) {
    ModuleSwitch sw;
    sw.moduleIndex = module;
    sw.switchName = name;
    sw.on = on;
    sw.conditionKind = kind;
    sw.probability = chance;
    return sw;
}

TEST_F(RoomTest, LoadedModulesGetTheirSwitchesBack) {
    FakeSwitches source;
    // Loading "ab" must send blockA alone from this list, since blockC belongs to "cd" and the
    // index -1 to no module.
    source.lists[0] = {makeSwitch(0, "blockA", 1), makeSwitch(2, "blockC", 1), makeSwitch(-1, "none", 1)};
    // In the second list condition and chance decide, not the stored value: "always" holds 0 and
    // is sent as 1, "never" holds 1 and is sent as 0. Chances of just 1.0 and 0.0 keep the outcome
    // free of luck.
    source.lists[1] = {makeSwitch(0, "always", 0, kUnconditional, 1.0),
                       makeSwitch(0, "never", 1, kUnconditional, 0.0), makeSwitch(0, "day", 0, kDayOnly, 1.0),
                       makeSwitch(0, "gloom", 0, kGoodWeather, 1.0)};
    source.lists[2] = {makeSwitch(0, "post", 0), makeSwitch(7, "stray", 1)};
    installModuleSwitchSource(&source);

    // Noon lets the day switch through, while a light of 0.5 is too little for good weather, so
    // "gloom" stays off.
    link.hour = 12.0;
    link.light = 0.5;
    onModuleLoadX("ab");
    EXPECT_EQ(link.calls,
              (std::vector<std::string>{"switch ab blockA 1", "switch ab always 1", "switch ab never 0",
                                        "switch ab day 1", "switch ab gloom 0", "switch ab post 0"}));
    // Low textures: every conditional switch is off, whatever its kind.
    link.calls.clear();
    // The first and third lists are sent as before; "always" and "day" are the ones that change to
    // 0.
    link.fullTextures = false;
    onModuleLoadX("ab");
    EXPECT_EQ(link.calls,
              (std::vector<std::string>{"switch ab blockA 1", "switch ab always 0", "switch ab never 0",
                                        "switch ab day 0", "switch ab gloom 0", "switch ab post 0"}));
    // Names compare exactly; a module without a name switches nothing.
    link.calls.clear();
    onModuleLoadX("AB");
    applyModuleSwitch(makeSwitch(1, "unnamed", 1));
    onModuleLoadX(nullptr);
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(RoomTest, StartGateIsReappliedToTheDrModule) {
    // The gate state is 0 at this point and StartKey is sent as 1; with state 1 it is sent as 0,
    // so the two are opposites. The module is known in either letter case, unlike the names from a
    // switch source, and is addressed in the spelling it was loaded with.
    onModuleLoadX("DR");
    setRaceStartGateState(1);
    onModuleLoadX("dr");
    EXPECT_EQ(link.calls, (std::vector<std::string>{"switch DR StartKey 1", "switch dr StartKey 0"}));
}

TEST_F(RoomTest, LivePlayerIsTracedAndCopiedEachCycle) {
    CycleHooks hooks;
    // The two hooks give different places on purpose: the trace shows the coordinates, the cycle
    // times keep the reported place.
    hooks.livePlayerCoordinates = [](dvector3& p) {
        p = {1.5, -2, 1e6};
        return true;
    };
    hooks.livePlayerReportedPlace = [](dvector3& p) {
        p = {7, 8, 9};
        return true;
    };
    installCycleHooks(hooks);
    doXCycle();  // the trace is not open: nothing is written
    EXPECT_EQ(cycleTimes().livePlayer, dvector3(7, 8, 9));

    // A small region, so that the loop below must run into its end.
    openTrace(64);
    doXCycle();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(region.data()), length), "\nLPP: 1.5 -2 1e+06\n");
    // The trace never runs past its region, however long the game runs.
    for (int i = 0; i < 10; ++i) {
        // The task is new and already due, so each cycle has a long name to trace besides its
        // position line of 19 characters. Four such position lines alone would pass 64.
        aiTaskList().pushBack(std::make_unique<AiTask>("aVeryLongTaskName", 0.0, 1.0));
        link.clock += 2.0;
        doXCycle();
    }
    EXPECT_LE(length, region.size());
    // More than 40 means writing went on after the first line of 19 and stopped only near the end.
    EXPECT_GT(length, 40u);
}

TEST_F(RoomTest, TraceWritesIntoTheEngineDump) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    MappedFile& dump = taskTrace();
    // Opened after entering the temporary folder, so the dump file is created there.
    dump.open(kTaskTraceFile, 256);
    ASSERT_TRUE(dump.mapped);
    dump.append("FRAME");
    updateSwitch("a", "b", 1);
    const std::string signature = "updateSwitch(char const * moduleName, char const * switchName, int v)";
    // A call leaves a START record when it begins and a COMPL record when it ends. Both open with
    // a line break, so they follow whatever the engine wrote last.
    EXPECT_EQ(std::string(dump.buffer, dump.length),
              "FRAME\r\nSTART:" + signature + "\r\nCOMPL:" + signature);
    dump.close();
    updateSwitch("a", "b", 1);  // closed again: one test, nothing written
    EXPECT_EQ(dump.length, 0u);
}

}  // namespace
