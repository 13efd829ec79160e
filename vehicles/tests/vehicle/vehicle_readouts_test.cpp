// The tyre noise on the ground, and the readouts and tyre noise travelling
// from a driven vehicle to its replica's instruments.
#include "vehicles/vehicle/vehicle_readouts.h"

#include <gtest/gtest.h>

#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/net_veh_in.h"

namespace {

// The default slip angle of 0.5 is a full slide: scaled by 2.8653295 it passes 1 and counts as 1,
// so such a wheel adds 0.3 to s. Tests that need a partial slide must pass a smaller angle.
TyreNoiseWheel sliding(int kind, float slip = 0.5f) {
    TyreNoiseWheel w;
    w.counts = true;
    w.sliding = true;
    w.slipAngle = slip;
    w.groundKind = kind;
    return w;
}

TEST(TyreNoise, PitchBySoftOrHardGroundAndLevelByTheSlides) {
    struct Case {
        const char* name;
        std::vector<TyreNoiseWheel> wheels;
        float groundSpeed, forwardSpeed;
        bool written;
        float level, pitch;
    };
    // This wheel stands on ground kind 3, where the sliding wheels below are silent, so the case
    // shows that wheelspin is heard whatever that ground does to slides.
    TyreNoiseWheel spinning;
    spinning.counts = true;
    spinning.spinning = true;
    spinning.groundKind = 3;
    TyreNoiseWheel notOnRoad = sliding(1);
    notOnRoad.counts = false;
    // Two front wheels sliding fully at 10 m/s: s = 0.6, g = 0.3 + 5 · 0.0466667,
    // total = g · s + 3 · 0.06 + s.
    const float g10 = 0.3f + 5 * 0.0466667f;
    // With numbers: g is 0.53333, so the sum is 0.32 + 0.18 + 0.6 = 1.1 and the level 0.33. Soft
    // and hard ground share this level and differ in pitch alone, 0.7 against 1.0.
    const float twoFront = 0.3f * (g10 * 0.6f + 0.18f + 0.6f);
    // The mixed case has three full slides, so s = 0.9 and the level is 0.3 · (0.48 + 1.08 + 0.9)
    // = 0.738, with the pitch going to the kind that has more wheels. The slip angle of 0.1 gives
    // 0.3 · 0.1719 = 0.0516. Silent cases expect level and pitch 0 along with written being false.
    const std::vector<Case> cases = {
        {"front wheels on soft ground", {sliding(2), sliding(2)}, 10, 10, true, twoFront, 0.7f},
        {"front wheels on hard ground", {sliding(1), sliding(5)}, 10, 10, true, twoFront, 1.0f},
        {"soft and hard mixed, more hard",
         {sliding(2), sliding(1), sliding(5)},
         10,
         10,
         true,
         0.3f * (g10 * 0.9f + 3 * (0.06f + 0.3f) + 0.9f),
         1.0f},
        {"sliding on other ground is silent", {sliding(3), sliding(3)}, 10, 10, false, 0, 0},
        {"sliding too slowly", {sliding(2)}, 0.4f, 0.4f, false, 0, 0},
        {"a wheel off the road surface", {notOnRoad}, 10, 10, false, 0, 0},
        {"a spinning wheel alone",
         {TyreNoiseWheel{}, TyreNoiseWheel{}, spinning},
         0,
         0,
         true,
         0.3f * 0.15f,
         1.0f},
        {"a small slip angle counts by its size",
         {sliding(2, 0.1f)},
         25,
         25,
         true,
         0.3f * (2 * 0.3f * 0.1f * 2.8653295f),
         0.7f},
        {"four wheels fast reach the ceiling",
         {sliding(2), sliding(2), sliding(2), sliding(2)},
         25,
         25,
         true,
         1.0f,
         0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TyreNoise n =
            tyreNoiseOf(c.wheels.data(), static_cast<int>(c.wheels.size()), c.groundSpeed, c.forwardSpeed);
        EXPECT_EQ(n.written, c.written);
        EXPECT_NEAR(n.level, c.level, 1e-5);
        EXPECT_FLOAT_EQ(n.pitch, c.pitch);
    }
}

TEST(TyreNoise, ReversingSquealsAsSlowly) {
    const TyreNoiseWheel w[2] = {sliding(1), sliding(1)};
    // Both calls keep 10 m/s over the ground, so the slides are equal and just the forward speed
    // differs. A level that grew with the size of the forward speed would be louder at -15 than at
    // 2.
    EXPECT_FLOAT_EQ(tyreNoiseOf(w, 2, 10, -15).level, tyreNoiseOf(w, 2, 10, 2).level);
}

TEST(Instruments, StartEmptyButForTheTachometerFuelAndLamps) {
    float block[kInstrumentWords];
    // The block is filled with a value that no instrument starts with, so a word that
    // initInstruments leaves untouched shows up as 7.
    for (float& w : block) w = 7;
    initInstruments(block);
    for (int i = 0; i < kInstrumentWords; ++i) {
        SCOPED_TRACE(i);
        // The indices are written as numbers on purpose of the check: moving an instrument within
        // the block fails here even if its named constant moves along with it.
        const float expected = i == 4 ? 20.0f : (i == 7 || i == 16) ? 1.0f : 0.0f;
        EXPECT_EQ(block[i], expected);
    }
}

class ReadoutsTravelTest : public vehicletest::VehicleWorld {};

TEST_F(ReadoutsTravelTest, ReplicaShowsTheOwnersReadoutsAndTyreNoise) {
    _Vehicle* owner = onModel(types.smallLorry);
    // The VIP mark is not part of VehicleReadouts. It is set on the owner before packing and must
    // still come out of the replica at the end.
    owner->setVip(true);
    VehicleReadouts r;
    r.speed = 22.5f;
    r.engineSpeed = 1830;
    r.throttle = 0.8f;
    r.brake = 0.25f;
    r.fuel = 0.5f;
    r.gear = 19;  // beyond the nibble: shown as 15
    r.engineState = 2;
    r.gearBoxDamage = 1;
    r.steeringDamage = 0;
    r.lampsWorking = 0;
    r.playerControl = 1;
    packReadouts(r, 0.6f, 0.7f, owner->netVehIn);
    const int size = owner->netVehIn.put();

    _Vehicle* replica = fromData(types.smallLorry, translationMatrix(0, 0, 1), 77);
    ASSERT_EQ(replica->netVehIn.fullSize, size);
    // The bytes pass from record to record here. The readouts, the noise and the instruments are
    // checked after remoteStep, which has to run on the filled record.
    ASSERT_TRUE(replica->netVehIn.get(owner->netVehIn.packed(), static_cast<size_t>(size)));
    replica->remoteStep();

    const VehicleReadouts& got = replica->readouts;
    // The tolerances follow the record's resolution: a speed step is 100 / 255, about 0.39, while
    // brake, fuel and noise move in steps of 1 / 255. The engine speed is expected at exactly
    // 1800, so 1830 loses 30 on the way.
    EXPECT_NEAR(got.speed, 22.5f, 100.0f / 255);
    EXPECT_NEAR(replica->speedReadout, 22.5f, 100.0f / 255);
    EXPECT_FLOAT_EQ(got.engineSpeed, 1800);
    EXPECT_FLOAT_EQ(got.engineSpeedDial, 1800);  // the record carries one engine speed
    EXPECT_NEAR(got.throttle, 0.8f, 0.01f);
    EXPECT_NEAR(got.brake, 0.25f, 1.0f / 255);
    EXPECT_NEAR(got.fuel, 0.5f, 1.0f / 255);
    EXPECT_EQ(got.gear, 15);
    EXPECT_EQ(got.engineState, 2);
    EXPECT_EQ(got.gearBoxDamage, 1);
    EXPECT_EQ(got.steeringDamage, 0);
    EXPECT_EQ(got.lampsWorking, 0);
    EXPECT_EQ(got.playerControl, 1);
    EXPECT_NEAR(replica->surfaceNoise, 0.6f, 1.0f / 255);
    EXPECT_NEAR(replica->surfaceNoisePitch, 0.7f, 1.0f / 255);
    EXPECT_TRUE(replica->isVip());

    const float* in = replica->instruments;
    EXPECT_NEAR(in[kInstrumentSpeed], 22.5f, 100.0f / 255);
    EXPECT_FLOAT_EQ(in[kInstrumentEngineSpeed], 1800);
    EXPECT_EQ(in[kInstrumentGear], 15);
    EXPECT_NEAR(in[kInstrumentFuel], 0.5f, 1.0f / 255);
    EXPECT_NEAR(in[kInstrumentTyreNoise], 0.6f, 1.0f / 255);
    EXPECT_EQ(in[kInstrumentLampsWorking], 0);
    EXPECT_EQ(in[kInstrumentPlayerControl], 1);
    // This word is compared with the type's table, since none of the readouts packed above
    // supplies it.
    EXPECT_FLOAT_EQ(in[kInstrumentTachWord], vehicleTech[types.smallLorry].tachWithMaxPower);
}

TEST_F(ReadoutsTravelTest, DrivenStepCopiesTheModelsReadoutsIntoTheRecord) {
    _Vehicle* v = onModel(types.smallLorry);
    _Car_V* m = v->physicalModel();
    m->blockedFlag = 0;
    v->freeMoving = 0;  // the model keeps the readouts set here
    m->shownSpeed = 12;
    m->shownTach = 1500;
    m->shownThrottle = 0.4f;
    m->shownBrake = 0.1f;
    m->shownGear = 3;
    m->shownEngineState = 2;
    m->shownSteeringDamage = 1;
    m->shownPlayerDriven = 1;
    // Fuel has no shown field of its own in this set-up; the step has to fetch it from the state
    // of the model's fuel system.
    m->tech[TS_FUEL].setState(0.75f);
    // The lamps are set on the vehicle and not on the model, so the step has to gather the record
    // from both objects.
    v->lampsWorking = 0;
    v->savePrevState();
    v->make_new_Pos();
    EXPECT_EQ(v->speedReadout, 12);
    EXPECT_EQ(v->readouts.engineSpeed, 1500);
    EXPECT_EQ(v->netVehIn.I1, 12);
    EXPECT_EQ(v->netVehIn.I2, 1500);
    // The throttle enters the record as a percentage, 0.4 as 40, while the brake and the fuel stay
    // fractions. Swapping the scales would misreport one by a factor of 100.
    EXPECT_FLOAT_EQ(v->netVehIn.I3, 40);
    EXPECT_FLOAT_EQ(v->netVehIn.I4, 0.1f);
    EXPECT_FLOAT_EQ(v->netVehIn.I5, 0.75f);
    EXPECT_EQ(v->netVehIn.gearNibble, 3);
    EXPECT_EQ(v->netVehIn.engineState, 2);
    EXPECT_EQ(v->netVehIn.S2, 1);
    EXPECT_EQ(v->netVehIn.S3, 0);
    EXPECT_EQ(v->netVehIn.S5, 1);
    EXPECT_NE(v->netVehIn.signal & _NetVehIn::kSignalEngine, 0);
}

}  // namespace
