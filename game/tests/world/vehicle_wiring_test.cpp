// The game's side of the world's vehicles: the start light a new single
// game makes for its viewer, the creation records and light phases that
// arrive through the room's network messages, the replay's record of the
// player's truck, and what the session takes off when it ends.
#include "game/world/vehicle_wiring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "ai/world/vehicle_records.h"
#include "effects/sort_node.h"
#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_hooks.h"
#include "game/app/game_state.h"
#include "game/front_end/front_end_hooks.h"
#include "game/links/game_vehicle_link.h"
#include "game/session/game_session.h"
#include "game/wiring/game_app.h"
#include "game/wiring/session_wiring.h"
#include "game/world/game_world.h"
#include "game/world/world_event_dispatch.h"
#include "platform/app.h"
#include "platform/byte_writer.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/engine_install.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"
#include "testkit/world_object_message_writer.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/traffic/start_light.h"
#include "vehicles/vehicle/glow_pool.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "viewer/viewer.h"

namespace vehicle_wiring_test {

using namespace platform;

constexpr uint64_t kMegabyte = 1024 * 1024;

std::vector<uint8_t> phaseMessage(int32_t phase) {
    ByteWriter out;
    out.i32(phase);
    return out.data();
}

TEST(VehicleWiring, ARecordingNamesThePlayersTruckInFourBytes) {
    const std::vector<uint8_t> record = testkit::playerTruckMessage(100004);
    EXPECT_EQ(takePlayerTruckRecord(record.data(), static_cast<int>(record.size())), 1);
    EXPECT_EQ(replayedPlayerTruckId(), 100004);
    // A cut record changes nothing.
    EXPECT_EQ(takePlayerTruckRecord(record.data(), 3), 0);
    EXPECT_EQ(takePlayerTruckRecord(nullptr, 4), 0);
    EXPECT_EQ(replayedPlayerTruckId(), 100004);
}

TEST(VehicleWiring, OnlyThePhaseMessageIsTakenAndACutOneIsDropped) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setWarningLogName("warn.log");
    setTrafficPhaseMessage(981);
    const std::vector<uint8_t> phase = phaseMessage(4);
    EXPECT_EQ(takeTrafficPhaseMessage(980, phase.data(), 4, 0), 0);
    EXPECT_EQ(takeTrafficPhaseMessage(982, phase.data(), 4, 0), 0);
    EXPECT_EQ(takeTrafficPhaseMessage(981, phase.data(), 3, 0), 1);
    EXPECT_NE(dir.read("warn.log").find("phase message too short"), std::string::npos);
    // Without a light task a received phase has nowhere to go.
    EXPECT_EQ(takeTrafficPhaseMessage(981, phase.data(), 4, 0), 1);
}

// A new single game on the sample world, headless.
class VehicleWiringSession : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        resetSession();
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
        std::string settings = dir.read("truck.ini");
        settings.replace(settings.find("d3d=on"), 6, "d3d=off");
        dir.write("truck.ini", settings);
        noteFileSystemChange();
        profileFlushCache();
        clearInputEvents();
        clearQuitMessage();
        SessionSteps steps;
        steps.videoMemory = [] { return VideoMemory{64 * kMegabyte, 64 * kMegabyte, true}; };
        steps.physicalMemory = [] { return uint64_t{256} * kMegabyte; };
        steps.playMovie = [](const char*, int mode) {
            if (mode == kNewGameMovieMode) beginNewGame(0);
        };
        steps.setDisplayMode = [](int, int, int) {};
        installSessionSteps(steps);
        // The first start of a new installation writes the tech cache.
        for (int start = 0; start < 2; ++start) {
            app.reset();
            NameTable::clear();
            resetGameState();
            app = std::make_unique<GameApp>();
            ASSERT_EQ(app->InitInstance(), 1) << dir.read("warn.log");
            pumpMessages();
        }
        ASSERT_NE(frontEndHooks().startGame, nullptr);
        frontEndHooks().startGame(nullptr, 1);
        room = app->world();
        ASSERT_NE(room, nullptr);
    }
    void TearDown() override {
        // A test that stopped early leaves the game before the room goes.
        if (session().world && room) {
            room->close();
            leaveGame();
        }
        app.reset();
        uninstallSessionWiring();
        shutdownAI();
        installGameLink(nullptr);
        NameTable::clear();
        clearQuitMessage();
        resetSession();
        resetGameState();
    }
    int deliver(int id, const std::vector<uint8_t>& bytes) {
        return room->handleGateMessage(id, bytes.data(), static_cast<int>(bytes.size()));
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<GameApp> app;
    GameWorld* room = nullptr;
};

TEST_F(VehicleWiringSession, TheRoomsStartLightPhasesAndCreationRecordsReachTheVehicles) {
    // The room's start made the deciding station's start light for the
    // viewer, holding the player's truck until green.
    EXPECT_EQ(gameHooks().createTrafficLight, createStartLight);
    EXPECT_EQ(gameHooks().createWorldObject, makeReplicatedWorldObject);
    ASSERT_NE(dynamic_cast<GameVehicleLink*>(&vehicleGameLink()), nullptr);
    _Traffic_Light* light = vehicleGameLink().viewerStartLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->master, 1);
    EXPECT_EQ(light->ownRoom, 1);
    ASSERT_NE(theViewer, nullptr);
    EXPECT_NE(theViewer->options & kViewerStartLightHolds, 0);
    EXPECT_TRUE(vehicleGameLink().startLightFlag());

    // A recorded start light is refused while the viewer holds one.
    EXPECT_EQ(deliver(testkit::kWorldObjectMessageId, testkit::startLightMessage(77)), 1);
    EXPECT_EQ(vehicleGameLink().viewerStartLight(), light);

    // The host's phase of the road crossings' lights.
    EXPECT_EQ(trafficPhaseMessage(), kVehicleMessageChannel + 1);
    TRFLights* lights = trafficLightTask();
    ASSERT_NE(lights, nullptr);
    const int phase = (lights->phase() + 5) % 12;
    EXPECT_EQ(deliver(trafficPhaseMessage(), phaseMessage(phase)), 1);
    EXPECT_EQ(lights->phase(), phase);

    // A restart makes the light anew; the old one went with the room's
    // tasks.
    room->restart();
    EXPECT_NE(vehicleGameLink().viewerStartLight(), nullptr);

    room->close();
    leaveGame();
    EXPECT_EQ(gameHooks().createWorldObject, nullptr);
    EXPECT_EQ(gameHooks().createTrafficLight, nullptr);
    EXPECT_EQ(worldEventGame().setRaceDisplay, nullptr);
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos) << dir.read("warn.log");
}

// The start line's node (value 0) gives the viewer's start light a new
// countdown, but only while the simulation has a race assembled and
// waiting for it.
TEST_F(VehicleWiringSession, TheStartLineRestartsTheLightOfAPendingRace) {
    _Traffic_Light* light = vehicleGameLink().viewerStartLight();
    ASSERT_NE(light, nullptr);
    // The light's countdown is over.
    light->phase = kStartLightDone;
    light->state = kStartLightFinished;
    TagRecord startLine;
    startLine.code = kEventStartLine;
    startLine.value = 0;

    simulationState().raceAssembled = false;
    EXPECT_EQ(dispatchWorldEvent(&startLine), 1);
    EXPECT_EQ(light->phase, kStartLightDone);
    EXPECT_EQ(light->state, kStartLightFinished);

    simulationState().raceAssembled = true;
    const float before = light->greenTime;
    EXPECT_EQ(dispatchWorldEvent(&startLine), 1);
    simulationState().raceAssembled = false;
    EXPECT_EQ(light->phase, kStartLightWaiting);
    EXPECT_EQ(light->state, kStartLightRed);
    EXPECT_GE(light->greenTime, before);
    EXPECT_GT(light->greenTime, light->countdownStart);
}

TEST_F(VehicleWiringSession, TheLinkKeepsThePlayersTruckRecordAndTheFramesGlows) {
    VehicleGameLink& link = vehicleGameLink();
    // The record behind a truck is its equipment, back and forth; a player
    // without a truck leaves what the caller put in. The driver's own
    // truck serves: the simulation checks its players every cycle.
    const PlayerId owner = getLivePlayer();
    AI_Player* player = findPlayerRecord(owner);
    ASSERT_NE(player, nullptr) << dir.read("warn.log");
    ASSERT_NE(player->truck, nullptr);
    TruckRecordEntry entries[kTruckRecordEntries];
    link.copyPlayerTruckRecord(owner, entries);
    entries[kTruckRecordExtinguisher] = {1, 0.75};
    link.storePlayerTruckRecord(owner, entries);
    TruckRecordEntry again[kTruckRecordEntries];
    link.copyPlayerTruckRecord(owner, again);
    EXPECT_EQ(again[kTruckRecordExtinguisher].flag, 1);
    EXPECT_DOUBLE_EQ(again[kTruckRecordExtinguisher].value, 0.75);
    EXPECT_EQ(player->truck->equipment[kTruckRecordExtinguisher].level, 1);
    TruckRecordEntry untouched[kTruckRecordEntries];
    link.copyPlayerTruckRecord(noPlayer(), untouched);
    EXPECT_EQ(untouched[0].flag, 0);
    EXPECT_DOUBLE_EQ(untouched[0].value, 1.0);

    // A police light's glow hangs under the sort node for the frame's
    // drawing, at its transform, and after the frame is back in its
    // vehicle's pool: the next frame uses the same pairs.
    // The room gets a foreground with the effects' sort node for this frame
    // in place of the sample world's.
    qvNode* const worldForeground = room->foregroundObject;
    qvGroupNode foreground("Foreground_object");
    auto* sortNode = new SortNode();
    foreground.pushChild(0, sortNode);
    room->foregroundObject = &foreground;
    qvGroupNode glow("CopGlowRed");
    glow.radius = 0.5f;
    const auto winkerGlows = [&] {
        std::vector<qvObjectRef*> found;
        for (qvNode* child = sortNode->childList(0); child; child = child->nextSibling())
            if (child->getName() && std::string(child->getName()) == kWinkerGlowName)
                found.push_back(static_cast<qvObjectRef*>(child));
        return found;
    };
    GlowPool pool;
    for (int frame = 0; frame < 2; ++frame) {
        link.showGlow(pool.take(&glow, translationMatrix(1, 2, 3)));
        link.showGlow(pool.take(&glow, translationMatrix(4, 5, 6)));
        const std::vector<qvObjectRef*> lights = winkerGlows();
        ASSERT_EQ(lights.size(), 2u);
        EXPECT_EQ(lights[0]->object, &glow);
        EXPECT_EQ(lights[0]->radius, 0.5f);
        ASSERT_NE(lights[0]->space, nullptr);
        // The newest first: each is pushed to the head of the list.
        EXPECT_EQ(static_cast<qvSpace*>(lights[0]->space)->local.row[3].x, 4.0f);
        EXPECT_EQ(static_cast<qvSpace*>(lights[1]->space)->local.row[3].x, 1.0f);
        EXPECT_NE(lights[0]->space, lights[1]->space);
        pumpMessages();
        app->OnIdle(frame);
        EXPECT_TRUE(winkerGlows().empty());
        EXPECT_EQ(pool.out(), 0);
        EXPECT_EQ(pool.made(), 2);
    }
    room->foregroundObject = worldForeground;

    room->close();
    leaveGame();
}

}  // namespace vehicle_wiring_test
