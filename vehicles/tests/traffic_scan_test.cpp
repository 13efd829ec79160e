// A computer car's view of the traffic and the speed the world advises the
// simulation for it, on the fixture road with a road network under it.
#include "vehicles/traffic_scan.h"

#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/tests/fake_game_link.h"
#include "engine/anm_registry.h"
#include "platform/fs.h"
#include "testkit/road_network_builder.h"
#include "vehicles/second_car.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

constexpr int32_t kCar = 200003;

class TrafficScanTest : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        platform::makeDirectory("ENV");
        ASSERT_TRUE(testkit::RoadNetworkBuilder::chain(2, 100.0).save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
        place.road = RoadId(0);
        place.offset = 0.3;
        const qvVector t = getTangent(place);
        const float l = length(t);
        forward = qvVector(t.x / l, t.y / l, 0);
        right = qvVector(forward.y, -forward.x, 0);
    }
    void TearDown() override {
        clearPlayers();
        shutdownAI();
        VehicleWorld::TearDown();
    }
    // A simulation car `along` ahead of the place and `across` right of the
    // centre line, moving forward at `speed`.
    _Vehicle* car(float along, float across, float speed, PlayerId player) {
        const qvVector c = getCoordinates(place) + forward * along + right * across;
        qvMatrix m = translationMatrix(c.x, c.y, 1.2f);
        m.row[0] = right;
        m.row[1] = forward;
        auto* model = new _SecondCar(kCar, scene.room, m, types.car);
        _Vehicle* v = new _Vehicle(&scene.world, model, 0, 0);
        model->vehicle = v;
        v->player = player;
        v->V = forward * speed;
        return v;
    }
    PlayerId driver() {
        AI_Player& p = addPlayer("driver");
        p.setPosition(place);
        return p.selfId;
    }
    FakeGameLink aiLink;
    PositionId place;
    qvVector forward, right;
};

TEST_F(TrafficScanTest, FollowsTheNearestFasterVehicleAheadInItsHalf) {
    const PlayerId me = driver();
    _Vehicle* own = car(0, 1, 15, me);
    TrafficScan scan;
    scan.speed = 15;
    scan.traffic = true;
    scan.halfWidth = 5;
    scan.laneWidth = 2.5;
    struct Case {
        float ahead;
        double follow;
    };
    for (const Case& c : {Case{50, 5}, Case{90, 15}, Case{120, 5}}) {
        _Vehicle* other = car(c.ahead, 1, 15, noPlayer());
        double follow = -1;
        // Beyond its safety distance the vehicle takes no strip.
        EXPECT_EQ(scanTraffic(*own, scan, follow), 0) << c.ahead;
        EXPECT_DOUBLE_EQ(follow, c.follow) << c.ahead;
        delete other;
    }
    // Pulling away by more than 1 m/s while the car moves: not looked at.
    _Vehicle* away = car(50, 1, 20, noPlayer());
    double follow = -1;
    scanTraffic(*own, scan, follow);
    EXPECT_DOUBLE_EQ(follow, -1);
    delete away;
    // Close ahead on the other half: its strips are taken, it is not
    // followed.
    _Vehicle* opposite = car(8, -1.25f, 15, noPlayer());
    follow = -1;
    const int strips = scanTraffic(*own, scan, follow);
    EXPECT_NE(strips & 0x0f, 0);
    EXPECT_EQ(strips & 0x1e0, 0);
    EXPECT_DOUBLE_EQ(follow, -1);
    delete opposite;
}

TEST_F(TrafficScanTest, AdvisedSpeedNeedsALoadedCarWithAPlayer) {
    AnmRegistry& registry = *scene.world.anmRegistry();
    registry.addClass(kCar / 1000);
    EXPECT_EQ(getVehicleAdvisedSpeed(registry, kCar), -1);
    registry.createObject(kCar, "tb");
    AnmObject* object = registry.getObject(kCar);
    EXPECT_EQ(getVehicleAdvisedSpeed(registry, kCar), -1);  // not loaded

    _Vehicle* plain = onModel(types.car);
    object->state = AnmObject::kLoaded;
    object->loaded = plain;
    EXPECT_EQ(getVehicleAdvisedSpeed(registry, kCar), -1);  // no driver's model

    _Vehicle* v = car(0, 1, 0, noPlayer());
    object->loaded = v;
    EXPECT_EQ(getVehicleAdvisedSpeed(registry, kCar), -1);  // no player

    v->player = driver();
    _SecondCar& model = *secondCarOf(*v);
    // The road ends 50 ahead, far enough for the cruise speed; traffic is
    // held to 20.
    EXPECT_NEAR(getVehicleAdvisedSpeed(registry, kCar), 30, 1e-9);
    model.trafficSwitch = 1;
    EXPECT_NEAR(getVehicleAdvisedSpeed(registry, kCar), 20, 1e-9);
    model.trafficSwitch = 0;
    model.stopDistance = 8;
    EXPECT_DOUBLE_EQ(getVehicleAdvisedSpeed(registry, kCar), 0);
    object->state = AnmObject::kHasData;
    object->loaded = nullptr;
    registry.reset();
}

TEST_F(TrafficScanTest, TheDriversLaneFollowsItsPlayer) {
    _Vehicle* v = car(0, 1, 0, driver());
    _SecondCar& model = *secondCarOf(*v);
    EXPECT_GE(model.preferredLane, 0);
    EXPECT_LT(model.preferredLane, 4);
    EXPECT_EQ(model.targetHalfLane, 2 * model.preferredLane);
    model.preferredLane = 3;
    EXPECT_EQ(model.pickLane(5.25), 1);
    EXPECT_DOUBLE_EQ(model.laneWidth, 2.625);
    playerRecord(v->player).racerSlot = 3;
    playerRecord(v->player).flags |= kPlayerRacing;
    model.laneWidth = 7;
    EXPECT_EQ(model.pickLane(5.25), -1);
    EXPECT_DOUBLE_EQ(model.laneWidth, 7);  // a racer's lane leaves the width alone
}

}  // namespace
