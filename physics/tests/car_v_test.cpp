/*
 * Checks what a _Car_V holds at four points: after construction, after a command reset, after
 * filling its contact lists, and after loading a vehicle record. The manual clock decides which
 * time stamps are expected, and the temporary directory catches the log written by fatal paths.
 * For records, loadFixtureVehicles fills the vehicleTech table and returns indices into it;
 * loadTechRecord then derives geometry, drive line, suspension and static loads, which are
 * compared with values worked out by hand. The death tests alter entries of that table first and
 * expect the load to end the process with code 1.
 */
#include "physics/car_v.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testkit/manual_physics_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

namespace {

class CarVTest : public testing::Test {
protected:
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    // The second argument is the starting time: objects built in a test are stamped 50, and
    // advance(1.5) moves later stamps to 51.5.
    testkit::ManualPhysicsClock clock_{0.02, 50.0};
};

TEST_F(CarVTest, ConstructionValues) {
    _Car_V car;
    EXPECT_FLOAT_EQ(car.createTime, 50.0f);
    EXPECT_FLOAT_EQ(car.creationStamp, 50.0f);
    EXPECT_FLOAT_EQ(car.T.lastShiftTime, 50.0f);
    EXPECT_EQ(car.stepMode, 1);
    EXPECT_EQ(car.T.gear, 1);
    EXPECT_EQ(car.T.pendingGear, -1);
    EXPECT_FLOAT_EQ(car.T.shiftTimeManual, 0.5f);
    EXPECT_FLOAT_EQ(car.T.shiftTimeAuto, 0.005f);
    EXPECT_FLOAT_EQ(car.T.shiftTimeNeutral, 0.1f);
    EXPECT_FLOAT_EQ(car.T.stallDelay, 0.5f);
    EXPECT_FLOAT_EQ(car.normalAcceleration, 9.8f);
    EXPECT_FLOAT_EQ(car.meanGrip, 0.5f);
    EXPECT_FLOAT_EQ(car.surfaceGrip[7], 0.5f);
    EXPECT_FLOAT_EQ(car.surfaceRoll[3], 0.01f);
    EXPECT_FLOAT_EQ(car.rollCos[5], 1.0f);
    // Index 4 lies beyond the wheels of a four-wheeled car, so the defaults must fill the wheel
    // array further than a typical vehicle uses.
    EXPECT_EQ(car.wheel[4].normal.z, 1.0f);
    EXPECT_EQ(car.wheel[4].onGround, 0);
    EXPECT_EQ(car.filterEngineAccel.count(), 16);  // 0.5 s window
    EXPECT_FLOAT_EQ(car.filterEngineTach.time0(), 0.7f);
    for (const TechSystem& t : car.tech) EXPECT_FLOAT_EQ(t.state(), 1.0f);

    // The command block.
    const CarCommand& c = car.cmd;
    EXPECT_EQ(c.driverMode, 2);
    EXPECT_EQ(c.roadGround, 1);
    EXPECT_EQ(c.damageEnabled, 1);
    EXPECT_EQ(c.tractionLimit, 1);
    EXPECT_EQ(c.fuelUse, 0);
    EXPECT_EQ(c.contactModel, 1);
    EXPECT_EQ(c.enginePresent, 1);
    EXPECT_FLOAT_EQ(c.analogBrake, 1.0f);
    EXPECT_FLOAT_EQ(c.steerSpeed, 0.4f);
    EXPECT_FLOAT_EQ(c.steerReturn, 0.6f);
    EXPECT_FLOAT_EQ(c.throttle, 0.05f);
    EXPECT_DOUBLE_EQ(c.leftKeyTime, 50.0);
    EXPECT_FLOAT_EQ(c.contactPoint[4].z, -2.5f);
    EXPECT_EQ(c.ownerItem, nullptr);
    EXPECT_EQ(c.wind.x, 0.0f);

    // The integrator.
    const IntegrationState& s = car.integ;
    EXPECT_FLOAT_EQ(s.stepLength, 0.1f);
    EXPECT_FLOAT_EQ(s.substepCountF, 0.1f);
    EXPECT_EQ(s.substepCount, 1);
    EXPECT_EQ(s.substepIndex, 0);
    EXPECT_EQ(s.tiltAxisUnit.z, 1.0f);
    EXPECT_FLOAT_EQ(s.tiltAxisLength, 1.0f);
    EXPECT_EQ(s.prepareResult, 1);

    // Damage channels: maxima, minima and sensitivities.
    struct Expect {
        int index, maxLevel, minLevel;
        float sensitivity;
    };
    // Channels 2, 11 and 18 have a signed range, symmetric about zero (-3 to 3 or -2 to 2); the
    // others listed run from 0 up to their maximum. The index is streamed into the range and
    // sensitivity checks so that a failure names its channel.
    const Expect channels[] = {{0, 3, 0, 1 / 60.0f},   {1, 2, 0, 1 / 90.0f},  {2, 3, -3, 1 / 60.0f},
                               {3, 3, 0, 0.05f},       {10, 3, 0, 0.05f},     {11, 2, -2, 1 / 60.0f},
                               {18, 2, -2, 1 / 60.0f}, {19, 1, 0, 1 / 60.0f}, {26, 1, 0, 1 / 60.0f}};
    for (const Expect& e : channels) {
        EXPECT_EQ(car.damage[e.index].maxLevel, e.maxLevel) << e.index;
        EXPECT_EQ(car.damage[e.index].minLevel, e.minLevel) << e.index;
        EXPECT_FLOAT_EQ(car.damage[e.index].sensitivity, e.sensitivity) << e.index;
        EXPECT_EQ(car.damage[e.index].value, 0.0f);
    }
}

TEST_F(CarVTest, ResetReleasesTheControls) {
    _Car_V car;
    CarCommand& c = car.cmd;
    // Every control set here gets a value different from its released one, so a field that reset()
    // forgets shows up as a failure.
    c.analogThrottle = 0.7f;
    c.analogBrake = 0.2f;
    c.throttleKey = c.brakeKey = 2;
    c.parkingBrake = 3;
    c.steerLeftKey = 1;
    c.assistOverride = 1;
    c.gearRequest = 22;
    c.resetRequest = 1;
    c.engineRequest = 1;
    c.steerSpeed = 0.9f;
    c.driverMode = 0;
    car.addContact({1, 0, 0}, {0, 0, 5}, {0, 1, 0});
    car.addForcePair({1, 1, 1}, {2, 2, 2});
    // Time must move before the reset: the key time is then expected at 50 + 1.5 = 51.5, which
    // shows that reset() stamps it anew instead of keeping the construction time.
    clock_.advance(1.5);
    c.reset();
    EXPECT_EQ(c.analogThrottle, 0.0f);
    // The released brake is 1, not 0, and equals the constructed value; zeroing the whole block
    // would therefore be a wrong way to reset it.
    EXPECT_EQ(c.analogBrake, 1.0f);
    EXPECT_EQ(c.throttleKey, 0);
    EXPECT_EQ(c.brakeKey, 0);
    EXPECT_EQ(c.parkingBrake, 0);
    EXPECT_EQ(c.steerLeftKey, 0);
    EXPECT_EQ(c.assistOverride, 0);
    EXPECT_EQ(c.gearRequest, 0);
    EXPECT_EQ(c.resetRequest, 0);
    EXPECT_EQ(c.engineRequest, 0);
    EXPECT_DOUBLE_EQ(c.rightKeyTime, 51.5);
    EXPECT_EQ(c.contactCount, 0);
    EXPECT_EQ(c.pairCount, 0);
    EXPECT_EQ(c.contactForce[0].z, 0.0f);
    // Settings are not controls.
    EXPECT_FLOAT_EQ(c.steerSpeed, 0.9f);
    EXPECT_EQ(c.driverMode, 0);
    // The list is emptied through its count while the old point stays in slot 0, so a point means
    // nothing at an index of contactCount or above.
    EXPECT_EQ(c.contactPoint[0].x, 1.0f);
}

TEST_F(CarVTest, ContactListsSayWhenTheyAreFull) {
    _Car_V car;
    for (int k = 0; k < kMaxCarContacts; ++k) {
        // A successful add returns the slot it filled, and slots are handed out in order from 0,
        // separately for the two lists.
        EXPECT_EQ(car.addContact({static_cast<float>(k), 0, 0}, {0, 0, 1}, {}), k);
        EXPECT_EQ(car.addForcePair({0, static_cast<float>(k), 0}, {}), k);
    }
    EXPECT_EQ(car.addContact({9, 9, 9}, {9, 9, 9}, {}), kContactListFull);
    EXPECT_EQ(car.addForcePair({9, 9, 9}, {}), kContactListFull);
    EXPECT_EQ(car.cmd.contactCount, kMaxCarContacts);
    // Slot 4 still holds the 4 stored at k = 4, not the refused 9: a full list drops the new entry
    // and leaves count and contents alone.
    EXPECT_EQ(car.cmd.contactPoint[4].x, 4.0f);
    EXPECT_EQ(car.cmd.pairA[4].y, 4.0f);

    car.setCommandFlags(7, 0);
    EXPECT_EQ(car.cmd.analogPedals, 1);
    EXPECT_EQ(car.cmd.analogSteering, 0);
}

TEST_F(CarVTest, SkipRequestIsConsumedByRun) {
    _Car_V car;
    car.cmd.skipRequest = 1;
    car.run();
    // The request works once: run() clears it, so a caller has to set it again for each step it
    // wants skipped.
    EXPECT_EQ(car.cmd.skipRequest, 0);
}

TEST_F(CarVTest, TechDataOfTheFixtureVehicles) {
    const testkit::FixtureVehicles v = testkit::loadFixtureVehicles();

    _Car_V car;
    car.loadTechRecord(v.car);
    EXPECT_EQ(car.numtech, v.car);
    EXPECT_EQ(car.NUM_W, 4);
    EXPECT_FLOAT_EQ(car.mass, 1400.0f);
    EXPECT_FLOAT_EQ(car.invI.y, 1.0f / 600.0f);
    // Mounts in the body frame: the model's points less the centre of mass.
    EXPECT_FLOAT_EQ(car.T.attach[0].x, -0.75f);
    EXPECT_FLOAT_EQ(car.T.attach[0].y, 1.3f);
    EXPECT_FLOAT_EQ(car.T.attach[0].z, -0.2f);
    EXPECT_FLOAT_EQ(car.T.attachLen[3], length(car.T.attach[3]));
    EXPECT_FLOAT_EQ(car.wheelBase, 2.6f);
    EXPECT_FLOAT_EQ(car.sideLength[1], 1.5f);
    EXPECT_FLOAT_EQ(car.frontAxleY, 1.3f);
    EXPECT_FLOAT_EQ(car.wheelSpan, 1.6f);  // the mounts lie nearer than the least span
    // This comes to about 0.267, and the deflection check further down uses it again.
    EXPECT_FLOAT_EQ(car.suspSoft[0], 0.2f * 4 * 0.33333334f);
    // The first term is the wheel radius 0.32, also checked as rw below; the sum is 0.32 + 0.2 +
    // 0.15 = 0.67.
    EXPECT_FLOAT_EQ(car.rideHeight, 0.32f + 0.2f + 0.75f * 0.2f);
    EXPECT_FLOAT_EQ(car.T.rw[2], 0.32f);
    EXPECT_FLOAT_EQ(car.T.rw1[2], 0.22f);
    EXPECT_FLOAT_EQ(car.wheelWidth[0], car.record().frontWheelThickness);
    EXPECT_FLOAT_EQ(car.wheelWidth[3], car.record().rearWheelThickness);
    // The air drag scales with the layout's width (1.5 m) and length.
    EXPECT_FLOAT_EQ(car.airResist, car.record().airResistCoeff * 0.5f * 1.2f * 1.5f * 1.5f);
    EXPECT_FLOAT_EQ(car.aeroOffset.z, 1.5f * 0.33333334f + 2.6f * 0.1f);
    // Drive line and tech systems.
    EXPECT_EQ(car.T.gear, 1);
    EXPECT_EQ(car.T.gearCount, car.record().maxGear);
    // The table is indexed by gear: 0 is reverse with a negative ratio, 1 is zero and transmits
    // nothing, and 2 is the first forward gear. Each nonzero entry already includes the factor
    // 4.1, so 3.6 becomes 14.76. The starting gear 1 is thus neutral.
    EXPECT_FLOAT_EQ(car.T.ratio[2], 3.6f * 4.1f);
    EXPECT_FLOAT_EQ(car.T.ratio[0], -3.5f * 4.1f);
    EXPECT_EQ(car.T.ratio[1], 0.0f);
    // The figure per minute is stored per second, about 91.7.
    EXPECT_FLOAT_EQ(car.T.tachMax, 5500.0f / 60.0f);
    EXPECT_FLOAT_EQ(car.tech[TS_ENGINE].value(), 250.0f);
    EXPECT_EQ(car.tech[TS_ENGINE].upgradeMode, 3);
    EXPECT_FLOAT_EQ(car.tech[TS_FUEL].value(), 60.0f);
    EXPECT_FLOAT_EQ(car.fuelAtStart, 60.0f);
    EXPECT_EQ(car.tech[TS_TYRES].levelCount, 3);
    EXPECT_FLOAT_EQ(car.tech[TS_ENGINE_BRAKE].value(), 0.0f);
    // Static loads at rest, and brake limits from them.
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += car.loadShare[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6);
    // A quarter of the weight: 9.8 * 0.25 * 1400 = 3430, which makes the maximum load 5145.
    EXPECT_FLOAT_EQ(car.staticLoad[0], 9.8f * 0.25f * 1400.0f);
    EXPECT_FLOAT_EQ(car.T.maxLoad[0], 1.5f * car.staticLoad[0]);
    EXPECT_FLOAT_EQ(car.T0.maxLoad[0], car.T.maxLoad[0]);
    // The spring's deflection under its load, taken as linear.
    const float b = car.suspSoft[0] - 0.75f * 0.2f;
    EXPECT_NEAR(car.suspExt[0], 0.2f - b * (b / car.suspSoft[0] + 1.0f), 1e-5);
    EXPECT_EQ(car.T0.gearCount, car.T.gearCount);

    // The semitrailer gets its kingpin support as one more wheel.
    _Car_V trailer;
    trailer.loadTechRecord(v.semiTrailer);
    EXPECT_EQ(trailer.NUM_W, 3);
    EXPECT_EQ(trailer.shownNumW, 3);

    _Car_V lorry;
    lorry.loadTechRecord(v.lorry);
    EXPECT_EQ(lorry.NUM_W, 6);
    EXPECT_FLOAT_EQ(lorry.rearAxleY, 3.3f);
    EXPECT_FLOAT_EQ(lorry.wheelBase, 5.8f);
}

TEST(CarVDeathTest, WheelLayoutsTheModelCannotHold) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::ManualPhysicsClock clock;
    const testkit::FixtureVehicles v = testkit::loadFixtureVehicles();

    // A semitrailer of 7 wheels would need an eighth for its support.
    vehicleTech[v.semiTrailer].wheelCount = 7;
    // EXPECT_EXIT runs the statement in a child process. The child sees the table edits made
    // before it, and its log lands in the directory that this process reads afterwards. Seven
    // wheels plus the support make eight, which is already refused with MAX_W at 8.
    EXPECT_EXIT(_Car_V().loadTechRecord(v.semiTrailer), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("_Car_V_STR with 7 wheels when MAX_W=8"), std::string::npos);
    // Edits to the global table stay in force, so each later check uses another vehicle's entry or
    // adjusts the previous edit.
    vehicleTech[v.car].wheelCount = 9;
    EXPECT_EXIT(_Car_V().loadTechRecord(v.car), testing::ExitedWithCode(1), "");

    // Six wheels whose middle pair stands 0.25 m apart along Y.
    vehicleTech[v.lorry].wheelPoints[3].y -= 0.5f;
    EXPECT_EXIT(_Car_V().loadTechRecord(v.lorry), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("prepare for made_fsm6 error."), std::string::npos);
    vehicleTech[v.lorry].wheelPoints[3].y += 0.25f;
    // This load runs in the test process itself, so a refusal would end the whole test program.
    _Car_V().loadTechRecord(v.lorry);  // 0.25 m is within 20 % of 2 m

    EXPECT_EXIT(_Car_V().loadTechRecord(80), testing::ExitedWithCode(1), "");
}

}  // namespace
