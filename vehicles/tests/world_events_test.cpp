// The world's side of the simulation's player messages.
#include "vehicles/world_events.h"

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/tests/fake_game_link.h"
#include "engine/anm_registry.h"
#include "platform/fs.h"
#include "testkit/anm_obj_record_writer.h"
#include "testkit/road_network_builder.h"
#include "vehicles/anm_obj_record.h"
#include "vehicles/race_lanes.h"
#include "vehicles/second_car.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// Sends player events to onWorldEvent and checks both its answer and what became of the player's
// truck. The fixture builds a one-road world, a registry with the player trucks' class and one AI
// player. For an unloaded truck an event shows up in the object's stored bytes, which recordOf
// parses again; lane wishes instead reach the driver's model of a loaded vehicle. Objects are made
// by truck() in the tests that need one.
constexpr int32_t kTruck = 100007;

// Counted at namespace scope because the time-out hook captures nothing. SetUp does not clear it,
// so a test zeroes it before counting.
int timeOuts = 0;

class WorldEvents : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder network("tb");
        network.road(network.node("c0", {0, 0, 0}), network.node("c1", {100, 0, 0}));
        // The road file must be on disk before loadAIWorld reads the directory.
        ASSERT_TRUE(network.save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
        registry = scene.world.anmRegistry();
        registry->addClass(kAnmBlockPlayerTrucks);
        WorldEventGame game;
        game.registry = registry;
        game.timeOut = [] { ++timeOuts; };
        installWorldEventGame(game);
        resetWorldEvents();
        AI_Player& p = addPlayer("trucker");
        p.kind = kKindAI;
        PositionId place;
        // The network's only road, so the player has a valid place from which lane and start
        // matrices can be worked out.
        place.road = RoadId(0);
        place.offset = 0.5;
        p.setPosition(place);
        player = p.selfId;
    }
    void TearDown() override {
        // Swaps the hooks for an empty set first, so that the world events no longer hold the
        // registry while it is reset and the world goes down.
        installWorldEventGame(WorldEventGame());
        registry->reset();
        clearPlayers();
        shutdownAI();
        VehicleWorld::TearDown();
    }
    // Makes an object that has data but no loaded vehicle, and binds it to the player. The object
    // must exist before its data is set.
    AnmObject* truck() {
        testkit::AnmObjRecordBytes r;
        r.model = types.car;  // the fixture car has a cluster for variant 0
        r.room = "room_old";
        // Far off the 100 long road, so a matrix rewritten by an event cannot be mistaken for this
        // one; the room name serves the same purpose.
        r.matrix = translationMatrix(900, 0, 0);
        const std::vector<uint8_t> bytes = testkit::anmObjRecord(r);
        registry->createObject(kTruck, "tb");
        registry->setObjectData(kTruck, "tb", 300, bytes.data());
        setPlayerVehicle(player, kTruck);
        return registry->getObject(kTruck);
    }
    // Parses the bytes as they are now, so call it after the event under test. A null answer from
    // the reader means the record was read.
    AnmObjRecord recordOf(const AnmObject& o) {
        AnmObjRecord r;
        EXPECT_EQ(readAnmObjRecord(o.data.data(), o.data.size(), 1000, &r), nullptr);
        return r;
    }
    FakeGameLink aiLink;
    AnmRegistry* registry = nullptr;
    PlayerId player;
};

TEST_F(WorldEvents, IgnoredKindsAnswerMinusOne) {
    for (int kind : {0, 2, 3, 6, 8, 9, 10, 16, 18})
        EXPECT_EQ(onWorldEvent(player, kind, nullptr), -1) << kind;
    timeOuts = 0;
    // The time-out event also answers -1, yet it calls the hook once, so the answer alone does not
    // show that nothing happened.
    EXPECT_EQ(onWorldEvent(player, kEventTimeOut, nullptr), -1);
    EXPECT_EQ(timeOuts, 1);
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, nullptr), -1);  // no record
}

TEST_F(WorldEvents, PlacedOnTheRoadMovesAnUnloadedTruckToLaneZero) {
    AnmObject* o = truck();
    EXPECT_EQ(onWorldEvent(player, kEventPlacedOnRoad, nullptr), 0);
    const AnmObjRecord r = recordOf(*o);
    const qvMatrix expected = playerLaneMatrix(player);
    EXPECT_FLOAT_EQ(r.matrix.row[3].x, expected.row[3].x);
    EXPECT_FLOAT_EQ(r.matrix.row[3].y, expected.row[3].y);
    EXPECT_EQ(r.roomName, "room_old");  // the room stays
}

TEST_F(WorldEvents, AMovedPlayersTruckGoesToItsRoadsRoomAndModule) {
    AnmObject* o = truck();
    EXPECT_EQ(onWorldEvent(player, kEventPlayerMoved, nullptr), 0);
    LocalRoadParameters road;
    // Fills in the road's room and module names as well as returning the matrix, so it has to run
    // before they are compared.
    const qvMatrix m = playerStartMatrix(player, road, false);
    const AnmObjRecord r = recordOf(*o);
    EXPECT_EQ(r.roomName, road.roomName);
    EXPECT_FLOAT_EQ(r.matrix.row[3].x, m.row[3].x);
    EXPECT_STREQ(o->moduleName(), road.moduleName);
}

TEST_F(WorldEvents, APlayerWhoLeavesLosesItsObject) {
    truck();
    EXPECT_EQ(onWorldEvent(player, kEventPlayerLeaves, nullptr), -1);
    EXPECT_EQ(registry->getObject(kTruck), nullptr);
    // Leaving again with the object already gone gives the same answer.
    EXPECT_EQ(onWorldEvent(player, kEventPlayerLeaves, nullptr), -1);
}

TEST_F(WorldEvents, ASavedGamesTruckIsBoundToItsPlayerAgain) {
    AnmObject* o = truck();
    const std::vector<uint8_t> before = o->data;
    EXPECT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
    const AnmObjRecord r = recordOf(*o);
    EXPECT_TRUE(r.player == player);
    EXPECT_EQ(r.roomName, "room_old");
    EXPECT_TRUE(o->flags & AnmObject::kLoadOnRequest);  // not the local player's
    EXPECT_EQ(localPlayerTruckId(), -1);
    // Another station's driver gets no truck here.
    playerRecord(player).flags |= kPlayerRemoteDriver;
    // The answer is 0 here too; the difference shows in the player's record, which ends up with no
    // vehicle id.
    EXPECT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
    EXPECT_EQ(playerRecord(player).qvId, -1);
}

TEST_F(WorldEvents, LaneWishesReachALoadedDriver) {
    AnmObject* o = truck();
    auto* model = new _SecondCar(kTruck, scene.room, translationMatrix(0, 0, 1.2f), types.smallLorry);
    _Vehicle* v = new _Vehicle(&scene.world, model, 0, 0);
    // Vehicle and model point at each other: the constructor takes the model, and the way back is
    // set by hand.
    model->vehicle = v;
    v->player = player;
    // State and pointer are set together to pass the object off as loaded, with no loading run.
    o->state = AnmObject::kLoaded;
    o->loaded = v;
    model->laneWidth = 1.0;  // the fixture road is 4 wide: two lanes of 1 in the half
    EXPECT_EQ(onWorldEvent(player, kEventOuterLane, nullptr), 0);
    EXPECT_EQ(model->preferredLane, 1);
    // Half-lanes count twice as fast as lanes, so lane 1 is half-lane 2 and lane 0 is half-lane 0.
    EXPECT_EQ(model->targetHalfLane, 2);
    EXPECT_TRUE(model->laneFlags & kLaneFixed);
    EXPECT_EQ(onWorldEvent(player, kEventInnerLane, nullptr), 0);
    EXPECT_EQ(model->preferredLane, 0);
    EXPECT_EQ(model->targetHalfLane, 0);
    EXPECT_EQ(onWorldEvent(player, kEventFreeLane, nullptr), 0);
    EXPECT_FALSE(model->laneFlags & kLaneFixed);
    // The lane given to a freed driver is not pinned down: only the range 0 to 3 and the doubling
    // to half-lanes are checked.
    EXPECT_GE(model->preferredLane, 0);
    EXPECT_LT(model->preferredLane, 4);
    EXPECT_EQ(model->targetHalfLane, 2 * model->preferredLane);
    // Undoes the pretended loading, so the registry's reset in TearDown meets an object with data
    // alone.
    o->state = AnmObject::kHasData;
    o->loaded = nullptr;
}

}  // namespace
