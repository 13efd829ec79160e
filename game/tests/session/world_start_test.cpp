/*
 * Checks which steps startGameWorld runs, and in what order, for a single game, a network guest
 * and a replay. The installed steps are lambdas that append a line to the shared `calls` list, and
 * the one standing in for the simulation start also copies the settings it receives into
 * file-level variables. Comparing the list as a whole makes an extra, missing or reordered step
 * fail. Options, switches, session and installed steps are global, so the fixture sets them up
 * before each test and puts defaults back afterwards.
 */
#include "game/session/world_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "engine/anm_registry.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/session/game_session.h"
#include "game/session/world_objects.h"
#include "testkit/temp_dir.h"

namespace world_start_test {

std::vector<std::string> calls;
// Written only when startSimulation runs, like the three variables below. SetUp clears `calls` but
// not these, so they mean something only after a simulation start in the same test.
double ghostFactor = -1;
std::string playerName;
std::string truckName;
bool jeep = false;

WorldStartSteps recordingSteps() {
    WorldStartSteps k;
    k.placeMtbTruck = [](const MtbPlace& p) { calls.push_back("mtb " + std::to_string(p.truckId)); };
    k.setFirstFrame = [] { calls.push_back("first frame"); };
    // The null result gives the test no storage to build; "start 0" still follows "open monday" in
    // the single-game list.
    k.openSavedGame = [](const char* name) -> const platform::Storage* {
        calls.push_back(std::string("open ") + name);
        return nullptr;
    };
    k.startSimulation = [](const platform::Storage*, int flags, const AiStartSettings& settings) {
        calls.push_back("start " + std::to_string(flags));
        ghostFactor = settings.ghostFactor;
        playerName = settings.playerName;
        // A null model name is a valid setting here, and building a std::string from null is
        // undefined, so it is recorded as "(none)".
        truckName = settings.vehicleModelName ? settings.vehicleModelName : "(none)";
        jeep = settings.jeep;
    };
    k.driverName = [] { return "Ivan"; };
    k.networkTruckName = [] { return "VOLVO_TRACTOR2"; };
    k.buildRoadMap = [] { calls.push_back("road map"); };
    k.installCopterHooks = [](bool create) { calls.push_back(create ? "copters" : "copter hooks"); };
    k.installRoadsideHooks = [] { calls.push_back("roadside hooks"); };
    k.startLandscape = [](bool network) { calls.push_back(network ? "landscape MTR" : "landscape ENV"); };
    k.startNetworkWorld = [] { calls.push_back("network world"); };
    k.startReplay = [] { calls.push_back("replay"); };
    return k;
}

class WorldStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        installWorldStartSteps(recordingSteps());
        SessionSteps steps;
        // Three different values keep the sliders distinguishable in the results: the single-game
        // test expects a ghost factor of 0.4, which is 40 / 100.
        steps.singleGameSliders = [](int& traffic, int& weather, int& timeOfDay) {
            traffic = 40;
            weather = 50;
            timeOfDay = 60;
        };
        installSessionSteps(steps);
    }
    void TearDown() override {
        installWorldStartSteps(WorldStartSteps{});
        installSessionSteps(SessionSteps{});
        gameOptions() = GameOptions{};
        panelSwitches() = PanelSwitches{};
        resetSession();
        truckSwitches() = TruckSwitches{};
        uninstallWorldObjectHooks();
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    AnmRegistry registry;
};

TEST_F(WorldStartTest, ASingleGameStartsTheSimulationThenTheHooksAndTheLandscape) {
    dir.write("truck.ini", "[EFFECTS]\nlive_absent=on\nroadview=off\n");
    // A load name is what brings "open monday" into the list; the guest test sets none and expects
    // no "open" entry.
    session().loadName = "monday";
    // Starts away from zero so that the check for 0 after the start proves a reset.
    session().createdPlayerVehicles = 2;
    gameOptions().carTruckOption = 1;
    startGameWorld(registry);
    // The roadside objects' hooks come before the simulation, whose start
    // loads the modules that register roadside objects.
    EXPECT_EQ(calls, (std::vector<std::string>{"roadside hooks", "first frame", "open monday", "start 0",
                                               "road map", "copters", "landscape ENV", "network world"}));
    EXPECT_DOUBLE_EQ(ghostFactor, 0.4);
    EXPECT_EQ(playerName, "Ivan");
    // The single game's driver gets the simulation's choice of truck; the
    // car-or-truck option puts the driver in the jeep.
    EXPECT_EQ(truckName, "(none)");
    EXPECT_TRUE(jeep);
    EXPECT_TRUE(truckSwitches().selfDriving);
    EXPECT_FALSE(truckSwitches().roadView);
    EXPECT_EQ(session().createdPlayerVehicles, 0);
    EXPECT_EQ(registry.budget(), registryBudget(session().texture.textureState));
}

// A restart starts its world as the first new game does: the road map the
// driver had open and a panel left open are closed, so the loading point's
// offer shows at the truck's start.
TEST_F(WorldStartTest, AWorldStartsWithTheMapAndThePanelsClosed) {
    // The second pass starts a world on top of the first one with no TearDown between them, as a
    // restart does.
    for (int map : {1, 2}) {
        gameOptions().mapMode = map;
        panelSwitches().state = 1;
        panelSwitches().help = 1;
        startGameWorld(registry);
        EXPECT_EQ(gameOptions().mapMode, 0);
        EXPECT_EQ(panelSwitches().state, 0);
        EXPECT_EQ(panelSwitches().help, 0);
        EXPECT_EQ(panelSwitches().score, 0);
    }
}

TEST_F(WorldStartTest, AReplayStartsNoSimulationAndPlaysItsFirstFrame) {
    gameOptions().recordingMode = kRecordDemoReplay;
    startGameWorld(registry);
    // Compared with a single game, "first frame", "start", "road map" and the creation of copters
    // are absent, while the hooks are still installed.
    EXPECT_EQ(calls, (std::vector<std::string>{"roadside hooks", "copter hooks", "landscape ENV",
                                               "network world", "replay"}));
}

TEST_F(WorldStartTest, NetworkStationsStartAsHostOrGuest) {
    EXPECT_EQ(simulationStartFlags(kRoleSingle), 0);
    // Both network roles have bit 1 set and the host adds bit 2, hence 3; the guest's 1 appears
    // again as "start 1" below.
    EXPECT_EQ(simulationStartFlags(kRoleHost), 3);
    EXPECT_EQ(simulationStartFlags(kRoleGuest), 1);
    gameOptions().networkRole = kRoleGuest;
    startGameWorld(registry);
    EXPECT_EQ(calls, (std::vector<std::string>{"roadside hooks", "first frame", "start 1", "road map",
                                               "copter hooks", "landscape MTR", "network world"}));
    // The truck chosen on the multiplayer page.
    EXPECT_EQ(truckName, "VOLVO_TRACTOR2");
    EXPECT_FALSE(jeep);
}

}  // namespace world_start_test
