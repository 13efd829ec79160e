// A world vehicle and its simulation player, before and after its step.
#include "vehicles/traffic/player_sync.h"

#include "ai/rules/player_accessors.h"
#include "ai/rules/present_data.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/present_record.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/world_registries.h"
#include "platform/fs.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_game_link.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/road_network_builder.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/traffic/offences.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/traffic/sync_rules.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// The game's current player is the one the fixture names.
struct CurrentPlayerLink : testkit::RecordingGameLink {
    // Until a test names somebody, the simulation sees no current player; the container's price is
    // worked out for this one.
    PlayerId current = noPlayer();
    PlayerId currentPlayerId() override { return current; }
};

class PlayerSync : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        // The road file has to be in the folder before loadAIWorld reads it, and the players are
        // cleared after loading so that each test starts with its own.
        platform::makeDirectory("ENV");
        ASSERT_TRUE(testkit::RoadNetworkBuilder::chain(2, 100.0).save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
        // The link is a member of the fixture, so the former one is kept and put back before this
        // one is destroyed.
        previous = installVehicleGameLink(&link);
        place.road = RoadId(0);
        place.offset = 0.5;
    }
    void TearDown() override {
        installVehicleGameLink(previous);
        // The start vehicle is global. Left set, it would point to a vehicle of a finished test,
        // and the traffic test, which expects none, would fail.
        setStartVehicle(nullptr);
        clearPlayers();
        shutdownAI();
        VehicleWorld::TearDown();
    }
    // Every player starts at the same place on road 0, whatever the matrix of its vehicle, so a
    // computer driver's vehicle may stand away from its player at first.
    PlayerId player(int kind) {
        AI_Player& p = addPlayer("p");
        p.kind = kind;
        p.setPosition(place);
        return p.selfId;
    }
    // Binding chooses the master by the player's kind: physics for a live player, positioned for a
    // computer one. It doesn't look at the distance to the local vehicle; that waits for the first
    // sync step.
    _Vehicle* vehicle(PlayerId p, const qvMatrix& at = translationMatrix(0, 0, 1.2f)) {
        auto* model = new _SecondCar(200001, scene.room, at, types.car);
        _Vehicle* v = new _Vehicle(&scene.world, model, 0, 0);
        v->player = p;
        bindVehicleToPlayer(*v, *model, p);
        return v;
    }
    CurrentPlayerLink aiLink;
    testkit::RecordingVehicleGameLink link;
    VehicleGameLink* previous = nullptr;
    PositionId place;
};

// Binding alone does all of this, with no sync step: the player's flags turn physical, the vehicle
// becomes the start vehicle, and the controls and an engine start are requested.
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
    // The flags are read anew before each step, since a step can change the vehicle's master and
    // leave an older copy out of date.
    uint32_t flags = checkPlayerId(p);
    EXPECT_EQ(syncVehicleFromPlayer(*v, flags), 1);
    const qvVector first = v->modelOutput.matrix.row[3];
    flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);
    const qvVector second = v->modelOutput.matrix.row[3];
    // first = 0.8 before + 0.2 lane, second = 0.8 first + 0.2 lane.
    const qvVector lane = (first - before * 0.8f) * 5.0f;
    // The lane's point isn't known here, so it is solved from the first step and must explain the
    // second. With 0 before and the lane at 10, the first step gives 2 and the second 0.8 * 2 + 2
    // = 3.6. This holds only while the lane's point stays put between the two steps.
    EXPECT_NEAR(second.x, 0.8f * first.x + 0.2f * lane.x, 1e-3);
    EXPECT_NEAR(second.y, 0.8f * first.y + 0.2f * lane.y, 1e-3);
    // The speed given to the model is a fixed length, not the distance the target moved in the
    // step.
    EXPECT_NEAR(length(v->modelOutput.V), kKinematicTargetSpeed, 1e-3);
}

// The same event as in the slot test, now through a whole sync step: it is taken from the
// vehicle's slots and passed to both the car and the player's record. The flag is left at its
// default, which reads as red.
TEST_F(PlayerSync, ARedLightAheadStopsAKinematicPlayerForOneStep) {
    const PlayerId p = player(kKindDumb);
    _Vehicle* v = vehicle(p);
    VehicleEventRecord red;
    red.kind = kZoneTrafficLight;
    red.count = 1;
    red.values[0] = 12;
    setVehicleEvent(v->zoneEvents, &red, kEventSlotCurrent);
    uint32_t flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);
    EXPECT_DOUBLE_EQ(secondCarOf(*v)->stopDistance, 12);
    // The distance 12 also lands in the cruise speed, while cruising itself is switched off.
    EXPECT_DOUBLE_EQ(playerRecord(p).cruiseSpeed, 12);
    EXPECT_EQ(playerRecord(p).cruiseOn, 0);
    flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);
    // The first step used the event up. With no new one the stop is gone and cruising comes back
    // by itself, so a light that stays red has to report in every step.
    EXPECT_DOUBLE_EQ(secondCarOf(*v)->stopDistance, -1);
    EXPECT_EQ(playerRecord(p).cruiseOn, 1);
}

TEST_F(PlayerSync, TheLocalVehiclesDistanceSwitchesTheMaster) {
    const PlayerId me = player(kKindLive);
    // The followed vehicle is set first because the other's distance is measured to it.
    link.followed = vehicle(me, translationMatrix(0, 0, 1.2f));
    const PlayerId p = player(kKindAI);
    _Vehicle* v = vehicle(p, translationMatrix(50, 0, 1.2f));
    EXPECT_EQ(v->vehinMode, kVehinPositioned);
    uint32_t flags = checkPlayerId(p);
    syncVehicleFromPlayer(*v, flags);  // 50 away: physical
    // 50 lies within the near range, so one step hands the vehicle from the simulation to physics,
    // and the player's flags follow.
    EXPECT_EQ(v->vehinMode, kVehinPhysics);
    EXPECT_TRUE(checkPlayerId(p) & kSyncPhysical);
    EXPECT_TRUE(isNearLocalVehicle(*v));
    EXPECT_FALSE(isFarFromLocalVehicle(*v));
    // The local player's own vehicle is left alone.
    uint32_t mine = checkPlayerId(me);
    // Being followed, this vehicle is at distance 0 from itself; the step still succeeds and
    // leaves it to physics.
    EXPECT_EQ(syncVehicleFromPlayer(*link.followed, mine), 1);
    EXPECT_EQ(link.followed->vehinMode, kVehinPhysics);
}

// The link counts the clears, so a count still at 1 after the racing step and after the other
// player's step shows that neither cleared the flag.
TEST_F(PlayerSync, TheLocalTrucksBookkeepingClearsTheGamesOffenceFlagUnlessRacing) {
    const PlayerId me = player(kKindLive);
    link.followed = vehicle(me);
    uint32_t flags = checkPlayerId(me);
    syncPlayerFromVehicle(*link.followed, flags);
    EXPECT_EQ(link.offenceClears, 1);
    // The player is in no race, so the racing flag is added by hand to otherwise unchanged flags.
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

// The local truck hits a body that is not a vehicle: a container shown by a
// present (object block 231), a roadside object (blocks 201, 202) or
// anything else. The trading world gives the container a price for the
// current player.
class HitBodyCharges : public PlayerSync {
protected:
    void SetUp() override {
        PlayerSync::SetUp();
        // A price needs goods, a destination town and a truck model. The records name them by
        // index 0, so these entries must be the first in their tables; TearDown empties the tables
        // for the next test.
        WorldTables& t = worldTables();
        auto coal = std::make_unique<MerchandiseRecord>();
        coal->displayName = "coal";
        coal->massPerUnit = 100;
        coal->volumePerUnit = 1;
        coal->priceBase = 100;
        t.merchandise.push_back(std::move(coal));
        auto town = std::make_unique<AI_Town>();
        town->setName("town");
        // The node comes from the road network that the base SetUp loads, so that has to run
        // first.
        town->unloadNode = findNodeByName("c1");
        t.towns.push_back(std::move(town));
        auto lorry = std::make_unique<VehicleModel>();
        lorry->index = VehicleId(0);
        lorry->vehicleKind = kVehicleLorry;
        lorry->techIndex = types.lorry;
        t.vehicleModels.push_back(std::move(lorry));
        // The technical table is global, so the lorry's row is saved before its load and body size
        // are overwritten and restored in TearDown.
        savedTech = vehicleTech[types.lorry];
        vehicleTech[types.lorry].cargoAndBodyPickLoad = 10000;
        vehicleTech[types.lorry].bodyHeight = 2;
        vehicleTech[types.lorry].bodySquare = 20;

        me = player(kKindLive);
        AI_Player& record = playerRecord(me);
        record.truck = std::make_unique<VehicleInstance>();
        record.truck->model = VehicleId(0);
        aiLink.current = me;
        link.followed = mine = vehicle(me);
    }
    void TearDown() override {
        vehicleTech[types.lorry] = savedTech;
        presentList().clear();
        worldTables().merchandise.clear();
        worldTables().towns.clear();
        worldTables().vehicleModels.clear();
        PlayerSync::TearDown();
    }
    // The flags carry the present's class, and the object is the id of the body that shows it:
    // 231004 is object 4 of block 231. Each present gets an offer of the same goods to the same
    // town, so class and object alone tell them apart.
    PresentId container(int32_t flags, int32_t object) {
        auto r = std::make_unique<PresentRecord>();
        r->flags = flags;
        r->object = object;
        r->place = place;
        r->offer = std::make_unique<TownOrder>();
        r->offer->merchandise = MerchandiseId(0);
        r->offer->destinationTown = TownId(0);
        return presentList().append(std::move(r));
    }
    // The truck's contact of kind 1 (offence bit 1) with the body.
    const Charge& hit(_MovingItem& body, float impact) {
        // The contact is written into the report by hand instead of being driven into. The charge
        // is returned by reference into the player's record, so it shows later hits and resets
        // too.
        mine->collisionReport.kind = 1;
        mine->collisionReport.severity = impact;
        mine->collisionReport.other = &body;
        uint32_t flags = checkPlayerId(me);
        syncPlayerFromVehicle(*mine, flags);
        return playerRecord(me).violations.accident;
    }

    _Car_V_STR savedTech{};
    PlayerId me;
    _Vehicle* mine = nullptr;
};

TEST_F(HitBodyCharges, AWitnessedHitIsChargedByWhatTheBodyIs) {
    // A police car 50 away sees it all.
    vehicle(player(kKindPolice), translationMatrix(50, 0, 1.2f));
    const PresentId shown = container(kPresentClassContainer, 231004);
    container(kPresentClassMission, 231005);  // a semitrailer with cargo: not a container
    GetPresentData data;
    // The price is asked from the trading world rather than written down, so the test pins the
    // container's share and not the price formula.
    getPresentData(me, shown, data);
    const double price = data.order.price;
    // With a price of 0 the container's row would expect no charge and could not be told from the
    // uncharged bodies.
    ASSERT_GT(price, 100) << "the container's price for the current player";

    constexpr float kImpact = 2;
    struct Case {
        int anmId;
        double charged;
    } cases[] = {
        {231004, kImpact * price * 0.1},  // the container's share of its price
        {231005, 0},                      // shown by a mission, not a container
        {231006, 0},                      // shown by no present
        {201003, kImpact * 300.0},        // roadside objects
        {202001, kImpact * 300.0},
        {150001, 0},  // other blocks
    };
    // One crate serves all rows. Only its id changes, so the charge can depend on nothing else
    // about the body: a roadside object costs 2 * 300 = 600, a container priced at 500 would cost
    // 2 * 500 * 0.1 = 100.
    testkit::TestCrate body(scene, qvVector(0, 8, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anmId);
        // Charges add up in the record, so it is reset before each hit.
        playerRecord(me).violations = ViolationRecord();
        body.anmIndex = c.anmId;
        const Charge& charge = hit(body, kImpact);
        // The tolerance is relative to the charge; where nothing is due it is 0 and the amount
        // must be exactly 0.
        EXPECT_NEAR(charge.amount, c.charged, 1e-6 * c.charged);
        EXPECT_EQ(charge.violationBits, c.charged > 0 ? offenceKindBit(1) : 0);
    }
}

TEST_F(HitBodyCharges, NoWitnessNoCharge) {
    // The only police car is 250 away.
    vehicle(player(kKindPolice), translationMatrix(250, 0, 1.2f));
    container(kPresentClassContainer, 231004);
    testkit::TestCrate body(scene, qvVector(0, 8, 1));
    // Both ids are charged in the test above. Here no reset is needed between them, as the sum has
    // to stay at 0 throughout.
    for (int id : {231004, 201003}) {
        body.anmIndex = id;
        EXPECT_EQ(hit(body, 2).amount, 0) << id;
    }
}

}  // namespace
