// Vehicle lamp pools: the spot of each lamp value, where the lights hang
// and point in the model frame, which lamps are lit and shown, the lamp
// spheres they leave, and how the pools fade with the viewer.
#include "effects/lamp_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/effect_switches.h"
#include "render/group_nodes.h"
#include "terrain/lamp_spheres.h"
#include "testkit/fake_effect_vehicle.h"
#include "testkit/recording_effects_link.h"
#include "testkit/scene_builder.h"
#include "testkit/temp_dir.h"

namespace {

void expectNear(const qvVector& a, const qvVector& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// A vehicle on a flat road at height 0 (a square of half size 400 around
// the origin), the viewer at the origin looking along +y.
class LampLightTest : public ::testing::Test {
protected:
    LampLightTest() : dir(testkit::TempDir::Enter::Yes) {
        room = scene.cluster("room0001");
        scene.addSquare(scene.road(room), 0, 0, 0, 400);
        vehicle.room = room;
        saved = effectSwitches;
        effectSwitches.lampSwitch = 1;
        createLampSpheres();
        lamp1.setShown(true);
    }
    ~LampLightTest() override {
        releaseLampSpheres();
        effectSwitches = saved;
    }

    testkit::TempDir dir;
    testkit::RecordingEffectsLink link;
    testkit::SceneBuilder scene;
    RoomNode* room;
    testkit::FakeEffectVehicle vehicle;
    LampNode lamp{"lamp"};
    LampNode lamp1{"lamp1"};
    EffectSwitches saved;
};

TEST(LampSpot, TheLampValueSetsTheConeTheEdgeAndThePoolRadius) {
    const LampSpot one = lampSpotFor(kOneLamp);
    EXPECT_NEAR(one.cone, 0.7175f, 1e-4f);
    EXPECT_NEAR(one.penumbra, 0.9708f, 1e-4f);
    EXPECT_NEAR(one.radius, 33.75f, 1e-3f);
    const LampSpot two = lampSpotFor(kTwoLamps);
    EXPECT_NEAR(two.cone, 2 * std::atan(0.5f), 1e-5f);
    EXPECT_NEAR(two.radius, 45, 1e-3f);
}

TEST_F(LampLightTest, OneLampHangsASpotThirtyAboveTheRoadTwentyAheadInTheModelFrame) {
    vehicle.body.row[3] = qvVector(10, 5, 0.5f);
    vehicle.centreOfMass.row[3] = qvVector(0, 0, -0.3f);
    setLampValue(&vehicle, &lamp, &lamp1, kOneLamp);
    EXPECT_FALSE(lamp.hidden());
    EXPECT_TRUE(lamp1.hidden());
    const LampLight& light = lamp.light;
    EXPECT_EQ(light.kind, 3);
    EXPECT_NEAR(light.cone, 0.7175f, 1e-4f);
    EXPECT_NEAR(light.penumbra, 0.9708f, 1e-4f);
    EXPECT_FLOAT_EQ(light.attenuation[2], 1.0f / 900);
    EXPECT_FLOAT_EQ(light.intensity, 1);
    EXPECT_EQ(lamp.on, 1);
    EXPECT_EQ(lamp.global, 1);
    // The pool at (10, 25, 0) in the world; the light 30 above it, in the
    // body frame (−(10, 5, 0.5)) and then the model frame (−0.3 in z).
    expectNear(light.position, qvVector(0, 20, 29.2f), "position");
    expectNear(light.direction, qvVector(0, 0, -1), "direction");
    ASSERT_EQ(getLampSpheres()->count(), 1);
    EXPECT_FLOAT_EQ(getLampSpheres()->lightAt(qvVector(10, 25, 0)), kLampSphereLight);
}

TEST_F(LampLightTest, TwoLampsLayTheirPoolsTwentyAndSixtyFiveAhead) {
    setLampValue(&vehicle, &lamp, &lamp1, kTwoLamps);
    EXPECT_FALSE(lamp.hidden());
    EXPECT_FALSE(lamp1.hidden());
    expectNear(lamp.light.position, qvVector(0, 20, 30), "lamp");
    expectNear(lamp1.light.position, qvVector(0, 65, 30), "lamp1");
    EXPECT_NEAR(lamp1.light.cone, 2 * std::atan(0.5f), 1e-5f);
    EXPECT_EQ(getLampSpheres()->count(), 2);
    // Without "lamp1" two lamps are one, with the smaller pool.
    setLampValue(&vehicle, &lamp, nullptr, kTwoLamps);
    EXPECT_NEAR(lamp.light.cone, 0.7175f, 1e-4f);
    expectNear(lamp.light.position, qvVector(0, 20, 30), "lamp alone");
}

TEST_F(LampLightTest, OffOrAnUnknownValueOrOtherVehiclesWithTheSwitchOffStayDark) {
    const struct Case {
        int value;
        float lampSwitch;
        bool followed;
        bool lit;
    } cases[] = {{kLampsOff, 1, false, false}, {3, 1, false, false},      {-1, 1, true, false},
                 {kOneLamp, 0, false, false},  {kOneLamp, 0, true, true}, {kOneLamp, 1, false, true}};
    for (const Case& c : cases) {
        effectSwitches.lampSwitch = c.lampSwitch;
        vehicle.followed = c.followed;
        lamp.setShown(true);
        setLampValue(&vehicle, &lamp, &lamp1, c.value);
        EXPECT_EQ(!lamp.hidden(), c.lit) << c.value << " " << c.lampSwitch << " " << c.followed;
        EXPECT_TRUE(lamp1.hidden());
    }
    EXPECT_NE(dir.read("warn.log").find("setLampValue:: val = 3"), std::string::npos);
    EXPECT_NE(dir.read("warn.log").find("setLampValue:: val = -1"), std::string::npos);
    // Only "lamp1": nothing lights.
    setLampValue(&vehicle, nullptr, &lamp1, kTwoLamps);
    EXPECT_TRUE(lamp1.hidden());
    setLampValue(nullptr, &lamp, &lamp1, kOneLamp);
}

TEST_F(LampLightTest, WithoutRoadUnderTheAimPointTheLightShinesStraightDownOnIt) {
    vehicle.body.row[3] = qvVector(1000, 0, 2);
    link.viewer = qvVector(1000, 0, 2);
    setLampValue(&vehicle, &lamp, nullptr, kOneLamp);
    ASSERT_FALSE(lamp.hidden());
    expectNear(lamp.light.position, qvVector(0, 20, 30), "position");
    expectNear(lamp.light.direction, qvVector(0, 0, -1), "direction");
}

TEST(LampPoolFade, PoolsFadeAheadAndBehindAndOutsideTheViewersCone) {
    testkit::RecordingEffectsLink link;
    const struct Case {
        qvVector centre;
        float radius;
        float fade;
    } cases[] = {
        {{0, 120, 0}, 45, 1},           {{0, 170, 0}, 45, 0.5f},   {{0, 200, 0}, 45, -1},
        {{0, -40, 0}, 33.75f, 0.5833f}, {{0, -60, 0}, 33.75f, -1}, {{100, 0, 0}, 5, -1},
        {{0, 0.5f, 0}, 1, 1},           {{0, 20, 0}, 45, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(lampPoolFade(c.centre, c.radius), c.fade, 1e-3f) << c.centre.y << " " << c.centre.x;
}

}  // namespace
