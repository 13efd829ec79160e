// A new single game from the front end on the sample world, headless: the
// loading screen advances, the simulation comes from ".\ENV", the terrain
// is made, the viewer, the sky and the simulation's cycle run for 100
// frames; leaving the room and the game returns the display to the front
// end's 800 by 600 with the session's objects gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "engine/anm_registry.h"
#include "engine/game_clock.h"
#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "engine/world/view3d.h"
#include "game/app/game_hooks.h"
#include "game/app/game_state.h"
#include "game/front_end/front_end_hooks.h"
#include "game/hud/hud_panels.h"
#include "game/hud/road_map.h"
#include "game/links/game_copter_link.h"
#include "game/links/game_event_services.h"
#include "game/links/game_vehicle_link.h"
#include "game/links/monitor_link.h"
#include "game/links/session_game_link.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/session/session_links.h"
#include "game/session/session_tables.h"
#include "game/wiring/game_app.h"
#include "game/wiring/player_session_wiring.h"
#include "game/wiring/session_wiring.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/engine_install.h"
#include "terrain/terrain_world.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/player_viewer.h"
#include "viewer/rear_mirror.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"

namespace {

using namespace platform;

std::vector<std::string> movies;
std::vector<std::string> modes;

constexpr uint64_t kMegabyte = 1024 * 1024;

class SessionDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        resetSession();
        movies.clear();
        modes.clear();
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
        // No 3-D device under the dummy video driver: the software path.
        std::string settings = dir.read("truck.ini");
        settings.replace(settings.find("d3d=on"), 6, "d3d=off");
        dir.write("truck.ini", settings);
        noteFileSystemChange();
        profileFlushCache();
        clearInputEvents();
        clearQuitMessage();
        // The machine's figures of a capable card, and the movie player and
        // the display switches as a record: the movie's end begins the game.
        SessionSteps steps;
        steps.videoMemory = [] { return VideoMemory{64 * kMegabyte, 64 * kMegabyte, true}; };
        steps.physicalMemory = [] { return uint64_t{256} * kMegabyte; };
        steps.playMovie = [](const char* name, int mode) {
            movies.push_back(name);
            if (mode == kNewGameMovieMode) beginNewGame(0);
        };
        steps.setDisplayMode = [](int width, int height, int depth) {
            modes.push_back(std::to_string(width) + "x" + std::to_string(height) + "/" +
                            std::to_string(depth));
        };
        installSessionSteps(steps);
    }
    void TearDown() override {
        // A test that stopped inside a game leaves it, then ends its
        // session while the rooms are still there.
        if (app && app->world() && session().world) {
            app->world()->close();
            leaveGame();
        }
        setWorldEventServices(nullptr);
        setMonitorLink(nullptr);
        uninstallSessionWiring();
        app.reset();
        shutdownAI();
        installGameLink(nullptr);
        NameTable::clear();
        clearQuitMessage();
        resetSession();
        resetGameState();
    }
    // The first start of a new installation writes the tech cache, which
    // the world's entry needs; the game is played on the second.
    bool startApplication() {
        for (int start = 0; start < 2; ++start) {
            app.reset();
            NameTable::clear();
            resetGameState();
            app = std::make_unique<GameApp>();
            if (app->InitInstance() != 1) {
                ADD_FAILURE() << dir.read("warn.log");
                return false;
            }
            pumpMessages();
        }
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pumpMessages();
            app->OnIdle(i);
        }
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<GameApp> app;
};

TEST_F(SessionDemoTest, ANewSingleGameLoadsRunsAndIsLeft) {
    ASSERT_TRUE(startApplication());
    GameWorld* room = app->world();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(frontEndHooks().startGame, nullptr);

    frontEndHooks().startGame(nullptr, 1);
    EXPECT_EQ(movies, std::vector<std::string>{kNewGameMovie});
    EXPECT_GT(session().loadingStep, 0);  // the runner advanced while loading
    EXPECT_EQ(session().loading, 0);
    EXPECT_EQ(session().world, room);
    EXPECT_FALSE(roadNetwork().roads.empty());  // the simulation from ".\ENV"
    EXPECT_FALSE(roadMap().pieces.empty());     // and the road map drawn from it
    EXPECT_NE(gameTerrain(), nullptr);
    EXPECT_TRUE(playerViewerExists());
    EXPECT_NE(trafficLightTask(), nullptr);
    EXPECT_NE(sessionWeatherView(), nullptr);
    EXPECT_NE(room->flags & kViewShown, 0);
    // The links of the vehicles, the helicopters and the world's events
    // answer from the session's room.
    EXPECT_NE(dynamic_cast<GameVehicleLink*>(&vehicleGameLink()), nullptr);
    EXPECT_NE(dynamic_cast<GameCopterLink*>(&copterGameLink()), nullptr);
    EXPECT_EQ(worldEventGame().registry, room->anmRegistry());
    ASSERT_NE(savedGameLink().registry, nullptr);
    EXPECT_EQ(savedGameLink().registry(), room->anmRegistry());
    EXPECT_NE(savedGameLink().storeObjectPositions, nullptr);
    EXPECT_EQ(room->anmRegistry()->minimumFreeBudget(), worldObjectBudget(4));
    EXPECT_EQ(sessionGameLink().helicopterCount(), 6);  // each police helicopter at its base
    // A world module loaded in the session registers its props.
    ASSERT_NE(room->switchRoom("ca", "room_ca"), nullptr);
    for (int id : {1001, 1002, 2001, 3001, 4001})
        EXPECT_NE(room->anmRegistry()->getObject(id), nullptr) << id;
    char folder[qvView3D::kPathLimit], scene[qvView3D::kPathLimit], resources[qvView3D::kPathLimit];
    room->moduleFileNames("ca", folder, scene, resources);
    EXPECT_EQ(std::string(folder), std::string(room->homePath("ENV\\")));
    EXPECT_EQ(std::string(scene) + " " + resources, "ca.b3d ca.res");

    const double before = cycleTimes().current;
    frames(100);
    EXPECT_GT(room->tasks().frameCounter(), 50);
    EXPECT_GT(cycleTimes().current, before);  // "doXCycle" ran
    EXPECT_EQ(vehicleGameLink().frameNumber(), room->tasks().frameCounter());
    EXPECT_EQ(vehicleGameLink().roomClock(), room->totalTime);

    room->close();
    leaveGame();
    EXPECT_EQ(gameTerrain(), nullptr);
    EXPECT_FALSE(playerViewerExists());
    EXPECT_EQ(trafficLightTask(), nullptr);
    EXPECT_EQ(session().world, nullptr);
    EXPECT_EQ(sessionGameLink().world, nullptr);
    EXPECT_EQ(gameHooks().startGameWorld, nullptr);
    EXPECT_EQ(dynamic_cast<GameVehicleLink*>(&vehicleGameLink()), nullptr);
    EXPECT_EQ(worldEventGame().registry, nullptr);
    EXPECT_EQ(savedGameLink().registry, nullptr);
    EXPECT_EQ(app->width, 800);
    EXPECT_EQ(app->height, 600);
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos) << dir.read("warn.log");
}

// The player's truck of a new game stands in the world under the viewer
// and the mirror, and drives off while the throttle key is held.
TEST_F(SessionDemoTest, ThePlayersTruckStandsInTheWorldAndDrivesOnThrottle) {
    ASSERT_TRUE(startApplication());
    frontEndHooks().startGame(nullptr, 1);
    _Vehicle* truck = playerVehicle();
    ASSERT_NE(truck, nullptr) << dir.read("warn.log");
    ASSERT_NE(theViewer, nullptr);
    EXPECT_EQ(theViewer->liveVehicle(), truck);
    EXPECT_EQ(rearMirror().liveVehicle(), truck);
    EXPECT_EQ(rearMirror().owner, app->world());
    EXPECT_EQ(truck->player, currentPlayerId());

    frames(10);  // settles on its wheels
    ASSERT_EQ(playerVehicle(), truck);
    const qvVector standing = truck->getM().row[3];
    // The engine starts on the space bar; the throttle then drives.
    constexpr int kScanSpace = 0x2C;
    app->mainWindow->window()->injectKey(kScanSpace, true);
    frames(2);
    app->mainWindow->window()->injectKey(kScanSpace, false);
    frames(30);
    constexpr int kScanUp = 0x52;
    app->mainWindow->window()->injectKey(kScanUp, true);
    frames(150);
    app->mainWindow->window()->injectKey(kScanUp, false);
    ASSERT_EQ(playerVehicle(), truck);
    const qvVector moved = truck->getM().row[3];
    EXPECT_GT(length(moved - standing), 2.0f) << dir.read("warn.log");

    app->world()->close();
    leaveGame();
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos) << dir.read("warn.log");
}

// A restart starts the world and the simulation again inside the session:
// the first start's presents are gone and their places free, the player's
// truck is made anew. A new game after leaving starts as the first did.
TEST_F(SessionDemoTest, AGameStartsRestartsAndStartsAgain) {
    ASSERT_TRUE(startApplication());
    GameWorld* room = app->world();
    frontEndHooks().startGame(nullptr, 1);
    ASSERT_NE(playerVehicle(), nullptr) << dir.read("warn.log");
    const size_t presents = presentList().size();
    EXPECT_GT(presents, 0u);
    frames(5);

    for (int restart = 0; restart < 2; ++restart) {
        room->restart();
        ASSERT_NE(playerVehicle(), nullptr) << dir.read("warn.log");
        EXPECT_EQ(theViewer->liveVehicle(), playerVehicle());
        EXPECT_EQ(currentPlayerId(), getLivePlayer());
        EXPECT_EQ(playerVehicle()->player, getLivePlayer());
        EXPECT_EQ(presentList().size(), presents);
        frames(5);
    }
    room->close();
    leaveGame();

    frontEndHooks().startGame(nullptr, 1);
    ASSERT_EQ(session().world, room);
    ASSERT_NE(playerVehicle(), nullptr) << dir.read("warn.log");
    EXPECT_EQ(presentList().size(), presents);
    frames(5);
    room->close();
    leaveGame();
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos) << dir.read("warn.log");
}

// The sample world's tractor stands without its semitrailer and so has no
// load capacity of its own: these services lend the world's truck a
// semitrailer's and note the loadings (`giveSemitrailer` does the same for
// the simulation's record). The rest is the game's: the key through the
// window, the action monitor, the dispatcher, the simulation's orders.
struct LentCapacityServices : GameEventServices {
    static constexpr double kMass = 20000.0, kVolume = 60.0;
    double maxLoadMass() override { return std::max(GameEventServices::maxLoadMass(), kMass); }
    double maxLoadVolume() override { return std::max(GameEventServices::maxLoadVolume(), kVolume); }
    int orderId(int town, int order) override {
        ++offers;
        return GameEventServices::orderId(town, order);
    }
    void loadOrder(int town, int order, double quantity, int id) override {
        loadings.push_back(town * 100 + order);
        GameEventServices::loadOrder(town, order, quantity, id);
    }
    int offers = 0;
    std::vector<int> loadings;
};

// The player's record in the simulation gets a semitrailer of the first
// semitrailer model; false when the world has none.
bool giveSemitrailer(PlayerId player) {
    AI_Player* record = findPlayerRecord(player);
    const auto& models = worldTables().vehicleModels;
    for (size_t i = 0; record && i < models.size(); ++i) {
        if (models[i]->vehicleKind != kVehicleSemitrailer) continue;
        record->semitrailer = std::make_unique<VehicleInstance>();
        record->semitrailer->model = VehicleId(static_cast<long>(i));
        return true;
    }
    return false;
}

// A new game starts at Town AA's loading point: nothing is loaded until the
// buy key (numeric +) is pressed; then the order goes onto the truck and
// the state panel opens, and stays open: the action monitor times it out
// 10 s after the loading opened it.
TEST_F(SessionDemoTest, TheBuyKeyAtTheLoadingPointTakesTheOrderAndOpensTheStatePanel) {
    ASSERT_TRUE(startApplication());
    // The action monitor's link, as the program installs it at its start.
    setMonitorLink(&gameMonitorLink());
    frontEndHooks().startGame(nullptr, 1);
    ASSERT_NE(playerVehicle(), nullptr) << dir.read("warn.log");
    ASSERT_TRUE(giveSemitrailer(getLivePlayer()));
    LentCapacityServices services;
    setWorldEventServices(&services);
    frames(10);
    ASSERT_GT(services.offers, 0) << "the truck stands at no loading point";
    EXPECT_TRUE(services.loadings.empty());
    double quantity = 0, unitMass = 0, unitVolume = 0;
    EXPECT_FALSE(services.carriedLoad(0, quantity, unitMass, unitVolume));
    EXPECT_EQ(panelSwitches().state, 0);

    constexpr int kScanKeypadPlus = 0x57;
    const double pressed = gameTime();
    app->mainWindow->window()->injectKey(kScanKeypadPlus, true);
    frames(3);
    app->mainWindow->window()->injectKey(kScanKeypadPlus, false);
    ASSERT_EQ(services.loadings.size(), 1u) << dir.read("warn.log");
    EXPECT_NE(services.loadings[0] % 100, 0);  // an order, not the unloading point
    EXPECT_TRUE(services.carriedLoad(0, quantity, unitMass, unitVolume));
    EXPECT_GT(quantity, 0);
    EXPECT_EQ(panelSwitches().state, 1);
    EXPECT_GE(statePanelStamp(), pressed);

    frames(20);
    EXPECT_EQ(services.loadings.size(), 1u);  // one press, one loading
    EXPECT_EQ(panelSwitches().state, 1);
    EXPECT_EQ(gameMonitorLink().statePanelTime, statePanelStamp());

    installGameEventServices();
    app->world()->close();
    leaveGame();
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos) << dir.read("warn.log");
}

}  // namespace
