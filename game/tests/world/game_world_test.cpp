// The world room: where its keys go, what entering and a restart set up,
// leaving the room, the order a received gate message is offered in, the
// object factories, the frame sent under a still picture and the
// turn-signal glows of the frame.
#include "game/world/game_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effects/room_effects.h"
#include "engine/input_event.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_state.h"
#include "moving/moving_item.h"
#include "moving/moving_item_list.h"
#include "net/event_packet.h"
#include "net/world_object_record.h"
#include "physics/car_tech.h"
#include "physics/physics_clock.h"
#include "physics/tech_cache.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "render/engine_install.h"
#include "render/group_nodes.h"
#include "testkit/effect_world.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"
#include "vehicles/placement/vehicle_module.h"
#include "viewer/input_state.h"

namespace game_world_test {

std::vector<std::string> journal;
bool pageTakes = false;

InputEvent keyDown(int key) {
    InputEvent e;
    e.message = platform::kWmKeyDown;
    e.key = static_cast<uint16_t>(key);
    return e;
}

GameHooks recordingHooks() {
    GameHooks h;
    h.viewerExists = [] { return true; };
    h.viewerInput = [](const InputEvent& e) {
        journal.push_back("viewer " + std::to_string(e.message) + " " + std::to_string(e.key));
    };
    h.informationPageKey = [](int key) {
        journal.push_back("page " + std::to_string(key));
        return pageTakes;
    };
    h.createViewer = [] { journal.push_back("create viewer"); };
    h.createTrafficLight = [] { journal.push_back("traffic light"); };
    h.forgetViewer = [] { journal.push_back("forget viewer"); };
    h.startGameWorld = [] { journal.push_back("start world"); };
    h.releaseSessionObjects = [] { journal.push_back("release session"); };
    h.openEscMenu = [] { journal.push_back("esc menu"); };
    h.gameStateMessage = [](int id, const void*, int length, int sender) {
        journal.push_back("state " + std::to_string(id) + " " + std::to_string(length) + " " +
                          std::to_string(sender));
        return id == 955 ? 1 : 0;
    };
    h.createWorldObject = [](const char* module, const char* room, const char* object, int priority,
                             float pushFactor, int preset, const qvMatrix& matrix, int netId) {
        journal.push_back(std::string("object ") + module + " " + room + " " + object + " " +
                          std::to_string(priority) + " " + std::to_string(pushFactor) + " " +
                          std::to_string(preset) + " " + std::to_string(matrix.row[3].x) + " " +
                          std::to_string(netId));
        return 1;
    };
    return h;
}

class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        installGameHooks(recordingHooks());
        // Entering binds the vehicle types from the cache; none here (an
        // earlier test in the process may have left its types listed).
        techCacheValid = true;
        savedVehicleCount = vehicleCount;
        vehicleCount = 0;
        journal.clear();
        pageTakes = false;
        dir.write("truck.ini", "[ENV]\nfullscreen=off\n");
        platform::noteFileSystemChange();
        platform::profileFlushCache();
        // Entering sets up the room's effects, which look their materials
        // up in the effects' small world.
        effectsLink.foreground = effectWorld.foreground.get();
        effectsLink.modules["common"] = effectWorld.common.get();
        effectsLink.modules["trucks"] = effectWorld.trucks.get();
        effectsLink.palette = &effectWorld.palette;
        base = std::make_unique<qvView>(640, 480, 2, 0);
        world = std::make_unique<GameWorld>(base.get(), SurfaceRect{0, 90, 640, 390}, "truck.ini");
    }
    void TearDown() override {
        // The room's effects outlive a room that was never left; they hold
        // nodes of this test's effects world.
        releaseModuleEffects();
        world.reset();
        base.reset();
        NameTable::clear();
        resetGameState();
        techCacheValid = false;
        vehicleCount = savedVehicleCount;
    }
    bool photoTaken() const { return platform::fileExists(platform::resolvePath(".\\F5DIR\\photo0000.tga")); }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::EffectWorld effectWorld;
    testkit::RecordingEffectsLink effectsLink;
    std::unique_ptr<qvView> base;
    std::unique_ptr<GameWorld> world;
    int savedVehicleCount = 0;
};

TEST_F(GameWorldTest, KeysGoWhereTheyBelong) {
    const struct {
        InputEvent event;
        bool pageTakes;
        std::vector<std::string> expected;
    } cases[] = {
        {keyDown(19), false, {}},                                      // Pause: the engine's only
        {keyDown(27), false, {"esc menu"}},                            // Esc: the engine opens the menu
        {keyDown(113), false, {"page 113", "viewer 256 113"}},         // F2 not taken
        {keyDown(113), true, {"page 113"}},                            // F2 taken by the page
        {keyDown(65), false, {"viewer 256 65"}},                       // any other key
        {{platform::kWmKeyUp, 0, 0, 113}, false, {"viewer 257 113"}},  // key-up
        {{platform::kWmMouseMove, 5, 6, 0}, false, {"viewer 512 0"}},  // the mouse
    };
    for (const auto& c : cases) {
        journal.clear();
        pageTakes = c.pageTakes;
        world->onKey(c.event);
        EXPECT_EQ(journal, c.expected) << c.event.message << " " << c.event.key;
    }
}

TEST_F(GameWorldTest, F5ReachesTheEngineOnlyWithTheSwitch) {
    for (int on : {0, 1}) {
        truckSettings().f5f6f7 = on;
        journal.clear();
        world->onKey(keyDown(116));
        EXPECT_EQ(journal, std::vector<std::string>{"viewer 256 116"}) << on;
        EXPECT_EQ(photoTaken(), on == 1) << on;
    }
}

TEST_F(GameWorldTest, RestartRebuildsTheViewerAndClearsInput) {
    inputState.controls[5].down = 1;
    world->begin();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"forget viewer", "start world", "create viewer", "traffic light"}));
    EXPECT_EQ(inputState.controls[5].down, 0);
    const SurfaceRect r = world->surface()->getRect();
    EXPECT_EQ(r, kRestartRect);
}

TEST_F(GameWorldTest, EnteringBindsTheVehiclesToTheirChannel) {
    movingItemChannelId = 0;
    world->begin();
    EXPECT_EQ(movingItemChannelId, kVehicleMessageChannel);
    EXPECT_EQ(world->started, 1);
    EXPECT_EQ(vehicleSoundSet().flagA, 1);
    EXPECT_EQ(vehicleSoundSet().flagB, 0);
}

// A received record goes to the world's own records first, then to the
// game's state messages (with the sender), then to the moving bodies, the
// simulation and the effect events; the first that takes it ends the
// search.
TEST_F(GameWorldTest, GateMessagesAreOfferedInOrder) {
    // A visibility record too short for its fields: the world's records
    // take (and refuse) it, nothing after them sees it.
    EXPECT_EQ(world->handleGateMessage(WorldObjectRecord::kVisibility, "x", 1), 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(world->handleGateMessage(955, "abc", 3), 1);
    EXPECT_EQ(journal, std::vector<std::string>{"state 955 3 0"});
    // Nobody takes an unknown record: the game's handler saw it, then the
    // others passed it over.
    journal.clear();
    EXPECT_EQ(world->handleGateMessage(4242, "abcd", 4), 0);
    EXPECT_EQ(journal, std::vector<std::string>{"state 4242 4 0"});
}

TEST_F(GameWorldTest, RecordsOfOtherStationsReachTheGameFactories) {
    WorldObjectRecord record;
    std::snprintf(record.module, sizeof record.module, "%s", "tw");
    std::snprintf(record.room, sizeof record.room, "%s", "room_tw");
    std::snprintf(record.object, sizeof record.object, "%s", "barrel");
    record.priority = 150;
    record.pushFactor = 2;
    record.preset = 7;
    record.matrix = translationMatrix(12, 0, 0);
    record.netId = 21010;
    uint8_t bytes[WorldObjectRecord::kSize];
    record.encode(bytes);
    EXPECT_EQ(world->handleGateMessage(WorldObjectRecord::kCreate, bytes, WorldObjectRecord::kSize), 1);
    EXPECT_EQ(journal, std::vector<std::string>{"object tw room_tw barrel 150 2.000000 7 12.000000 21010"});
    // Without a factory of its own the world makes nothing of a 900; a 903
    // of an id no class accepts registers nothing either.
    gameHooks().createWorldObject = nullptr;
    EXPECT_EQ(world->makeObject("tw", "room_tw", "barrel", 150, 2, 7, record.matrix, 21010), 0);
    EXPECT_EQ(world->makeObjectRecord("tw", "room_tw", "barrel", 150, 2, 999999, record.matrix, 21010), 0);
    EXPECT_EQ(world->anmRegistry()->getObject(999999), nullptr);
}

// A still picture stops the drawing but not the exchange: the frame's
// queued packets still go out.
TEST_F(GameWorldTest, TheFrameIsSentUnderAStillPicture) {
    world->begin();
    auto packet = std::make_unique<EventPacket>();
    packet->addInt(5, 1);
    world->queuePacket(std::move(packet));
    world->gameFlags = 0;
    world->drawForeground();
    EXPECT_EQ(world->queuedCount(), 0);
}

// The foreground pass keeps every copy of another station's body, however
// far from the camera: its owner announced it once and goes on moving it.
TEST_F(GameWorldTest, CopiesFarFromTheCameraStayThroughTheForegroundPass) {
    // The world's start empties the list of moving bodies: the copies come
    // after it.
    world->begin();
    testkit::MovingScene scene;
    auto* near = new testkit::TestBall(scene, 20010, qvVector(10, 0, 1), 0.5f);
    auto* far = new testkit::TestBall(scene, 20020, qvVector(2000, 0, 1), 0.5f);
    world->cameraPoint = qvVector(0, 0, 1);
    for (int frame = 0; frame < 3; ++frame) {
        far->ownSpace->setMatrix(translationMatrix(2000 + 10 * frame, 0, 1), qvSpace::kAbsolute);
        world->drawForeground();
        scene.frame();
        ASSERT_EQ(movingItemArray().count, 2) << frame;
        EXPECT_NEAR(far->receivedNodeMatrix.row[3].x, 2000 + 10 * frame, 1e-3) << frame;
    }
    EXPECT_EQ(movingItemArray().items[1], near);
}

TEST_F(GameWorldTest, OnlySinglePlayAndTheHostGetATrafficLight) {
    const struct {
        NetworkRole role;
        bool light;
    } cases[] = {{NetworkRole::Single, true}, {NetworkRole::Host, true}, {NetworkRole::Guest, false}};
    for (const auto& c : cases) {
        world->networkRole = c.role;
        journal.clear();
        world->restart();
        EXPECT_EQ(world->hasTrafficLight, c.light);
        EXPECT_EQ(journal.back() == "traffic light", c.light) << static_cast<int>(c.role);
    }
}

TEST_F(GameWorldTest, LeavingNamesNoRoom) {
    world->begin();
    world->roomName = "Town";
    journal.clear();
    world->close();
    EXPECT_EQ(world->roomName, kNoRoom);
    EXPECT_EQ(journal, (std::vector<std::string>{"release session", "forget viewer"}));
}

// Two worlds in one process, one after the other as a new game application
// makes them: a destroyed world leaves the physics clock, the vehicles'
// world and the room's effects to the world still alive, or to nobody.
TEST_F(GameWorldTest, ADestroyedWorldLeavesNothingPointingAtIt) {
    world->begin();
    world->frameStep = 0.04;
    EXPECT_FLOAT_EQ(physicsDt(), 0.04f);

    auto second = std::make_unique<GameWorld>(base.get(), SurfaceRect{0, 90, 640, 390}, "truck.ini");
    second->begin();
    second->frameStep = 0.02;
    second->totalTime = 7.0;
    world.reset();
    EXPECT_FLOAT_EQ(physicsDt(), 0.02f);
    EXPECT_FLOAT_EQ(physicsTime(), 7.0f);
    EXPECT_EQ(roomEffects().room, second.get());
    EXPECT_EQ(gameWorld(), second.get());

    // The last world goes without being left: its effects go with it.
    second.reset();
    EXPECT_EQ(physicsDt(), 0.0f);
    EXPECT_EQ(physicsTime(), 0.0f);
    EXPECT_EQ(currentVehicleWorld(), nullptr);
    EXPECT_EQ(roomEffects().room, nullptr);
    EXPECT_EQ(roomEffects().afterThis, nullptr);
    EXPECT_EQ(gameWorld(), nullptr);
}

TEST(WinkerGlows, AreTakenFromTheirGroupWithWhatTheyOwn) {
    qvGroupNode sort("__ThatSortNode");
    for (const char* name : {"winkerGlow", "halo", "winkerGlow", "winkerGlowX", "winkerGlow"}) {
        auto* node = new qvGroupNode(name);
        if (std::string(name) == "winkerGlow") node->pushChild(0, new qvGroupNode("space"));
        sort.pushChild(0, node);
    }
    EXPECT_EQ(removeWinkerGlows(&sort), 3);
    std::vector<std::string> left;
    for (qvNode* n = sort.childList(0); n; n = n->nextSibling()) left.push_back(n->getName());
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(removeWinkerGlows(&sort), 0);
    EXPECT_EQ(removeWinkerGlows(nullptr), 0);
}

}  // namespace game_world_test
