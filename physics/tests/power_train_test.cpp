// The power train on a test stand: the test drives the vehicle's speed
// along its heading and the clock, and reads what the engine and the gear
// box make of the pedals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/car_settings.h"
#include "physics/car_v.h"
#include "physics/engine_curve.h"
#include "physics/physics_clock.h"
#include "testkit/manual_physics_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

namespace power_train_test {

constexpr double kDt = 0.02;

class PowerTrainTest : public testing::Test {
protected:
    void SetUp() override { vehicles_ = testkit::loadFixtureVehicles(); }

    // The vehicle built, past its start-up hold, its engine running.
    void build(_Car_V& car, int index) {
        car.loadTechRecord(index);
        run(car, 1.0);
        car.cmd.engineRequest = 1;
        step(car);
        ASSERT_EQ(car.engineState, 2);
    }
    void step(_Car_V& car, double dt = kDt) {
        clock_.advance(dt);
        car.timeSinceCreation = physicsTime() - car.creationStamp;
        car.controlStep();
    }
    void run(_Car_V& car, double seconds, double dt = kDt) {
        for (double t = 0; t < seconds - 1e-9; t += dt) step(car, dt);
    }
    // Engages gear index g at once, as if a change had just ended.
    static void engage(_Car_V& car, int g) {
        car.T.gear = g;
        car.T.shiftCode = 0;
        car.T.pendingGear = -1;
        car.T.lastShiftTime = physicsTime();
    }

    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    testkit::ManualPhysicsClock clock_;
    testkit::FixtureVehicles vehicles_;
};

TEST_F(PowerTrainTest, EngineSpeedThatTheWheelsImpose) {
    _Car_V lorry;
    lorry.loadTechRecord(vehicles_.lorry);
    const float tachMax = lorry.T.tachMax;
    lorry.vel = 5.0f;
    EXPECT_EQ(lorry.wheelTach(1), 0.0f);  // neutral
    EXPECT_FLOAT_EQ(lorry.wheelTach(3), 5.0f / 0.5f * lorry.T.ratio[3] * 0.159154943f);
    lorry.vel = 0.0f;
    EXPECT_FLOAT_EQ(lorry.wheelTach(2), 0.05f * tachMax);  // standing in gear
    lorry.vel = -5.0f;
    EXPECT_FLOAT_EQ(lorry.wheelTach(2), 0.05f * tachMax);  // rolling back in a forward gear
    EXPECT_GT(lorry.wheelTach(0), 0.05f * tachMax);        // reversing in reverse
    for (int i = 2; i < 6; ++i) lorry.wheelOff[i] = 1;     // the driven tandem in the air
    EXPECT_EQ(lorry.wheelTach(2), 0.0f);
    EXPECT_EQ(lorry.wheelTach(15), 0.0f);
    EXPECT_EQ(lorry.wheelTach(-1), 0.0f);
}

TEST_F(PowerTrainTest, ThrottleKeysRampUp) {
    _Car_V lorry;
    build(lorry, vehicles_.lorry);
    lorry.setAutoGear(0);  // stay in neutral
    step(lorry);
    lorry.cmd.throttleKey = 2;
    step(lorry, 0.2);
    EXPECT_NEAR(lorry.cmd.throttle, 0.5f, 1e-5);
    step(lorry, 0.8);
    EXPECT_NEAR(lorry.cmd.throttle, 1.0f / 1.2f, 1e-6);

    // The normal key ramps more slowly and stays within the traction limit.
    lorry.cmd.throttleKey = 0;
    lorry.cmd.gearRequest = 22;
    run(lorry, 1.0);
    ASSERT_EQ(lorry.T.gear, 2);
    lorry.cmd.throttleKey = 1;
    run(lorry, 1.0);
    const float s = 1.0f;
    const float limit = 0.9f * lorry.engineLoadFactor();
    EXPECT_LT(limit, 0.85f * s / (s + 0.6f));
    EXPECT_FLOAT_EQ(lorry.cmd.throttle, limit);

    // The brake keys ramp from the last step without braking, the hard one
    // faster.
    lorry.cmd.throttleKey = 0;
    for (int key : {1, 2}) {
        lorry.cmd.brakeKey = 0;
        step(lorry);
        lorry.cmd.brakeKey = static_cast<int16_t>(key);
        step(lorry, 0.1);
        step(lorry, 0.1);
        const float s = 0.2f;
        EXPECT_NEAR(lorry.cmd.brake, (s + 0.001f) / (s + (key == 1 ? 1.0f : 0.1f)), 1e-4) << key;
    }
}

TEST_F(PowerTrainTest, AnalogPedalsAndTheTractionLimiter) {
    _Car_V lorry;
    build(lorry, vehicles_.lorry);
    lorry.setCommandFlags(1, 0);
    lorry.setAutoGear(0);
    lorry.cmd.gearRequest = 22;
    run(lorry, 1.0);
    ASSERT_EQ(lorry.T.gear, 2);

    struct Case {
        int tractionLimit, asts, playerDriven, assist;
        bool limited;
    };
    const Case cases[] = {{1, 0, 0, 0, true},
                          {1, 0, 0, 1, false},
                          {0, 0, 1, 0, false},
                          {0, 1, 1, 0, true},
                          {0, 1, 0, 0, false}};
    for (const Case& c : cases) {
        lorry.cmd.tractionLimit = c.tractionLimit;
        carSettings().asts = c.asts != 0;
        lorry.cmd.playerDriven = static_cast<int16_t>(c.playerDriven);
        lorry.cmd.assistOverride = static_cast<uint8_t>(c.assist);
        lorry.cmd.analogThrottle = 1.0f;
        lorry.cmd.analogBrake = 0.3f;
        step(lorry);
        if (c.limited)
            EXPECT_FLOAT_EQ(lorry.cmd.throttle, 0.9f * lorry.engineLoadFactor());
        else
            EXPECT_EQ(lorry.cmd.throttle, 1.0f);
        EXPECT_FLOAT_EQ(lorry.cmd.brake, 0.3f);
    }
    carSettings().asts = false;

    // An analog brake outside 0..1 brakes nothing; the parking brake holds.
    lorry.cmd.analogBrake = 1.5f;
    step(lorry);
    EXPECT_EQ(lorry.cmd.brake, 0.0f);
    lorry.cmd.parkingBrake = 2;
    step(lorry);  // the latch forces the brake key
    EXPECT_EQ(lorry.cmd.brakeKey, 1);
}

TEST_F(PowerTrainTest, ANewVehicleWaitsInNeutral) {
    _Car_V car;
    car.loadTechRecord(vehicles_.car);
    car.engineState = 2;
    car.cmd.throttleKey = 2;
    car.cmd.gearRequest = 22;
    car.cmd.engineRequest = 1;
    step(car, 0.3);
    EXPECT_FLOAT_EQ(car.cmd.throttle, 0.05f);
    EXPECT_EQ(car.T.gear, 1);
    EXPECT_EQ(car.cmd.engineRequest, 1);  // held until the wait is over
}

TEST_F(PowerTrainTest, ShiftTimesAndGearBoxDamage) {
    struct Case {
        int autoGear, request, damageLevel;
        float duration;
    };
    const Case cases[] = {
        {1, 23, 0, 0.005f}, {0, 23, 0, 0.5f}, {1, 21, 0, 0.1f}, {0, 21, 0, 0.1f}, {1, 23, 1, 0.01f},
        {0, 23, 1, 1.0f},   {0, 21, 1, 0.2f}, {0, 23, 2, 2.5f}, {1, 21, 2, 0.5f},
    };
    for (const Case& c : cases) {
        _Car_V lorry;
        build(lorry, vehicles_.lorry);
        lorry.setAutoGear(c.autoGear);
        lorry.damage[DC_GEAR_BOX].level = c.damageLevel;
        lorry.check_damage();
        engage(lorry, 2);
        lorry.vel = 4.0f;
        lorry.cmd.throttleKey = 2;
        lorry.cmd.gearRequest = static_cast<int16_t>(c.request);
        step(lorry);
        const int target = c.request - 20;
        ASSERT_EQ(lorry.T.pendingGear, target) << c.request;
        EXPECT_EQ(lorry.T.gear, 1);  // neutral while the change runs
        EXPECT_EQ(lorry.shownShiftCode, c.request);
        step(lorry, c.duration - 0.001);
        EXPECT_EQ(lorry.T.gear, 1) << c.autoGear << " " << c.request << " " << c.damageLevel;
        step(lorry, 0.002);
        EXPECT_EQ(lorry.T.gear, target) << c.autoGear << " " << c.request << " " << c.damageLevel;
        EXPECT_EQ(lorry.T.pendingGear, -1);
        EXPECT_EQ(lorry.shownShiftCode, 0);
    }
}

TEST_F(PowerTrainTest, GearTargetsStayWithinTheBox) {
    _Car_V lorry;
    build(lorry, vehicles_.lorry);
    lorry.setAutoGear(0);
    const int top = lorry.T.gearCount;
    engage(lorry, top);
    for (int request : {top + 21, 50, 99, 101, -2, 2, 20 + 15}) {
        lorry.cmd.gearRequest = static_cast<int16_t>(request);
        step(lorry);
        EXPECT_EQ(lorry.T.shiftCode, 0) << request;
        EXPECT_EQ(lorry.T.gear, top) << request;
    }
    // One up from the top gear runs a change back into the top gear.
    lorry.cmd.gearRequest = 1;
    step(lorry);
    EXPECT_EQ(lorry.T.pendingGear, top);
    run(lorry, 0.6);
    EXPECT_EQ(lorry.T.gear, top);

    // One down from reverse lands in reverse again, never below.
    engage(lorry, 0);
    lorry.cmd.gearRequest = -1;
    step(lorry);
    EXPECT_EQ(lorry.T.shiftCode, -1);
    EXPECT_EQ(lorry.T.pendingGear, 0);
    run(lorry, 0.6);
    EXPECT_EQ(lorry.T.gear, 0);
    engage(lorry, 1);
    lorry.cmd.gearRequest = 100;  // drive: first gear from neutral
    step(lorry);
    EXPECT_EQ(lorry.T.pendingGear, 2);
    EXPECT_EQ(lorry.T.shiftCode, 100);
    lorry.set_NeutralGearBox();
    EXPECT_EQ(lorry.T.shiftCode, 0);
    EXPECT_EQ(lorry.T.pendingGear, -1);
    EXPECT_EQ(lorry.T.gear, 1);
}

TEST_F(PowerTrainTest, FirstGearCreepsAtWalkingPace) {
    _Car_V lorry;
    build(lorry, vehicles_.lorry);
    lorry.setAutoGear(0);
    struct Case {
        int gear;
        float vel;
    };
    for (const Case& c : {Case{2, 0.5f}, Case{2, 1.0f}, Case{0, -0.5f}}) {
        engage(lorry, c.gear);
        lorry.vel = c.vel;
        step(lorry);
        const float creep = (1.3888888f - std::fabs(c.vel)) * 0.72f;
        const float v = lorry.balanceThrottle(lorry.T.tach) + 0.2f * creep;
        EXPECT_NEAR(lorry.cmd.throttle, c.gear == 2 ? v : 0.2f * v, 1e-6) << c.gear << " " << c.vel;
        EXPECT_GT(lorry.T.driveForce, -1e6f);
    }
    // Above walking pace the throttle is the driver's (no pedal: none).
    engage(lorry, 2);
    lorry.vel = 2.5f;
    step(lorry);
    EXPECT_EQ(lorry.cmd.throttle, 0.0f);
    // Neutral and the higher gears idle.
    engage(lorry, 4);
    step(lorry);
    EXPECT_EQ(lorry.cmd.throttle, 0.05f);
}

TEST_F(PowerTrainTest, AManualBoxStallsAtLowEngineSpeed) {
    for (int autoGear : {0, 1}) {
        _Car_V lorry;
        build(lorry, vehicles_.lorry);
        lorry.setAutoGear(autoGear);
        run(lorry, 3.0);  // running long enough for a stop to be taken
        engage(lorry, 3);
        lorry.vel = 0.0f;
        bool stalled = false;
        for (int k = 0; k < 100 && !stalled; ++k) {
            step(lorry);
            stalled = lorry.engineState == 3;
        }
        EXPECT_EQ(stalled, autoGear == 0) << autoGear;
        if (!stalled) continue;
        run(lorry, 2.9);
        EXPECT_EQ(lorry.engineState, 3);
        run(lorry, 0.2);
        EXPECT_EQ(lorry.engineState, 0);
        EXPECT_EQ(lorry.T.gear, 1);
    }
}

TEST_F(PowerTrainTest, EngineStates) {
    _Car_V lorry;
    build(lorry, vehicles_.lorry);
    // A stop request in the first 2.4 s of running is ignored.
    run(lorry, 2.0);
    lorry.cmd.engineRequest = -1;
    step(lorry);
    EXPECT_EQ(lorry.engineState, 2);
    EXPECT_EQ(lorry.cmd.engineRequest, 0);
    run(lorry, 0.5);
    lorry.cmd.engineRequest = -1;
    step(lorry);
    EXPECT_EQ(lorry.engineState, 3);
    run(lorry, 3.0);
    EXPECT_EQ(lorry.engineState, 0);
    EXPECT_EQ(lorry.T.driveForce, 0.0f);

    // The player's starter turns 0.6 s and runs once the key is let go.
    lorry.cmd.playerDriven = 1;
    for (int k = 0; k < 40; ++k) {
        lorry.cmd.engineRequest = 1;
        step(lorry);
        EXPECT_EQ(lorry.engineState, 1);
    }
    step(lorry);
    EXPECT_EQ(lorry.engineState, 2);

    // A vehicle without an engine never runs one.
    _Car_V trailer;
    trailer.loadTechRecord(vehicles_.semiTrailer);
    trailer.cmd.enginePresent = 0;
    run(trailer, 1.0);
    trailer.cmd.engineRequest = 1;
    step(trailer);
    EXPECT_EQ(trailer.engineState, 0);
}

TEST_F(PowerTrainTest, FuelRunsOut) {
    _Car_V lorry;
    build(lorry, vehicles_.lorry);
    lorry.setAutoGear(0);
    lorry.cmd.fuelUse = 1;
    lorry.cmd.throttleKey = 2;
    const float before = lorry.tech[TS_FUEL].state();
    run(lorry, 1.0);
    EXPECT_LT(lorry.tech[TS_FUEL].state(), before);

    lorry.tech[TS_FUEL].setState(0.0f);
    step(lorry);
    EXPECT_EQ(lorry.engineState, 3);
    run(lorry, 3.0);
    EXPECT_EQ(lorry.engineState, 0);
    lorry.cmd.engineRequest = 1;  // nothing to start on
    step(lorry);
    EXPECT_EQ(lorry.engineState, 0);
}

// Which gear the automatic box asks for with the throttle down, by speed;
// the engine speed and the drive force it weighs are those of the wheels.
TEST_F(PowerTrainTest, AutomaticShiftsBySpeed) {
    struct Case {
        float vel;
        int gear;
        int target;  // pendingGear after the step, −1 for none
    };
    const Case cases[] = {
        // Up once the next gear pulls 20 % harder than this one, which
        // is when the engine runs at nearly twice its maximum-power speed.
        {2.0f, 2, -1},
        {5.0f, 2, -1},
        {7.0f, 2, 3},
        {6.0f, 3, -1},
        {9.0f, 3, 4},
        {10.0f, 4, -1},
        {13.0f, 4, 5},
        // Down to the gear that pulls hardest.
        {8.0f, 5, 3},
        {4.0f, 5, 2},
    };
    const _Car_V_STR& rec = vehicleTech[vehicles_.lorry];
    for (const Case& c : cases) {
        _Car_V lorry;
        build(lorry, vehicles_.lorry);
        engage(lorry, c.gear);
        lorry.vel = c.vel;
        lorry.cmd.throttleKey = 2;
        const float w = lorry.wheelTach(c.gear);
        EXPECT_NEAR(w, c.vel / rec.rwheel * rec.gears[c.gear] * rec.rearAxleCoeff * 0.159154943f, 1e-3);
        EXPECT_NEAR(lorry.gearForce(lorry.fullTorque(w)),
                    wheelForce(rec, torqueCurve(w, rec.tachWithMaxPower, rec.maxRotMomentum, 1.0f), c.gear),
                    1.0f);
        step(lorry);
        EXPECT_EQ(lorry.T.pendingGear, c.target) << c.vel << " in gear " << c.gear;
    }
}

// The demo: a lorry on a stand starts its engine, engages first gear when
// the throttle is pressed and shifts up as its speed rises.
TEST_F(PowerTrainTest, ALorryDrivesUpThroughTheGears) {
    _Car_V lorry;
    lorry.loadTechRecord(vehicles_.lorry);
    const _Car_V_STR& rec = lorry.record();
    run(lorry, 1.0);
    lorry.cmd.engineRequest = 1;
    step(lorry);
    EXPECT_EQ(lorry.engineState, 2);
    run(lorry, 1.0);
    EXPECT_EQ(lorry.T.gear, 1);  // idling in neutral

    std::vector<int> gears{lorry.T.gear};
    lorry.cmd.throttleKey = 2;
    float v = 0.0f;
    for (int k = 0; k < 3000; ++k) {
        lorry.vel = v;
        step(lorry);
        // The stand: drive force against the road's resistance.
        v += static_cast<float>(kDt) * (lorry.T.driveForce - roadResistance(rec, v, lorry.mass)) / lorry.mass;
        if (v < 0.0f) v = 0.0f;
        if (lorry.T.gear != 1 && lorry.T.gear != gears.back()) gears.push_back(lorry.T.gear);
    }
    // Seven gears from the tech file and the one the reader adds below them.
    ASSERT_EQ(lorry.T.gearCount, 9);
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_GT(v, 30.0f);
}

}  // namespace power_train_test
