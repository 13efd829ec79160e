// A computer player's car driving on the fixture road: the lane and speed
// it sets its controls for, the turn-around when it faces against its road,
// the reverse mode running out, the local truck's distance from the road
// edge, and the fatal disagreement between car and player.
#include <cmath>
#include <vector>

#include "ai/world/ai_player.h"
#include "engine/warning_log.h"
#include "moving/moving_world.h"
#include "vehicles/road_probe.h"
#include "vehicles/tests/recording_game_link.h"
#include "vehicles/tests/road_car_world.h"
#include "vehicles/vehicle_type_nodes.h"

namespace {

using vehicletest::kRoadCar;

class SecondCarRunTest : public vehicletest::RoadCarWorld {
protected:
    void SetUp() override {
        RoadCarWorld::SetUp();
        scene.world.frameStep = 0.04;
    }
    // A computer car of a player that owns it, `across` right of the
    // centre line, standing.
    _SecondCar& computerCar(float across) {
        const PlayerId player = driver();
        playerRecord(player).setQvId(kRoadCar);
        _Vehicle* v = car(0, across, 0, player);
        _SecondCar& c = *secondCarOf(*v);
        c.preferredLane = 0;
        return c;
    }
};

TEST_F(SecondCarRunTest, DrivesOffTowardsItsLaneFromStandstill) {
    _SecondCar& c = computerCar(-1.0f);  // left of the centre line
    c.driveMode = kDriveStop;
    c.run();
    EXPECT_EQ(c.driveMode, kDriveOn);
    EXPECT_EQ(c.targetHalfLane, 0);
    // The target line lies to its right: it steers right and gives gas.
    EXPECT_GT(c.lateralError, 0);
    EXPECT_LT(c.cmd.analogSteer, 0);
    EXPECT_GT(c.cmd.analogThrottle, 0);
    EXPECT_EQ(c.cmd.analogBrake, 0);
}

TEST_F(SecondCarRunTest, HeldCarsBrakeAndWaitingPlayersStand) {
    _SecondCar& held = computerCar(1.75f);
    held.driveFlags = 0x1;  // a police hold
    held.run();
    EXPECT_EQ(held.driveMode, kDriveStop);
    EXPECT_GT(held.cmd.analogBrake, 0);
    EXPECT_EQ(held.cmd.analogThrottle, 0);

    held.driveFlags = 0;
    playerRecord(held.vehicle->player).flags |= 0x4;  // waiting
    held.driveMode = kDriveIdle;
    held.run();
    EXPECT_EQ(held.cmd.analogBrake, 1);
    EXPECT_EQ(held.cmd.analogThrottle, 0);
    EXPECT_EQ(held.driveMode, kDriveIdle);  // the driver is not asked
}

TEST_F(SecondCarRunTest, TurnsRoundWhenFacingAgainstItsRoad) {
    _SecondCar& c = computerCar(1.75f);
    c.driveMode = kDriveOn;
    // Face the other way.
    qvMatrix m = c.vehicle->getM();
    m.row[0] = m.row[0] * -1.0f;
    m.row[1] = m.row[1] * -1.0f;
    c.vehicle->placeAt(scene.room, m);
    c.placeAt(scene.room, m);
    c.run();
    EXPECT_EQ(c.driveMode, kDriveTurnAround);
    EXPECT_DOUBLE_EQ(c.savedLateralError, c.lateralError);
    EXPECT_NE(c.cmd.analogSteer, 0);
}

TEST_F(SecondCarRunTest, ReversingEndsWhenItsTimeRunsOut) {
    _SecondCar& c = computerCar(1.75f);
    c.driveMode = kDriveReverse;
    c.timer = 0.5;
    c.run();
    EXPECT_EQ(c.driveMode, kDriveReverse);
    EXPECT_NEAR(c.timer, 0.46, 1e-6);
    c.timer = 0.01;
    c.run();
    EXPECT_EQ(c.driveMode, kDriveOn);
}

TEST_F(SecondCarRunTest, TheLocalTruckOnlyMeasuresTheRoadEdge) {
    _SecondCar& truck = computerCar(0);
    truck.driverControls = 1;
    playerRecord(truck.vehicle->player).setQvId(-1);  // never checked for the truck
    RoadSides sides;
    roadOffsetAt(place, truck.vehicle->getM(), 0, sides);
    const float beyond = static_cast<float>(sides.halfWidth + sides.margin + 2);
    qvMatrix m = truck.vehicle->getM();
    m.row[3] = m.row[3] + right * beyond;
    truck.placeAt(scene.room, m);
    truck.run();
    EXPECT_NEAR(roadEdgeDistance, 2, 0.05);
    EXPECT_EQ(truck.driveMode, kDriveStop);  // no driving
}

struct HornCall {
    void* sound;
    qvVector at;
    double reference, gain;
    int priority;
};
std::vector<HornCall> horns;

TEST_F(SecondCarRunTest, ABlockedCarHonksEveryStepUnlessAStopIsAhead) {
    horns.clear();
    setBlockedHorn([](void* sound, const qvVector& p, double reference, double gain, int priority) {
        horns.push_back({sound, p, reference, gain, priority});
    });
    int carHorn = 0;
    vehicleGlobalNodes.carhornSound = &carHorn;
    _SecondCar& c = computerCar(1.75f);
    // Its lane is fixed and a standing car fills it 8 ahead: blocked.
    _Vehicle* ahead = car(8, 1.75f, 0, noPlayer());
    vehicletest::RecordingGameLink link;
    link.followed = ahead;
    c.laneFlags = kLaneFixed;
    c.targetHalfLane = 0;
    RoadSides sides;
    const double offset = roadOffsetAt(place, c.vehicle->getM(), 0, sides);
    c.updateLane(c.targetHalfLane, sides.halfWidth, sides.margin, sides.flags, static_cast<float>(offset));
    ASSERT_TRUE(c.laneFlags & kLaneBlocked);
    c.updateLane(c.targetHalfLane, sides.halfWidth, sides.margin, sides.flags, static_cast<float>(offset));
    ASSERT_EQ(horns.size(), 2u);
    const HornCall& h = horns[0];
    EXPECT_EQ(h.sound, &carHorn);
    // In the frame of the local vehicle (the car ahead): 8 behind it.
    EXPECT_NEAR(h.at.x, 0, 1e-3);
    EXPECT_NEAR(h.at.y, -8, 1e-3);
    EXPECT_DOUBLE_EQ(h.reference, 20.0);
    EXPECT_DOUBLE_EQ(h.gain, 1.0);
    EXPECT_EQ(h.priority, 2);
    // A stop ahead explains the wait: no horn.
    c.stopDistance = 6;
    c.updateLane(c.targetHalfLane, sides.halfWidth, sides.margin, sides.flags, static_cast<float>(offset));
    EXPECT_TRUE(c.laneFlags & kLaneBlocked);
    EXPECT_EQ(horns.size(), 2u);
    setBlockedHorn(nullptr);
    vehicleGlobalNodes.carhornSound = nullptr;
}

// Sharp objects (spike strips, stingers) at world points, no carrier node.
class SharpPoints : public MovingWorld {
public:
    std::vector<qvVector> points;
    int collectSharpObjects(qvNode*, const qvVector& centre, float radius, qvNode** out,
                            int capacity) override {
        int n = 0;
        for (size_t i = 0; i < points.size() && n < capacity; ++i)
            if (length(points[i] - centre) <= radius) out[n++] = reinterpret_cast<qvNode*>(i + 1);
        return n;
    }
    int getSharpObjectInfo(qvNode* object, SharpObjectInfo& info) override {
        info = SharpObjectInfo();
        info.pointCount = 1;
        info.points[0] = points[reinterpret_cast<size_t>(object) - 1];
        return 1;
    }
};

TEST_F(SecondCarRunTest, ProbesFindSharpObjectsOnTheirSide) {
    _SecondCar& c = computerCar(1.75f);
    SharpPoints world;
    setMovingWorld(&world);
    // Support points: the front pair first, then the rear pair.
    const qvVector support[4] = {
        {-0.9f, 2, -0.25f}, {0.9f, 2, -0.25f}, {-0.9f, -2, -0.25f}, {0.9f, -2, -0.25f}};
    for (int i = 0; i < 4; ++i) c.vehicle->boxPoints[i] = support[i];
    const qvMatrix& m = c.vehicle->getM();
    // Standing, the look-ahead is 3, counted from the car's origin; the
    // objects are gathered around the front.
    const qvVector origin = m.row[3];
    EXPECT_LT(length(m.transformPoint((c.vehicle->boxPoints[0] + c.vehicle->boxPoints[1]) * 0.6f) - origin),
              3.0f);
    struct Case {
        float ahead, across;
        int bits;
    };
    for (const Case& k :
         {Case{1.5f, 1, kProbeRight | kProbeNear | kProbeTouching}, Case{2.5f, -1, kProbeLeft | kProbeNear},
          Case{2.5f, 3, 0}, Case{-1, 0.5f, 0}, Case{3.5f, 0, 0}}) {
        world.points = {origin + forward * k.ahead + right * k.across};
        EXPECT_EQ(c.probeObstacles(0), k.bits) << k.ahead << " " << k.across;
    }
    world.points.clear();
    EXPECT_EQ(c.probeObstacles(0), 0);
    setMovingWorld(nullptr);
}

TEST_F(SecondCarRunTest, ACarNotItsPlayersObjectIsFatal) {
    _SecondCar& c = computerCar(1.75f);
    playerRecord(c.vehicle->player).setQvId(kRoadCar + 1);
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
