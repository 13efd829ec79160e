// A vehicle's shadow and lamp lights against a recording sink and game
// link: when lamps shine at all, which lamps the camera sees at which
// range, stop and reversing lights, damaged lamps, the lamp phases, and the
// shadow of a driven vehicle (leading wheels, every wheel close by, one
// downward probe when tipped) and of a replica.
#include "vehicles/visuals/vehicle_lamp_lights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_v.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/recording_effect_sink.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/vehicle_after_move.h"
#include "vehicles/visuals/vehicle_lamps.h"

namespace {

using Light = vehicletest::RecordingEffectSink::Light;

class LampLights : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        for (int t : {types.car, types.smallLorry}) {
            saved[t] = vehicleTech[t];
            _Car_V_STR& rec = vehicleTech[t];
            rec.faraFL = qvVector(-0.7f, 2.0f, 0.6f);
            rec.faraFR = qvVector(0.7f, 2.0f, 0.6f);
            rec.faraBL = qvVector(-0.6f, -2.0f, 0.5f);
            rec.faraBR = qvVector(0.6f, -2.0f, 0.5f);
            rec.faraBLs = qvVector(-0.8f, -2.0f, 0.5f);
            rec.faraBRs = qvVector(0.8f, -2.0f, 0.5f);
        }
    }
    void TearDown() override {
        for (int t : {types.car, types.smallLorry}) vehicleTech[t] = saved[t];
        VehicleWorld::TearDown();
    }
    // The camera this far straight ahead of the vehicle (behind: negative).
    void cameraAhead(const _Vehicle* v, float distance) {
        link.camera = link.previousCamera = v->M.transformPoint(qvVector(0, distance, 0));
    }
    std::vector<Light> lightsOf(char what) const {
        std::vector<Light> out;
        for (const Light& l : sink.lights)
            if (l.what == what) out.push_back(l);
        return out;
    }

    _Car_V_STR saved[8]{};
    vehicletest::RecordingEffectSink sink;
    testkit::RecordingVehicleGameLink link;
};

TEST(LampLightWeather, NightOrAWetRoad) {
    struct Case {
        double hour;
        float wetness;
        bool shine;
    };
    const Case cases[] = {{14.0, 0, false}, {22.0, 0, false},    {22.5, 0, true},
                          {23.9, 0, true},  {0, 0, true},        {4.99, 0, true},
                          {5.0, 0, false},  {14.0, 0.2f, false}, {14.0, 0.21f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(lampLightWeather(c.hour, c.wetness), c.shine) << c.hour << " " << c.wetness;
    // At 22:30 the lamps shine while the vehicles' night flag is still down.
    EXPECT_FALSE(nightAtHour(22.5));
}

TEST(LampPhase, StaysWithinFiveEitherWay) {
    double phase = 4.9;
    for (int k = 0; k < 1000; ++k) {
        const float sweep = static_cast<float>(std::sin(k * 0.37) * 40);
        phase = advanceLampPhase(phase, static_cast<float>(k % 30), sweep);
        ASSERT_GT(phase, -5.0);
        ASSERT_LT(phase, 5.0);
    }
    // At standstill the phase moves at rate 1.0, fast it tends to 0.3.
    EXPECT_NEAR(advanceLampPhase(0, 0, 2), 2.0, 1e-9);
    EXPECT_NEAR(advanceLampPhase(0, 1e6f, 2), 0.6, 1e-5);
    EXPECT_EQ(advanceLampPhase(1.5, 0, NAN), 1.5);
}

TEST_F(LampLights, NoLampLightByDayOnADryRoad) {
    _Vehicle* v = fromData(types.car);
    v->headlampMode = 2;
    v->nightFlag = v->brakeFlag = v->reversingFlag = 1;
    cameraAhead(v, 20);
    v->showNic();
    EXPECT_TRUE(sink.lights.empty());
    sink.hour = 22.5;  // while the night flag would still be down
    v->nightFlag = 0;
    v->showNic();
    EXPECT_EQ(sink.count('A'), 2);
    // Under cover, or without a weather running, none.
    sink.lights.clear();
    sink.cover = true;
    v->showNic();
    sink.cover = false;
    sink.hasWeather = false;
    v->showNic();
    EXPECT_TRUE(sink.lights.empty());
}

TEST_F(LampLights, EachGlowHasItsRange) {
    _Vehicle* v = fromData(types.car);
    v->headlampMode = 1;
    sink.hour = 23;
    sink.wetness = 0.5f;
    struct Case {
        float distance;
        int reflections, glowsA, glowsB;
    };
    // Reflections below 70, second glows below 100, first glows below 500.
    for (const Case& c : {Case{60, 2, 2, 2}, Case{80, 0, 2, 2}, Case{99, 0, 2, 2}, Case{120, 0, 2, 0},
                          Case{499, 0, 2, 0}, Case{501, 0, 0, 0}}) {
        sink.lights.clear();
        cameraAhead(v, c.distance);
        v->showNic();
        EXPECT_EQ(sink.count('R'), c.reflections) << c.distance;
        EXPECT_EQ(sink.count('A'), c.glowsA) << c.distance;
        EXPECT_EQ(sink.count('B'), c.glowsB) << c.distance;
    }
    // On a dry road at night no reflections even close by.
    sink.wetness = 0;
    sink.lights.clear();
    cameraAhead(v, 60);
    v->showNic();
    EXPECT_EQ(sink.count('R'), 0);
    EXPECT_EQ(sink.count('B'), 2);
    // The head lamps' glows: kind 1, the head lamp size, at the lamps,
    // shining ahead; the second glows numbered by lamp.
    const std::vector<Light> a = lightsOf('A');
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].kind, kLampKindHead);
    EXPECT_FLOAT_EQ(a[0].size, vehicleTech[types.car].faraWidth[0]);
    const qvVector lamp = v->M.transformPoint(v->nodeFromBody.transformPoint(vehicleTech[types.car].faraFL));
    EXPECT_NEAR(length(a[0].position - lamp), 0, 1e-4f);
    EXPECT_NEAR(length(a[0].direction - v->M.row[1]), 0, 1e-4f);
    const std::vector<Light> b = lightsOf('B');
    EXPECT_EQ(b[0].index, 0);
    EXPECT_EQ(b[1].index, 10);
    EXPECT_EQ(b[0].vehicle, &v->effectView);
}

TEST_F(LampLights, StopLightsAreLargerAndADamagedLampGivesNone) {
    _Vehicle* v = fromData(types.car);
    sink.hour = 1;
    v->nightFlag = 1;
    cameraAhead(v, -50);
    v->showNic();
    std::vector<Light> a = lightsOf('A');
    ASSERT_EQ(a.size(), 2u);
    const float tail = vehicleTech[types.car].faraWidth[1];
    for (const Light& l : a) {
        EXPECT_EQ(l.kind, kLampKindTail);
        EXPECT_FLOAT_EQ(l.size, tail);
    }
    sink.lights.clear();
    v->brakeFlag = 1;
    v->showNic();
    a = lightsOf('A');
    ASSERT_EQ(a.size(), 2u);
    for (const Light& l : a) EXPECT_FLOAT_EQ(l.size, kStopLightScale * tail);

    // Reversing as well: the reversing light first, then the stop light.
    sink.lights.clear();
    v->reversingFlag = 1;
    v->showNic();
    const std::vector<Light> b = lightsOf('B');
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].kind, kLampKindReversing);
    EXPECT_EQ(b[0].index, 20);
    EXPECT_EQ(b[1].kind, kLampKindTail);
    EXPECT_EQ(b[1].index, 21);

    // The "BL" zone damaged: no rear-left light at all.
    sink.lights.clear();
    v->damageTable[kLampZoneBackLeft].index = 1;
    v->showNic();
    for (const Light& l : lightsOf('B')) EXPECT_GE(l.index, 30);
    EXPECT_EQ(sink.count('B'), 2);
}

TEST_F(LampLights, RearLampsSeenFromTheFrontGiveNothing) {
    _Vehicle* v = fromData(types.car);
    sink.hour = 1;
    v->nightFlag = v->brakeFlag = v->reversingFlag = 1;
    cameraAhead(v, 30);
    v->showNic();
    EXPECT_TRUE(sink.lights.empty());
    // And head lamps seen from behind.
    v->headlampMode = 1;
    v->nightFlag = v->brakeFlag = v->reversingFlag = 0;
    cameraAhead(v, -30);
    v->showNic();
    EXPECT_TRUE(sink.lights.empty());
}

TEST_F(LampLights, ThePhasesMoveAsTheCameraPassesAndStayBounded) {
    _Vehicle* v = fromData(types.car);
    v->headlampMode = 1;
    sink.hour = 23;
    for (double& p : v->randomPhase) p = 4.5;
    for (int k = 0; k < 200; ++k) {
        link.previousCamera = link.camera;
        link.camera = v->M.transformPoint(qvVector(std::sin(k * 0.3f) * 40, 30, 0));
        v->showNic();
        for (int i = 0; i < 2; ++i) {
            ASSERT_GT(v->randomPhase[i], -5.0);
            ASSERT_LT(v->randomPhase[i], 5.0);
        }
    }
    EXPECT_NE(v->randomPhase[0], 4.5);
    EXPECT_EQ(v->randomPhase[2], 4.5);  // the rear lamps were not lit
}

// ---- the shadow

class DrivenShadow : public LampLights {
protected:
    _Vehicle* standing() {
        _Vehicle* v = onModel(types.smallLorry, translationMatrix(0, 0, 1.2f));
        _Car_V* m = v->physicalModel();
        for (int i = 0; i < 4; ++i) {
            m->wheel[i].onGround = 1;
            m->wheelOff[i] = 0;
            m->wheel[i].query.hitPoint = qvVector(static_cast<float>(i), 0, 0);
        }
        m->stepMode = 1;
        m->vel = 5;
        return v;
    }
    std::vector<int> wheelsOf(const vehicletest::RecordingEffectSink::Shadow& s) {
        std::vector<int> out;
        for (const NodeQuery& c : s.contacts) out.push_back(static_cast<int>(c.hitPoint.x));
        return out;
    }
};

TEST_F(DrivenShadow, TheLeadingWheelsOrEveryWheelCloseBy) {
    _Vehicle* v = standing();
    _Car_V* m = v->physicalModel();
    cameraAhead(v, 50);
    v->showNic();
    ASSERT_EQ(sink.objectShadows.size(), 1u);
    EXPECT_EQ(wheelsOf(sink.objectShadows[0]), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(sink.objectShadows[0].factor, vehicleTech[types.smallLorry].cornerExtent.z);
    // The footprint: the reduced collision set's corners in the world.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(length(sink.objectShadows[0].quad[k] - v->M.transformPoint(v->ballPoints[k])), 0, 1e-4f);

    struct Case {
        const char* what;
        int stepMode;
        float vel, camera;
        int wheel1Off;
        std::vector<int> wheels;
    };
    const Case cases[] = {
        {"backing: the rear wheels", 1, -1, 50, 0, {2, 3}},
        {"full stepping, close by: every wheel", 3, 5, 31, 0, {0, 1, 2, 3}},
        {"full stepping, far: the leading ones", 3, 5, 32, 0, {0, 1}},
        {"a wheel flagged off", 3, 5, 10, 1, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        sink.objectShadows.clear();
        m->stepMode = c.stepMode;
        m->vel = c.vel;
        m->wheelOff[1] = static_cast<int16_t>(c.wheel1Off);
        cameraAhead(v, c.camera);
        v->showNic();
        ASSERT_EQ(sink.objectShadows.size(), 1u) << c.what;
        EXPECT_EQ(wheelsOf(sink.objectShadows[0]), c.wheels) << c.what;
    }
    // No shadow without the flag.
    sink.objectShadows.clear();
    v->flags &= ~kVehicleFlagShadow;
    v->showNic();
    EXPECT_TRUE(sink.objectShadows.empty());
}

TEST_F(DrivenShadow, ATippedVehicleCastsItsShadowFromOneProbeDown) {
    _Vehicle* v = standing();
    qvMatrix onItsSide = rotationY(1.5707963f);
    onItsSide.row[3] = qvVector(0, 0, 1.3f);
    v->M = onItsSide;
    v->invM = inverse(onItsSide);
    cameraAhead(v, 50);
    v->showNic();
    ASSERT_EQ(sink.objectShadows.size(), 1u);
    ASSERT_EQ(sink.objectShadows[0].contacts.size(), 1u);
    const NodeQuery& c = sink.objectShadows[0].contacts[0];
    EXPECT_NEAR(c.hitPoint.z, 0, 1e-3f);  // the asphalt under it
    EXPECT_GT(c.hitNormal.z, 0.9f);
}

TEST_F(LampLights, AReplicasShadowInANetworkGameOnly) {
    qvMatrix at = translationMatrix(0, 0, 1);
    _Vehicle* v = fromData(types.car, at, 7);
    ASSERT_TRUE(v->isReplica);
    v->netVehIn.contactMask = 0b1001;
    v->netVehIn.cornerPoints[0] = qvVector(-0.8f, 1.3f, -1);
    v->netVehIn.cornerPoints[3] = qvVector(0.8f, -1.3f, -1);
    cameraAhead(v, 30);
    // Alone, outside the physics mode: no shadow.
    v->showNic();
    EXPECT_TRUE(sink.groundShadows.empty() && sink.objectShadows.empty());
    link.solo = false;
    v->showNic();
    ASSERT_EQ(sink.groundShadows.size(), 1u);
    ASSERT_EQ(sink.groundShadows[0].contacts.size(), 2u);
    EXPECT_NEAR(
        length(sink.groundShadows[0].contacts[1].hitPoint - v->M.transformPoint(qvVector(0.8f, -1.3f, -1))),
        0, 1e-4f);
}

TEST_F(DrivenShadow, ALorryBrakingAtNightOnAWetRoad) {
    // Demo: 23:30, wet road, the camera 60 behind a braking lorry.
    _Vehicle* v = standing();
    sink.hour = 23.5;
    sink.wetness = 0.6f;
    v->nightFlag = 1;
    v->brakeFlag = 1;
    cameraAhead(v, -60);
    v->showNic();
    const float stop = kStopLightScale * vehicleTech[types.smallLorry].faraWidth[1];
    for (char what : {'R', 'A', 'B'}) {
        const std::vector<Light> l = lightsOf(what);
        ASSERT_EQ(l.size(), 2u) << what;
        for (const Light& x : l) EXPECT_EQ(x.kind, kLampKindTail) << what;
        if (what != 'B') {
            EXPECT_FLOAT_EQ(l[0].size, stop) << what;
        }
    }
    ASSERT_EQ(sink.objectShadows.size(), 1u);
    EXPECT_EQ(wheelsOf(sink.objectShadows[0]), (std::vector<int>{0, 1}));

    // 14:00 on a dry road: the shadow only.
    sink.clear();
    sink.hour = 14;
    sink.wetness = 0;
    v->showNic();
    EXPECT_TRUE(sink.lights.empty());
    EXPECT_EQ(sink.objectShadows.size(), 1u);
}

}  // namespace
