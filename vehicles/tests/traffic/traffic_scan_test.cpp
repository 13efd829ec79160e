// A computer car's view of the traffic and the speed the world advises the
// simulation for it, on the fixture road with a road network under it.
#include "vehicles/traffic/traffic_scan.h"

#include "engine/anm_registry.h"
#include "vehicles/tests/road_car_world.h"

namespace {

using TrafficScanTest = vehicletest::RoadCarWorld;
constexpr int32_t kCar = vehicletest::kRoadCar;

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

// Of two vehicles ahead in the car's half at one distance, the one first in
// the vehicle list (the newer) is followed; a vehicle just within the
// scan's reach is followed, one just beyond it is not looked at.
TEST_F(TrafficScanTest, TheFirstInTheListOfTwoAtOneDistanceIsFollowedWithinTheReach) {
    const PlayerId me = driver();
    _Vehicle* own = car(0, 2, 15, me);
    TrafficScan scan;
    scan.speed = 15;
    scan.traffic = true;
    scan.halfWidth = 5;
    scan.laneWidth = 2.5;
    _Vehicle* older = car(50, 0.5f, 12, noPlayer());
    _Vehicle* newer = car(50, 3.5f, 14, noPlayer());
    double follow = -1;
    scanTraffic(*own, scan, follow);
    EXPECT_DOUBLE_EQ(follow, 4);
    delete newer;
    follow = -1;
    scanTraffic(*own, scan, follow);
    EXPECT_DOUBLE_EQ(follow, 2);
    delete older;

    struct Case {
        float ahead;
        double follow;
    };
    for (const Case& c : {Case{149, 5}, Case{151, -1}}) {
        _Vehicle* other = car(c.ahead, 2, 15, noPlayer());
        follow = -1;
        scanTraffic(*own, scan, follow);
        EXPECT_DOUBLE_EQ(follow, c.follow) << c.ahead;
        delete other;
    }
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
