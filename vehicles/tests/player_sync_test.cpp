// A world vehicle and its simulation player, before and after its step.
#include "vehicles/player_sync.h"

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/tests/fake_game_link.h"
#include "platform/fs.h"
#include "testkit/road_network_builder.h"
#include "vehicles/offences.h"
#include "vehicles/second_car.h"
#include "vehicles/sync_rules.h"
#include "vehicles/tests/recording_game_link.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle_game_link.h"

namespace {

// Exercises the exchange between a simulation player and its vehicle in both directions:
// syncVehicleFromPlayer moves or switches the vehicle, and syncPlayerFromVehicle does the
// bookkeeping the other way. Each test adds a player of some kind, builds a car bound to it, asks
// checkPlayerId for the step's flags and hands those flags to the sync call. The order matters,
// because binding already picks the vehicle's mode from the player, and the flags reflect the mode
// at the moment they are asked for. The simulation world, player list, start vehicle and installed
// game link outlive a single test, so setup and teardown reset them.
class PlayerSync : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        platform::makeDirectory("ENV");
        // The road file has to exist before loadAIWorld is pointed at the same directory, and a
        // failed save ends the setup here.
        ASSERT_TRUE(testkit::RoadNetworkBuilder::chain(2, 100.0).save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
        // The link already installed itself when the fixture was constructed. Installing it again
        // makes it the active one whatever the base setup did, and teardown puts back what was
        // active at this point.
        previous = installVehicleGameLink(&link);
        place.road = RoadId(0);
        place.offset = 0.5;
    }
    void TearDown() override {
        installVehicleGameLink(previous);
        // The human driver's test leaves its vehicle registered as the start vehicle. Without this
        // reset, the traffic test's check for nullptr would depend on the order of the tests.
        setStartVehicle(nullptr);
        clearPlayers();
        shutdownAI();
        VehicleWorld::TearDown();
    }
    PlayerId player(int kind) {
        AI_Player& p = addPlayer("p");
        // The kind must be set before vehicle() binds a car to this player: right after binding, a
        // kKindLive player's car is in physics mode and a kKindDumb one's is positioned.
        p.kind = kind;
        p.setPosition(place);
        return p.selfId;
    }
    _Vehicle* vehicle(PlayerId p, const qvMatrix& at = translationMatrix(0, 0, 1.2f)) {
        auto* model = new _SecondCar(200001, scene.room, at, types.car);
        _Vehicle* v = new _Vehicle(&scene.world, model, 0, 0);
        // The constructor is not given the player, so the id is stored by hand before the binding
        // and the later sync calls use the vehicle.
        v->player = p;
        bindVehicleToPlayer(*v, *model, p);
        return v;
    }
    FakeGameLink aiLink;
    vehicletest::RecordingGameLink link;
    VehicleGameLink* previous = nullptr;
    PositionId place;
};

TEST_F(PlayerSync, AHumanDriversVehicleIsPhysicalAndStartsTheGame) {
    const PlayerId me = player(kKindLive);
    _Vehicle* v = vehicle(me);
    EXPECT_EQ(v->vehinMode, kVehinPhysics);
    EXPECT_TRUE(checkPlayerId(me) & kSyncPhysical);
    EXPECT_EQ(startVehicle(), v);
    EXPECT_EQ(secondCarOf(*v)->driverControls, 1);
    EXPECT_EQ(secondCarOf(*v)->engineStartRequest, 1);
}

TEST_F(PlayerSync, TrafficIsLedByTheSimulation) {
    const PlayerId p = player(kKindDumb);
    _Vehicle* v = vehicle(p);
    EXPECT_EQ(v->vehinMode, kVehinPositioned);
    EXPECT_FALSE(checkPlayerId(p) & kSyncPhysical);
    EXPECT_EQ(secondCarOf(*v)->trafficSwitch, 1);
    EXPECT_EQ(secondCarOf(*v)->driverControls, 0);
    EXPECT_EQ(startVehicle(), nullptr);

    // Each step the target moves a fifth of the way to the lane's point.
    const qvVector before = v->modelOutput.matrix.row[3];
    // Flags are fetched anew before each step, since the sync call takes them as a modifiable
    // variable and the mode may have changed.
    uint32_t flags = checkPlayerId(p);
    EXPECT_EQ(syncVehicleFromPlayer(*v, flags), 1);
    const qvVector first = v->modelOutput.matrix.row[3];
    flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);
    const qvVector second = v->modelOutput.matrix.row[3];
    // first = 0.8 before + 0.2 lane, second = 0.8 first + 0.2 lane.
    const qvVector lane = (first - before * 0.8f) * 5.0f;
    // The lane's point is solved from the first step, not read, so it must stay put between the
    // two calls. With before 0 and first 2 it is 2 * 5 = 10, and second must be 1.6 + 2 = 3.6.
    EXPECT_NEAR(second.x, 0.8f * first.x + 0.2f * lane.x, 1e-3);
    EXPECT_NEAR(second.y, 0.8f * first.y + 0.2f * lane.y, 1e-3);
    EXPECT_NEAR(length(v->modelOutput.V), kKinematicTargetSpeed, 1e-3);
}

TEST_F(PlayerSync, ARedLightAheadStopsAKinematicPlayerForOneStep) {
    const PlayerId p = player(kKindDumb);
    _Vehicle* v = vehicle(p);
    VehicleEventRecord red;
    red.kind = kZoneTrafficLight;
    red.count = 1;
    red.values[0] = 12;
    // The event is set once only. The first sync uses it up, so the second one finds no light and
    // returns stopDistance to -1, the value for no stop ahead.
    setVehicleEvent(v->zoneEvents, &red, kEventSlotCurrent);
    uint32_t flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);
    EXPECT_DOUBLE_EQ(secondCarOf(*v)->stopDistance, 12);
    // The light's distance of 12 lands in cruiseSpeed as well as in stopDistance, while cruiseOn
    // drops to 0.
    EXPECT_DOUBLE_EQ(playerRecord(p).cruiseSpeed, 12);
    EXPECT_EQ(playerRecord(p).cruiseOn, 0);
    flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);
    EXPECT_DOUBLE_EQ(secondCarOf(*v)->stopDistance, -1);
    EXPECT_EQ(playerRecord(p).cruiseOn, 1);
}

TEST_F(PlayerSync, TheLocalVehiclesDistanceSwitchesTheMaster) {
    const PlayerId me = player(kKindLive);
    // The followed vehicle is the reference for the distance checks, so it must be set before the
    // other car is synced.
    link.followed = vehicle(me, translationMatrix(0, 0, 1.2f));
    const PlayerId p = player(kKindAI);
    _Vehicle* v = vehicle(p, translationMatrix(50, 0, 1.2f));
    EXPECT_EQ(v->vehinMode, kVehinPositioned);
    uint32_t flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);  // 50 away: physical
    EXPECT_EQ(v->vehinMode, kVehinPhysics);
    EXPECT_TRUE(checkPlayerId(p) & kSyncPhysical);
    EXPECT_TRUE(isNearLocalVehicle(*v));
    EXPECT_FALSE(isFarFromLocalVehicle(*v));
    // The local player's own vehicle is left alone.
    uint32_t mine = checkPlayerId(me);
    EXPECT_EQ(syncVehicleFromPlayer(*link.followed, mine), 1);
    EXPECT_EQ(link.followed->vehinMode, kVehinPhysics);
}

TEST_F(PlayerSync, TheLocalTrucksBookkeepingClearsTheGamesOffenceFlagUnlessRacing) {
    const PlayerId me = player(kKindLive);
    link.followed = vehicle(me);
    uint32_t flags = checkPlayerId(me);
    syncPlayerFromVehicle(*link.followed, flags);
    EXPECT_EQ(link.offenceClears, 1);
    // Vehicle and flags are the same as before except for the racing bit, so that bit alone
    // explains why the count stays at 1.
    uint32_t racing = flags | kSyncRacing;
    syncPlayerFromVehicle(*link.followed, racing);
    EXPECT_EQ(link.offenceClears, 1);
    // Nobody else's step touches it.
    const PlayerId p = player(kKindAI);
    _Vehicle* other = vehicle(p, translationMatrix(30, 0, 1.2f));
    uint32_t theirs = checkPlayerId(p);
    syncPlayerFromVehicle(*other, theirs);
    EXPECT_EQ(link.offenceClears, 1);
}

}  // namespace
