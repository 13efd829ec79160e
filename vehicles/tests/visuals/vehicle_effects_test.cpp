// A vehicle's frame effects against a recording sink: the effects switch,
// a replay's thinning, exhaust smoke, wheel dust from the model or from a
// replica's corners, flames and their placing about the cab plane and the
// body box, and mine steam.
#include "vehicles/visuals/vehicle_effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/recording_effect_sink.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// Runs a vehicle's per-frame effects update and compares what reaches the effect sink, then checks
// the placing of single flames. The fixture holds the recording sink and the game link; a test
// sets the vehicle's flags, its received record and the type record, calls updateEffects and reads
// the sink's lists. Those lists grow from call to call, so a test that needs a fresh count clears
// them first. The flame placing tests need no vehicle and call placeFlame directly.
void expectNear(const qvVector& a, const qvVector& b, const char* what) {
    EXPECT_NEAR(length(a - b), 0, 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

class VehicleEffects : public vehicletest::VehicleWorld {
protected:
    void TearDown() override {
        vehicleTech[types.car] = savedCar;
        VehicleWorld::TearDown();
    }
    // A car turned 90° about Z and lifted, so that frame mistakes show.
    _Vehicle* turnedCar() {
        // The record belongs to the type, not to this vehicle, and tests edit it afterwards, so
        // the copy is taken before anything else.
        savedCar = vehicleTech[types.car];
        qvMatrix at = rotationZ(1.5707963f);
        at.row[3] = qvVector(10, 20, 1);
        return fromData(types.car, at);
    }
    // Points from the type record go through nodeFromBody first and then M, since the left factor
    // applies first. A replica's corner points are already in the body's frame and need M alone.
    qvMatrix modelWorld(const _Vehicle* v) const { return multiplyMatrix(v->nodeFromBody, v->M); }

    _Car_V_STR savedCar{};
    vehicletest::RecordingEffectSink sink;
    testkit::RecordingVehicleGameLink link;
};

// Each effect is given all it needs except the switch, which is kVehicleFlagLamps: pipe and heavy
// flag, both signals, touching corners with high wheel values, and a fire.
TEST_F(VehicleEffects, NothingWithoutTheEffectsBit) {
    _Vehicle* v = turnedCar();
    vehicleTech[types.car].smokePosition = qvVector(0, -2, 1);
    v->flags |= kVehicleFlagHeavy;
    v->netVehIn.signal |= _NetVehIn::kSignalExhaust | _NetVehIn::kSignalMine;
    v->netVehIn.contactMask = 0xF;
    for (float& w : v->netVehIn.wheelValue) w = 0.5f;
    v->netVehIn.fireState = kFireBurntOut;
    v->flags &= ~kVehicleFlagLamps;
    v->updateEffects();
    EXPECT_TRUE(sink.smoke.empty() && sink.dusts.empty() && sink.flames.empty() && sink.steam.empty());
    v->flags |= kVehicleFlagLamps;
    // The same state with only the flag changed, which shows that the silence above came from the
    // flag. The check below fails if even one list is empty.
    v->updateEffects();
    EXPECT_FALSE(sink.smoke.empty() || sink.dusts.empty() || sink.flames.empty() || sink.steam.empty());
}

TEST_F(VehicleEffects, ASlowReplayThinsTheEffectsOut) {
    struct Case {
        double speed;
        int stride;
        int framesWithSteam;  // of frames 0 to 7
    };
    // The stride is about one over the speed, sign dropped: 0.3 gives 3.33 and so 3, which lets
    // through three of the eight frames, such as 0, 3 and 6. Zero, almost zero and NaN give stride
    // 0, which stands for no frame at all.
    const Case cases[] = {{1.0, 1, 8}, {2.0, 1, 8}, {0.5, 2, 4},    {-0.5, 2, 4}, {0.25, 4, 2},
                          {0.3, 3, 3}, {0.0, 0, 0}, {0.0005, 0, 0}, {NAN, 0, 0}};
    _Vehicle* v = turnedCar();
    v->netVehIn.signal |= _NetVehIn::kSignalMine;
    link.replay = true;
    for (const Case& c : cases) {
        EXPECT_EQ(replayEffectStride(c.speed), c.stride) << c.speed;
        link.speed = c.speed;
        int frames = 0;
        for (long f = 0; f < 8; ++f) {
            sink.steam.clear();
            link.frame = f;
            v->updateEffects();
            frames += sink.steam.empty() ? 0 : 1;
        }
        EXPECT_EQ(frames, c.framesWithSteam) << c.speed;
    }
    // Not replaying: every frame whatever the speed word says.
    link.replay = false;
    link.speed = 0;
    sink.steam.clear();
    v->updateEffects();
    EXPECT_EQ(sink.steam.size(), 2u);
}

TEST_F(VehicleEffects, MineSteamAtTheFrontWheelsEveryFrame) {
    _Vehicle* v = turnedCar();
    const _Car_V_STR& rec = vehicleTech[types.car];
    v->netVehIn.signal |= _NetVehIn::kSignalMine;
    for (int frame = 0; frame < 3; ++frame) {
        sink.steam.clear();
        v->updateEffects();
        ASSERT_EQ(sink.steam.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            // The drop by rwheel is made in the model's own frame, before the transform, so that
            // it follows the body's tilt and not the world's vertical.
            expectNear(sink.steam[i].position,
                       modelWorld(v).transformPoint(rec.wheelPoints[i] - qvVector(0, 0, rec.rwheel)),
                       "steam");
            EXPECT_FLOAT_EQ(sink.steam[i].value, kMineSteamSize);
        }
    }
    v->netVehIn.signal &= ~_NetVehIn::kSignalMine;
    sink.steam.clear();
    v->updateEffects();
    EXPECT_TRUE(sink.steam.empty());
}

TEST_F(VehicleEffects, ExhaustSmokeFromTheHeavyTypesPipes) {
    _Vehicle* v = turnedCar();
    _Car_V_STR& rec = vehicleTech[types.car];
    rec.smokePosition = qvVector(0.5f, -2, 1);
    rec.smokeDirection = qvVector(0, -1, 0);
    rec.smokePosition2 = qvVector(0, 0, 20);  // none
    v->netVehIn.signal |= _NetVehIn::kSignalExhaust;
    v->updateEffects();
    EXPECT_TRUE(sink.smoke.empty());  // a light type smokes not
    v->flags |= kVehicleFlagHeavy;
    v->updateEffects();
    ASSERT_EQ(sink.smoke.size(), 1u);
    expectNear(sink.smoke[0].position, modelWorld(v).transformPoint(rec.smokePosition), "pipe");
    // A direction takes M's rotation alone: a velocity must not pick up the vehicle's place in the
    // world, as the position above does.
    expectNear(sink.smoke[0].velocity, rotate(rec.smokeDirection, v->M), "puff");
    v->netVehIn.signal &= ~_NetVehIn::kSignalExhaust;
    sink.smoke.clear();
    v->updateEffects();
    EXPECT_TRUE(sink.smoke.empty());
}

// Dust needs both a touching corner and a wheel value above the threshold. Contact bits and corner
// points are numbered by corner, wheel values by wheel, and cornerWheel leads from one to the
// other. Corners 1 and 3 fail on contact and corner 2 on its value, which leaves corner 0.
TEST_F(VehicleEffects, AReplicaThrowsDustOnlyWhereItsCornerTouches) {
    _Vehicle* v = turnedCar();
    const _Car_V_STR& rec = vehicleTech[types.car];
    _NetVehIn& r = v->netVehIn;
    r.contactMask = 0b0101;  // corners 0 and 2 touch
    for (int j = 0; j < 4; ++j) {
        r.wheelValue[v->cornerWheel[j]] = 0.5f;
        r.cornerPoints[j] = qvVector(j % 2 ? 0.8f : -0.8f, j < 2 ? 1.3f : -1.3f, -0.2f);
    }
    r.wheelValue[v->cornerWheel[2]] = kWheelDustThreshold;  // not above it
    v->updateEffects();
    ASSERT_EQ(sink.dusts.size(), 1u);
    expectNear(sink.dusts[0].position, v->M.transformPoint(r.cornerPoints[0]), "corner 0");
    const float side = rec.wheelPoints[v->cornerWheel[0]].x > 0 ? 1.0f : -1.0f;
    expectNear(sink.dusts[0].velocity, rotate(qvVector(side, 0, 0), v->M), "sideways, away from the body");
    EXPECT_FLOAT_EQ(sink.dusts[0].value, 0.5f);
}

TEST_F(VehicleEffects, ADrivenVehicleThrowsDustFromItsWheelContacts) {
    _Vehicle* v = onModel(types.car);
    _Car_V* m = v->physicalModel();
    v->netVehIn.wheelValue[1] = 0.6f;
    m->wheel[1].point = qvVector(3, 4, 0.1f);
    v->netVehIn.contactMask = 0;  // the model's contacts count, not the record's corners
    v->updateEffects();
    ASSERT_EQ(sink.dusts.size(), 1u);
    // The model's contact point is already in world coordinates, so it is expected unchanged.
    expectNear(sink.dusts[0].position, m->wheel[1].point, "contact");
    EXPECT_FLOAT_EQ(sink.dusts[0].value, 0.6f);
}

// ---- flames

float half() {
    return 0.5f;
}

TEST(FlamePlacing, BehindTheCabPlaneTheFlamesArePinnedToTheBox) {
    FlameShape s;
    s.point = qvVector(0, -1, 1);
    s.cabPlane = 0;
    s.boxMin = qvVector(-1, -4, 0);
    s.boxMax = qvVector(1, 2, 2);
    s.spread = 6 * 2.0f;  // six times the width
    s.inside = false;
    struct Case {
        const char* what;
        float r1, r2;
        qvVector at;
    };
    // The numbers fit an offset of (r - 0.5) × spread from the point. With spread 12, r2 0.9 gives
    // y = -1 + 4.8 = 3.8, past the front face at 2, and r2 0.1 gives -5.8, past the rear face at
    // -4. At r2 0.45 y is -1.6, within the box, so r1 picks the side and x lands 0.1 outside it.
    const Case cases[] = {
        {"out at the front end: 0.5 beyond it", 0.5f, 0.9f, qvVector(0, 2.5f, 1)},
        {"out at the rear end: on it", 0.7f, 0.1f, qvVector(0, -4, 1)},
        {"beside the right side", 0.6f, 0.45f, qvVector(1.1f, -1.6f, 1)},
        {"beside the left side", 0.2f, 0.45f, qvVector(-1.1f, -1.6f, 1)},
    };
    for (const Case& c : cases) {
        const FlamePuff p = placeFlame(s, c.r1, c.r2, 0.5f, half);
        expectNear(p.position, c.at, c.what);
        EXPECT_EQ(p.push, 0) << c.what;
    }
}

TEST(FlamePlacing, AFlameAtTheCabPlaneMovesForwardAndIsBlownForward) {
    FlameShape s;
    s.point = qvVector(0, 1, 1);
    s.cabPlane = 1.5f;
    s.boxMin = qvVector(-1, -4, 0);
    s.boxMax = qvVector(1, 5, 2);
    s.spread = 2;
    s.inside = false;
    // Born 0.5 behind the plane (r2 = 0.5), at the right side.
    const FlamePuff p = placeFlame(s, 0.75f, 0.5f, 0.5f, half);
    EXPECT_NEAR(p.position.y, 1 + 2, 1e-5f);
    EXPECT_NEAR(p.push, 1.5f, 1e-5f);
    EXPECT_NEAR(p.position.x, 1.1f, 1e-5f);
    // Ahead of the plane the flames stay in the box, the height clamped.
    s.inside = true;
    s.spread = 10;
    // With r1 and r2 at 1 and spread 10 both offsets are 5: x would be 5 and y 6, so they stop at
    // the box's 1 and 5. The height ends at 1.15, below the box top of 2.
    const FlamePuff q = placeFlame(s, 1.0f, 1.0f, 1.0f, half);
    expectNear(q.position, qvVector(1, 5, 1.15f), "clamped into the box");
    const FlamePuff low =
        placeFlame(FlameShape{qvVector(0, 3, 0), 0, s.boxMin, s.boxMax, 1, true}, 0.5f, 0.5f, 0.0f, half);
    EXPECT_NEAR(low.position.z, 0, 1e-5f);
}

TEST_F(VehicleEffects, ABurningVehicleSpawnsFlamesByItsWidthAndReportsTheBlast) {
    _Vehicle* v = turnedCar();
    const _Car_V_STR& rec = vehicleTech[types.car];
    // Burnt out, fresh: strength 1, so trunc(width × 3) flames at full spread.
    v->netVehIn.fireState = kFireBurntOut;
    v->netVehIn.fireTime = 0;
    v->updateEffects();
    // The cast drops the fraction. Asserting that n is above zero keeps the loop over the flames
    // from passing on an empty list.
    const int n = static_cast<int>(rec.cornerExtent.x * kFlameCountFactor);
    ASSERT_GT(n, 0);
    ASSERT_EQ(static_cast<int>(sink.flames.size()), n);
    const qvMatrix toModel = inverse(modelWorld(v));
    for (const auto& f : sink.flames) {
        EXPECT_FLOAT_EQ(f.value, 1.0f);
        const qvVector p = toModel.transformPoint(f.position);
        EXPECT_GE(p.z, rec.cornerMin.z - 1e-4f);
        EXPECT_LE(p.z, rec.cornerMax.z + 1e-4f);
        // Rising at the body's height plus one, blown forward at most.
        EXPECT_GE(f.velocity.z, rec.cornerExtent.z + 1 - 1e-4f);
    }
    EXPECT_TRUE(link.blows.empty());  // a burnt-out fire reports no blast

    // A young fire at this strength counts as a blast, once.
    sink.flames.clear();
    v->netVehIn.fireState = kFireSmouldering;
    v->updateEffects();
    // The second call must add no blow, so the first one has to leave a mark that this fire was
    // reported.
    v->updateEffects();
    EXPECT_FALSE(sink.flames.empty());
    EXPECT_EQ(link.blows.size(), 1u);

    // A fire long put out has died away.
    sink.flames.clear();
    v->netVehIn.fireState = kFirePutOut;
    v->netVehIn.fireTime = 3;
    v->updateEffects();
    EXPECT_TRUE(sink.flames.empty());
}

}  // namespace
