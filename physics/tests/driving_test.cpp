// A lorry driven headless on the fixture road, in the single-pass model
// (mode 1) and in the full dynamics (mode 3): what a driver sees of the
// two step models together with the power train, the tyres and the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "platform/crt.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

constexpr double kFrame = 1.0 / 30.0;

class DrivingTest : public testing::TestWithParam<int> {
protected:
    // A lorry on `where`, in the mode under test, its engine running and
    // past the hold of a vehicle just placed.
    void SetUp() override { place(FixtureRoad::track); }

    void place(const qvVector& where, float yaw = 0.0f) {
        platform::crtSrand(1);
        lorry_ = scene_.build(scene_.vehicles.lorry, where, yaw);
        lorry_->stepMode = GetParam();
        lorry_->cmd.engineRequest = 1;
        drive(1.0);
    }

    // Runs the lorry for `seconds` of frames, calling `each` (when given)
    // before every frame.
    void drive(double seconds, const std::function<void()>& each = {}) {
        scene_.clock.setStep(kFrame);
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int f = 0; f < frames; ++f) {
            if (each) each();
            scene_.clock.tick();
            lorry_->run();
        }
    }

    // Speed along the heading (negative reversing).
    float forwardSpeed() const { return dot(lorry_->V, lorry_->heading); }
    float yaw() const { return -std::atan2(lorry_->pos.row[1].x, lorry_->pos.row[1].y); }
    qvVector where() const { return lorry_->pos.row[3]; }

    // Sets the lorry going along its heading at `v` m/s in a gear that
    // fits, its engine at the matching speed.
    void rollAt(float v) {
        _Car_V& c = *lorry_;
        c.set_V(c.heading * v);
        c.cmd.throttleKey = 1;
        for (int g = 2; g <= c.T.gearCount; ++g)
            if (c.maxSpeedInGear(g) > v * 1.1f) {
                c.T.gear = g;
                break;
            }
    }

    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> lorry_;
};

TEST_P(DrivingTest, FullThrottleFromRestMovesShiftsUpAndLevelsOffAtTopSpeed) {
    _Car_V& c = *lorry_;
    c.cmd.throttleKey = 2;
    const qvVector start = where();
    drive(2.0);
    EXPECT_GT(length(where() - start), 0.5f);
    EXPECT_GT(forwardSpeed(), 0.5f);

    // The driver holds it on the track's centre line.
    c.cmd.analogSteering = 1;
    auto holdTheLine = [&] { c.cmd.analogSteer = -0.5f * yaw() + 0.002f * (where().x - start.x); };
    int highest = 0;
    drive(108.0, [&] {
        holdTheLine();
        highest = std::max(highest, c.T.gear);
    });
    EXPECT_GT(highest, 2);  // beyond first gear
    const float before = forwardSpeed();
    drive(10.0, holdTheLine);
    const float top = c.bestGearValue();
    EXPECT_NEAR(forwardSpeed(), before, 0.03f * top) << "still accelerating";
    EXPECT_NEAR(forwardSpeed(), top, 0.25f * top);
    EXPECT_NEAR(where().x, start.x, 5.0f) << "it kept to the track";
}

TEST_P(DrivingTest, FullLockTurnsAtTheRateOfRollingWheels) {
    _Car_V& c = *lorry_;
    c.cmd.analogSteering = 1;
    c.cmd.analogSteer = 1.0f;  // full lock to the left
    // Held at 5 m/s, the turn settles.
    drive(2.0, [&] { c.set_V(c.heading * 5.0f); });
    const float before = yaw();
    drive(1.0, [&] { c.set_V(c.heading * 5.0f); });
    const float rate = (yaw() - before) / 1.0f;
    const float rolling = 5.0f * std::sin(0.7853982f) / c.wheelBase;
    EXPECT_GT(rate, 0.0f);
    if (GetParam() == 1) {
        EXPECT_NEAR(rate, rolling, 0.01f * rolling);
    }
}

TEST_P(DrivingTest, InTheArcadeContactATurnAtWalkingPaceKeepsItUpright) {
    _Car_V& c = *lorry_;
    c.cmd.contactModel = 0;
    // The steering key held to the lock from straight ahead at 3 m/s, both
    // ways in turn, as a player turns at a crossing.
    c.cmd.playerDriven = 1;
    constexpr float kPace = 3.0f;
    float lowest = 1.0f;
    for (int side : {1, -1}) {
        c.cmd.steerLeftKey = side > 0 ? 1 : 0;
        c.cmd.steerRightKey = side < 0 ? 1 : 0;
        const float before = yaw();
        drive(4.0, [&] {
            c.set_V(c.heading * kPace);
            lowest = std::min(lowest, c.pos.row[2].z);
        });
        EXPECT_GT(side * (yaw() - before), 0.5f) << "it turned";
    }
    EXPECT_GT(lowest, 0.95f) << "the body's up axis leaned toward the ground";
    EXPECT_EQ(c.blockedFlag, 0);
}

TEST_P(DrivingTest, FullBrakeStopsWithinTheGripsDistanceAndHolds) {
    _Car_V& c = *lorry_;
    rollAt(20.0f);
    drive(0.1);
    const float v = forwardSpeed();
    const qvVector start = where();
    c.cmd.throttleKey = 0;
    c.cmd.brakeKey = 2;
    drive(6.0);
    const float mu = c.surfaceGrip[0];
    const float ideal = v * v / (2.0f * mu * 9.8f);
    EXPECT_NEAR(length(where() - start), ideal, 0.2f * ideal) << "grip " << mu;
    EXPECT_LT(length(c.V), 0.05f);

    const qvVector stopped = where();
    drive(5.0);
    EXPECT_LT(length(where() - stopped), 0.05f);
}

TEST_P(DrivingTest, ReverseGearMovesItBackwards) {
    _Car_V& c = *lorry_;
    const qvVector start = where();
    c.cmd.gearRequest = 20;
    drive(2.0);
    c.cmd.throttleKey = 1;
    drive(4.0);
    EXPECT_EQ(c.T.gear, 0);
    EXPECT_LT(forwardSpeed(), -0.5f);
    EXPECT_LT(dot(where() - start, c.heading), -1.0f);
}

TEST_P(DrivingTest, DroppedItSettlesAtItsRideHeight) {
    _Car_V& c = *lorry_;
    c.set_Pos(c.room, multiplyMatrix(c.pos, translationMatrix(0.0f, 0.0f, 0.3f)));
    drive(5.0);
    EXPECT_NEAR(where().z, FixtureRoad::track.z + c.rideHeight, 0.03f);
    EXPECT_LT(length(c.V), 0.05f);
    EXPECT_EQ(c.anyWheelOff, 0);
    EXPECT_GT(c.pos.row[2].z, 0.999f);
}

TEST_P(DrivingTest, DrivenOffAnEdgeItLandsOnItsWheels) {
    // Slowly the nose drops far before the rear wheels leave the edge;
    // fast the body flies nearly level.
    for (float speed : {8.0f, 14.0f, 20.0f}) {
        place(FixtureRoad::asphalt + qvVector(0, FixtureRoad::edgeY - 40.0f, 0));
        _Car_V& c = *lorry_;
        rollAt(speed);
        drive(6.0);
        EXPECT_GT(where().y, FixtureRoad::edgeY + 20.0f) << speed;
        EXPECT_NEAR(where().z, -FixtureRoad::kEdgeDrop + c.rideHeight, 0.1f) << speed;
        EXPECT_EQ(c.blockedFlag, 0) << speed;
        EXPECT_EQ(c.anyWheelOff, 0) << speed;
        EXPECT_GT(c.pos.row[2].z, 0.99f) << speed;
    }
}

TEST_P(DrivingTest, LaidOnItsSideItIsBlocked) {
    _Car_V& c = *lorry_;
    c.set_Pos(c.room, matrixFromPosAngles(where() + qvVector(0, 0, 0.5f), 0.0, 0.0, 1.5707964));
    drive(1.0);
    EXPECT_EQ(c.blockedFlag, 1);
}

INSTANTIATE_TEST_SUITE_P(BothModels, DrivingTest, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("SinglePass") : std::string("FullDynamics");
                         });

}  // namespace
