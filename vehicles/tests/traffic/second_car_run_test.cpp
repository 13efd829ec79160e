// A computer player's car driving on the fixture road: the lane and speed
// it sets its controls for, the turn-around when it faces against its road,
// the reverse mode running out, the local truck's distance from the road
// edge, and the fatal disagreement between car and player.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/world/ai_player.h"
#include "engine/warning_log.h"
#include "moving/moving_world.h"
#include "testkit/recording_moving_world.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/temp_dir.h"
#include "vehicles/tests/road_car_world.h"
#include "vehicles/traffic/road_probe.h"
#include "vehicles/vehicle/vehicle_frame.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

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
    _SecondCar& computerCar(float across, float along = 0) {
        const PlayerId player = driver();
        playerRecord(player).setQvId(kRoadCar);
        _Vehicle* v = car(along, across, 0, player);
        _SecondCar& c = *secondCarOf(*v);
        c.preferredLane = 0;
        return c;
    }
    // Puts the car `along` ahead of the place on the centre line, facing
    // along the road.
    void moveAlong(_SecondCar& c, float along) {
        qvMatrix m = c.vehicle->getM();
        const qvVector at = getCoordinates(place) + forward * along;
        m.row[3] = qvVector(at.x, at.y, m.row[3].z);
        c.vehicle->placeAt(scene.room, m);
        c.placeAt(scene.room, m);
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

TEST_F(SecondCarRunTest, ACarStandingOverFiveSecondsReversesForThreeUnderItsModel) {
    // The parking brake holds it: it stands however it drives, with free
    // space behind it.
    _SecondCar& c = computerCar(1.75f);
    c.targetHalfLane = 0;
    c.cmd.engineRequest = 1;
    c.cmd.parkingBrake = 2;
    scene.world.totalTime = 100;
    const double step = scene.world.frameStep;
    double t = 0, reversedAt = -1;
    double timerAtReverse = 0;
    for (; t < 12 && reversedAt < 0; t += step) {
        scene.world.totalTime += step;
        runVehicleFrame(*c.vehicle);
        if (c.driveMode == kDriveReverse) {
            reversedAt = t;
            timerAtReverse = c.timer;
        }
    }
    ASSERT_GE(reversedAt, 5.0) << "reverses only after standing more than 5 s";
    ASSERT_LT(reversedAt, 5.0 + 3 * step);
    // Three seconds of reversing, the first step already taken.
    EXPECT_NEAR(timerAtReverse, 3.0 - step, 1e-9);
    // The brake let go, its model takes the reverse gear it asked for and
    // backs the car out; after the 3 s the car drives on.
    c.cmd.parkingBrake = 0;
    c.cmd.brakeKey = 0;  // the latch's key, held until let go
    const qvVector start = c.vehicle->getM().row[3];
    const qvVector ahead = c.vehicle->getM().row[1];
    constexpr int kModelReverseGear = 0;
    bool reverseEngaged = false;
    float slowest = 0;
    int frames = 0;
    for (; c.driveMode == kDriveReverse && frames < 200; ++frames) {
        scene.world.totalTime += step;
        runVehicleFrame(*c.vehicle);
        reverseEngaged = reverseEngaged || c.T.gear == kModelReverseGear;
        slowest = std::min(slowest, c.vel);
    }
    EXPECT_TRUE(reverseEngaged);
    EXPECT_EQ(c.driveMode, kDriveOn);
    EXPECT_NEAR(frames * step, 3.0, step);
    const float backed = -dot(c.vehicle->getM().row[3] - start, ahead);
    EXPECT_GT(backed, 1.0f) << "moved backwards under its model";
    EXPECT_LT(slowest, -0.5f) << "its signed speed went negative";
    // Reversing never goes faster than 8 m/s.
    EXPECT_GT(slowest, -8.5f);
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
    testkit::RecordingVehicleGameLink link;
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
class SharpPoints : public testkit::RecordingMovingWorld {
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

// Support points: the front pair first, then the rear pair.
constexpr qvVector kSupport[4] = {
    {-0.9f, 2, -0.25f}, {0.9f, 2, -0.25f}, {-0.9f, -2, -0.25f}, {0.9f, -2, -0.25f}};
// Where the probes start: 1.2 times the front support points out.
constexpr float kProbeStart = 2 * 1.2f;

TEST_F(SecondCarRunTest, ProbesFindAWallAheadByItsDistance) {
    // The fixture road's wall stands across the road at x = wallX.
    constexpr int kAll = kProbeLeft | kProbeMiddle | kProbeRight;
    _SecondCar& c = computerCar(0);
    for (int i = 0; i < 4; ++i) c.vehicle->boxPoints[i] = kSupport[i];
    struct Case {
        float gap;  // from the probes' start to the wall
        int bits;
    };
    for (const Case& k : {Case{1.5f, kAll | kProbeNear | kProbeTouching}, Case{2.5f, kAll | kProbeNear},
                          // Only the middle probe meets it within 3: told as the right.
                          Case{2.8f, kProbeRight | kProbeNear}, Case{4.0f, 0}}) {
        moveAlong(c, testkit::FixtureRoad::wallX - getCoordinates(place).x - kProbeStart - k.gap);
        EXPECT_EQ(c.probeObstacles(0), k.bits) << k.gap;
        // Behind it the road is clear.
        EXPECT_EQ(c.probeObstacles(1), 0) << k.gap;
    }
}

// Bodies solid to the probes: the lorry's hull.
class SecondCarProbeTest : public SecondCarRunTest {
protected:
    bool solidBodies() const override { return true; }
};

TEST_F(SecondCarProbeTest, ProbesJudgeMovingBodiesByTheirClosingSpeed) {
    _SecondCar& c = computerCar(0);
    for (int i = 0; i < 4; ++i) c.vehicle->boxPoints[i] = kSupport[i];
    _Vehicle* lorry = car(20, 0, 0, noPlayer(), types.lorry);
    // The lorry's rear lies 4 behind its centre: with its centre 4.5 ahead
    // of the probes' start the middle probe meets it 0.5 out (told as the
    // right one). What counts is the centre's distance against the reach
    // at the closing speed.
    constexpr int kAll = kProbeRight | kProbeNear;
    struct Case {
        float speed;     // the lorry's along the road
        float ownSpeed;  // the car's
        int bits;
    };
    for (const Case& k : {Case{0, 0, 0},      // standing: reach 3
                          Case{-5, 0, kAll},  // closing at 5: reach 5.5
                          Case{5, 10, kAll},  // the car closes on it
                          Case{2, 0, 0},      // pulling away
                          Case{-3, 0, 0}}) {  // closing at 3: reach 3.9
        c.vehicle->V = forward * k.ownSpeed;
        moveAlong(*secondCarOf(*lorry), kProbeStart + 4.5f);
        lorry->V = forward * k.speed;
        EXPECT_EQ(c.probeObstacles(0), k.bits) << k.speed << " " << k.ownSpeed;
    }
}

TEST_F(SecondCarRunTest, ACarNotItsPlayersObjectIsFatal) {
    _SecondCar& c = computerCar(1.75f);
    playerRecord(c.vehicle->player).setQvId(kRoadCar + 1);
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(kFatalExitCode), "");
}

// Every station of a network game drives its own share of the computer
// players, a guest as the host: their cars keep to their roads as in a
// single game, and none stands for want of a road place.
TEST_F(SecondCarRunTest, ANetworkStationDrivesItsOwnComputerCarsOnTheirRoads) {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    setWarningLogName("warn.log");
    ComputerDriverSettings& settings = computerDriverSettings();
    const ComputerDriverSettings kept = settings;
    settings.networkGame = true;
    _SecondCar& c = computerCar(-1.0f);
    c.driveMode = kDriveStop;
    for (int step = 0; step < 3; ++step) c.run();
    settings = kept;
    EXPECT_EQ(c.driveMode, kDriveOn);
    EXPECT_GT(c.lateralError, 0);
    EXPECT_LT(c.cmd.analogSteer, 0);
    EXPECT_GT(c.cmd.analogThrottle, 0);
    EXPECT_EQ(c.cmd.analogBrake, 0);
    EXPECT_EQ(dir.read("warn.log").find("without a road place"), std::string::npos) << dir.read("warn.log");
}

}  // namespace
