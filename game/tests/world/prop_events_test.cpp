// The props of a world room as the world events and the game-state messages
// reach them: a module with a mine, a pin, a radar and a petrol station
// registered in the room's own registry, the game's services and message
// link over them, and the room's tasks run frame by frame.
#include "game/world/prop_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/blast_processes.h"
#include "effects/room_effects.h"
#include "effects/weather_blend.h"
#include "effects/weather_region.h"
#include "engine/anm_registry.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/replayed_value.h"
#include "game/links/game_event_services.h"
#include "game/links/game_message_link.h"
#include "game/network/game_message_codec.h"
#include "game/network/game_messages.h"
#include "game/session/wiper_control.h"
#include "game/session/world_objects.h"
#include "game/world/game_world.h"
#include "game/world/mine_contacts.h"
#include "game/world/vehicle_wiring.h"
#include "moving/motion_effect.h"
#include "physics/car_v.h"
#include "platform/byte_writer.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"
#include "testkit/temp_dir.h"

namespace {

constexpr int kMine = 1005, kPin = 2001, kRadar = 3002, kStation = 4000;

std::vector<std::pair<int, std::vector<uint8_t>>> sent;
GameWorld* theRoom = nullptr;

std::vector<int> valuesSent(int message, int id) {
    std::vector<int> out;
    for (const auto& [m, record] : sent) {
        int32_t gotId = 0, value = 0;
        if (m == message && decodeObjectState(record.data(), record.size(), gotId, value) && gotId == id)
            out.push_back(value);
    }
    return out;
}

template <class T>
std::vector<T*> tasksOf(TaskManager& tasks, const char* name) {
    std::vector<T*> out;
    for (qvObject* o = tasks.firstTask(); o; o = o->next()) {
        auto* task = static_cast<Task*>(o);
        if (task->name() && std::string(task->name()) == name)
            if (T* t = dynamic_cast<T*>(task)) out.push_back(t);
    }
    return out;
}

template <class T>
T* findTask(TaskManager& tasks, const char* name) {
    const std::vector<T*> all = tasksOf<T>(tasks, name);
    return all.empty() ? nullptr : all.front();
}

class PropEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        dir.write("truck.ini", "[ENV]\nfullscreen=off\n");
        base = std::make_unique<qvView>(640, 480, 2, 0);
        world = std::make_unique<GameWorld>(base.get(), SurfaceRect{0, 90, 640, 390}, "truck.ini");
        theRoom = world.get();
        sent.clear();
        WorldObjectLink link;
        link.worldTime = [] { return theRoom->totalTime; };
        link.sendsStates = [] { return true; };
        link.sendObjectState = [](int message, const std::vector<uint8_t>& record) {
            sent.emplace_back(message, record);
        };
        installWorldObjectLink(link);

        registry = world->anmRegistry();
        for (int cls : {1, 2, 3, 4}) registry->addClass(cls);
        registry->createStateMod("aa");
        registry->loadModule("aa");
        installWorldObjectHooks(registry, false);
        // The mine's reference is placed by a space of its own.
        room = new RoomNode("room_aa_000");
        module.addTopLevelNode(room);
        minePlace.setMatrix(translationMatrix(10, 20, 0), qvSpace::kAbsolute);
        for (const char* name : {"anmobj0001005", "anmobj0002001", "anmobj0003002", "anmobj0004000"}) {
            auto* ref = new qvObjectRef(name);
            room->pushChild(0, ref);
            NameTable::define(name, static_cast<qvNode*>(ref));
            if (std::string(name) == "anmobj0001005") ref->space = &minePlace;
        }
        ASSERT_EQ(registerModuleObjects(module, {registry, "aa", false, 1, 0}), 4);
        startPropTask();
    }
    void TearDown() override {
        roomEffects().room = nullptr;
        registry->unloadModule("aa");
        uninstallWorldObjectHooks();
        installWorldObjectLink(WorldObjectLink{});
        world.reset();
        base.reset();
        NameTable::clear();
        theRoom = nullptr;
        setWarningLogName("warn.log");
    }
    // Frames of the room's tasks, `seconds` of world time each.
    void frames(int n, double seconds = 0.1) {
        for (int i = 0; i < n; ++i) {
            world->totalTime += seconds;
            world->tasks().tick();
        }
    }
    int message(int id, int object, int value) {
        const std::vector<uint8_t> body = encodeObjectState(object, value);
        return onGameMessage(id, body.data(), static_cast<int>(body.size()), 0, link);
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<qvView> base;
    std::unique_ptr<GameWorld> world;
    AnmRegistry* registry = nullptr;
    qvModule module{"aa"};
    RoomNode* room = nullptr;
    qvSpace minePlace{"mine_place"};
    GameEventServices services;
    GameMessageLink link;
};

TEST_F(PropEventsTest, AFlashedSpeedCameraGoesDarkAfterThreeSeconds) {
    bool disabled = true, flashing = true;
    ASSERT_TRUE(services.speedCamera(kRadar, disabled, flashing));
    EXPECT_FALSE(disabled);
    EXPECT_FALSE(flashing);
    // Only a loaded radar is a speed camera.
    EXPECT_FALSE(services.speedCamera(kPin, disabled, flashing));
    EXPECT_FALSE(services.speedCamera(3499, disabled, flashing));

    services.flashSpeedCamera(kRadar);
    ASSERT_TRUE(services.speedCamera(kRadar, disabled, flashing));
    EXPECT_TRUE(flashing);
    frames(29);
    EXPECT_EQ(loadedProp(kRadar)->state(), 1);
    frames(3);
    EXPECT_EQ(loadedProp(kRadar)->state(), 0);
    EXPECT_EQ(valuesSent(kMessageRadarState, kRadar), (std::vector<int>{1, 0}));
}

TEST_F(PropEventsTest, ATriggeredMineBurnsASecondAndIsSpent) {
    bool armed = false;
    int state = -1;
    ASSERT_TRUE(services.mine(kMine, armed, state));
    EXPECT_TRUE(armed);
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(services.mine(kStation, armed, state));

    services.setMineState(kMine, 2);
    services.activateMine(kMine);
    frames(5);
    EXPECT_EQ(loadedProp(kMine)->state(), 2);
    frames(7);
    ASSERT_TRUE(services.mine(kMine, armed, state));
    EXPECT_FALSE(armed);
    EXPECT_EQ(state, 3);
    // Every run told its state; the last one the spent mine's.
    const std::vector<int> told = valuesSent(kMessageMineState, kMine);
    ASSERT_GE(told.size(), 4u);
    EXPECT_EQ(told.back(), 3);
}

TEST_F(PropEventsTest, AMineExplodesWhereItLiesInItsRoom) {
    services.mineExplosion(kMine);
    auto* puff = findTask<PuffEffect>(world->tasks(), "motion");
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->room, room);
    EXPECT_FLOAT_EQ(puff->node.position.x, 10.0f);
    EXPECT_FLOAT_EQ(puff->node.position.y, 20.0f);
    // Other props do not explode.
    services.mineExplosion(kPin);
    EXPECT_EQ(tasksOf<PuffEffect>(world->tasks(), "motion").size(), 1u);
}

TEST_F(PropEventsTest, ReceivedStatesAreTakenWithoutBeingSentBack) {
    // The pin and the station tell their own changes...
    setPinObjectState(1, 1);
    EXPECT_EQ(valuesSent(kMessagePinState, kPin), (std::vector<int>{0, 1}));
    sent.clear();
    // ...but not what another station told them.
    EXPECT_EQ(message(kMsgAmbushState, kPin, 0), 1);
    EXPECT_EQ(loadedProp(kPin)->state(), 0);
    EXPECT_EQ(message(kMsgPumpState, kStation, 0x14), 1);
    EXPECT_EQ(services.pumpState(kStation), 0x14);
    EXPECT_EQ(message(kMsgCameraState, kRadar, 1), 1);
    EXPECT_EQ(loadedProp(kRadar)->state(), 1);
    EXPECT_TRUE(sent.empty());
    // Ids of nothing loaded are ignored.
    EXPECT_EQ(message(kMsgPumpState, 4499, 3), 1);
    EXPECT_EQ(services.pumpState(4499), -1);
}

TEST_F(PropEventsTest, AMineStateTwoExplodesItAndOneDoesNot) {
    message(kMsgMineState, kMine, 1);
    EXPECT_EQ(loadedProp(kMine)->state(), 1);
    EXPECT_EQ(findTask<PuffEffect>(world->tasks(), "motion"), nullptr);
    message(kMsgMineState, kMine, 2);
    EXPECT_EQ(loadedProp(kMine)->state(), 2);
    EXPECT_NE(findTask<PuffEffect>(world->tasks(), "motion"), nullptr);
    EXPECT_TRUE(sent.empty());
}

TEST_F(PropEventsTest, AnUnloadedMineKeepsTheStateInItsRecord) {
    registry->unloadModule("aa");
    EXPECT_EQ(loadedProp(kMine), nullptr);
    message(kMsgMineState, kMine, 1);
    PropRecord record;
    const std::vector<uint8_t>& data = registry->getObject(kMine)->data;
    ASSERT_TRUE(readPropRecord(data.data(), data.size(), record));
    EXPECT_EQ(record.state, 1);
    // A radar's record keeps no state: nothing to take while unloaded.
    EXPECT_EQ(message(kMsgCameraState, kRadar, 1), 1);
    registry->loadModule("aa");
    EXPECT_EQ(loadedProp(kMine)->state(), 1);
    EXPECT_EQ(loadedProp(kRadar)->state(), 0);
}

TEST_F(PropEventsTest, APumpReportsToItsStationOnlyWhileTheStationIsLoaded) {
    roomEffects().room = world.get();
    EXPECT_EQ(services.pumpState(kStation), 0);
    services.startPumpBlast(kStation, 1);
    auto* blast = findTask<BlowProcessBenzo>(world->tasks(), "BlowProcessBenzo");
    ASSERT_NE(blast, nullptr);
    // The fire took pump 1: bit 2 set, the change told.
    EXPECT_EQ(blast->callback(1, 0, blast->station), 0);
    EXPECT_EQ(services.pumpState(kStation), 0x4);
    EXPECT_EQ(valuesSent(kMessagePetrolState, kStation), (std::vector<int>{0, 0x4}));
    // Asked again, the pump had burnt.
    EXPECT_EQ(blast->callback(1, 1, blast->station), 1);
    // The station unloads while its pumps burn: the reports find nothing.
    registry->unloadModule("aa");
    EXPECT_EQ(blast->callback(2, 2, blast->station), 1);
    EXPECT_EQ(blast->callback(2, 0, blast->station), 1);
}

// A wheel on the ground within reach of a laid mine reports it to the
// model; the vehicle's step hands the model's token to the game's trigger,
// which sets the mine off where it lies; spent, it lets the wheels pass.
TEST_F(PropEventsTest, AWheelOnALaidMineSetsItOff) {
    installGameEventServices();
    ASSERT_NE(gameHooks().triggerMine, nullptr);
    _Car_V model;
    const float mass = 9000.0f;
    const qvVector mineAt(10, 20, 0);

    // Not laid by its ambush (state 0): no mine to meet.
    EXPECT_TRUE(laidMines().empty());
    ASSERT_TRUE(setMineObjectState(5, 1));
    const std::vector<MinePlace> laid = laidMines();
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0].objectId, kMine);
    EXPECT_FLOAT_EQ(laid[0].at.x, 10.0f);
    EXPECT_FLOAT_EQ(laid[0].at.y, 20.0f);
    // Unloaded with its module it is not there; loaded again it lies laid.
    registry->unloadModule("aa");
    EXPECT_TRUE(laidMines().empty());
    registry->loadModule("aa");
    EXPECT_EQ(laidMines().size(), 1u);

    struct Case {
        const char* name;
        qvVector point;
        bool onGround;
        bool met;
    } cases[] = {
        {"a wheel in the air over it", mineAt, false, false},
        {"a wheel beside it", mineAt + qvVector(1.5f, 0, 0), true, false},
        {"a wheel on it", mineAt + qvVector(0.6f, 0.3f, 0), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.mineHit = model.mineContact = 0;
        model.wheel[1].point = c.point;
        model.wheel[1].onGround = c.onGround ? 1 : 0;
        EXPECT_EQ(reportMineUnderWheels(model, 4, mass, laid), c.met);
        EXPECT_EQ(model.mineHit != 0, c.met);
        EXPECT_EQ(model.mineContact != 0, c.met);
    }
    // Only the model's first wheels count.
    model.mineHit = 0;
    EXPECT_FALSE(reportMineUnderWheels(model, 1, mass, laid));
    ASSERT_TRUE(reportMineUnderWheels(model, 4, mass, laid));
    EXPECT_FLOAT_EQ(model.mineHitPoint.x, 10.0f);
    EXPECT_FLOAT_EQ(model.mineHitVector.z * 25.0f / mass, kMineThrowSpeed);
    EXPECT_EQ(model.mineContactKind, 1);

    // The vehicle's step gives the token to the trigger: the mine goes off.
    gameHooks().triggerMine(model.mineObject);
    EXPECT_EQ(loadedProp(kMine)->state(), 2);
    ASSERT_NE(findTask<PuffEffect>(world->tasks(), "motion"), nullptr);
    EXPECT_FLOAT_EQ(findTask<PuffEffect>(world->tasks(), "motion")->node.position.y, 20.0f);
    // Exploding, then spent: no more a mine to meet.
    EXPECT_TRUE(laidMines().empty());
    frames(12);
    EXPECT_EQ(loadedProp(kMine)->state(), 3);
    model.mineHit = 0;
    reportMineContacts();
    EXPECT_FALSE(reportMineUnderWheels(model, 4, mass, laidMines()));

    gameHooks().triggerMine = nullptr;
    setWorldEventServices(nullptr);
}

TEST(GameMessageLinkTest, AReplayedClockRecordSetsTheRegionsPreset) {
    resetWeatherBlend();
    gameOptions().recordingMode = kRecordReplay;
    GameMessageLink link;
    platform::ByteWriter body;
    body.f32(10.0f);
    body.f32(0.25f);
    body.i32(5);
    weatherBlend.regionBlend = 0.75;
    onGameMessage(kMsgClock, body.data().data(), static_cast<int>(body.size()), 0, link);
    EXPECT_EQ(currentWeatherPreset(), 5);
    EXPECT_DOUBLE_EQ(weatherBlend.regionBlend, 0.75);
    // A boundary node naming no preset changes nothing.
    GameEventServices services;
    services.setWeatherState(-1, 0.5);
    EXPECT_EQ(currentWeatherPreset(), 5);
    services.setWeatherState(2, 0.5);
    EXPECT_EQ(currentWeatherPreset(), 2);
    gameOptions() = GameOptions{};
    resetWeatherBlend();
}

TEST_F(PropEventsTest, AReplayFollowsTheRecordedTruckAndWipers) {
    gameOptions().recordingMode = kRecordReplay;
    const std::vector<uint8_t> truck = encodeFollowedTruck(100003);
    onGameMessage(kMsgFollowedTruck, truck.data(), static_cast<int>(truck.size()), 0, link);
    EXPECT_EQ(replayedPlayerTruckId(), 100003);

    // The wipers keep their state until the recording names one.
    const GameHooks savedHooks = gameHooks();
    const WiperLink savedWipers = wiperLink();
    installGameMessageLink();
    WiperLink replaying = wiperLink();
    replaying.replaying = [] { return true; };
    installWiperLink(replaying);
    resetReplayedValue();
    WiperControl wipers;
    EXPECT_FALSE(wipers.takeKey());
    EXPECT_EQ(wipers.state, 1);
    const std::vector<uint8_t> off = encodeReplayedValue(0);
    onGameMessage(kMsgReplayedValue, off.data(), static_cast<int>(off.size()), 0, link);
    EXPECT_TRUE(wipers.takeKey());
    EXPECT_EQ(wipers.state, 0);
    setGameMessageServices(nullptr);
    installGameHooks(savedHooks);
    installWiperLink(savedWipers);
    gameOptions() = GameOptions{};
}

}  // namespace
