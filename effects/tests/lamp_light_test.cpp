// Vehicle lamp pools: the spot of each lamp value, where the lights hang
// and point in the model frame, which lamps are lit and shown, the lamp
// spheres they leave, and how the pools fade with the viewer.
#include "effects/lamp_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/effect_switches.h"
#include "render/group_nodes.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/surface.h"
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

// The whole way of a lamp's light into the world: set in the model frame,
// added by its lamp node in the scene pass under the model's placement. A
// lorry facing east, its centre of mass off the model's origin, lights the
// road ahead of it, not behind or beside it.
TEST_F(LampLightTest, ALorryFacingEastLightsTheRoadEastOfItInTheWorld) {
    // Body frame: y forward, turned to face +x; the body stands at
    // (50, −1.75, 1.05).
    vehicle.body = qvMatrix({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {50, -1.75f, 1.05f});
    vehicle.centreOfMass = translationMatrix(0.2f, 1.5f, 0.8f);
    vehicle.modelOffset = inverse(vehicle.centreOfMass);
    link.viewer = qvVector(70, -30, 2);  // south of the road, looking north

    // The model as the game places it: a space at its world matrix, the
    // lamp nodes below it.
    qvSpace placement("placement");
    placement.setMatrix(multiplyMatrix(vehicle.modelOffset, vehicle.body), qvSpace::kAbsolute);
    SpaceGroupNode model("model");
    model.space = &placement;
    auto* first = new LampNode("lamp");
    auto* second = new LampNode("lamp1");
    model.addChild(0, first, nullptr);
    model.addChild(0, second, first);
    setLampValue(&vehicle, first, second, kTwoLamps);

    Palette palette;
    Surface target(64, 64, 1, 0);
    target.setPalette(&palette);
    RenderContext context(&target);
    context.setCamera(identityMatrix, identityMatrix);
    model.renderAt(0, identityMatrix, identityMatrix, &context);
    ASSERT_EQ(context.lightCount(), 2);
    // The pools 20 and 65 east of the front wheels' middle, on the road at
    // height 0; each light 30 above its pool, shining straight down.
    expectNear(context.light(1).position, qvVector(70, -1.75f, 30), "first lamp");
    expectNear(context.light(1).direction, qvVector(0, 0, -1), "first lamp's direction");
    expectNear(context.light(2).position, qvVector(115, -1.75f, 30), "second lamp");
    expectNear(context.light(2).direction, qvVector(0, 0, -1), "second lamp's direction");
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
