// The police light bar: pulse sizes, the angles it hides at, and a police
// car handing its lights to the game until a hard hit puts them out.
#include "vehicles/visuals/police_light_bar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "moving/moving_world.h"
#include "render/group_nodes.h"
#include "testkit/recording_moving_world.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/glow_pool.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

const qvVector kRed[3] = {qvVector(-0.5f, 0, 1.5f), qvVector(-0.3f, 0, 1.5f), qvVector(-0.1f, 0, 1.5f)};
const qvVector kBlue[3] = {qvVector(0.1f, 0, 1.5f), qvVector(0.3f, 0, 1.5f), qvVector(0.5f, 0, 1.5f)};

// The camera 100 m from the red group's middle light, `degrees` off the nose.
qvVector cameraAt(double degrees, const qvVector& from = kRed[1]) {
    return from + qvVector(static_cast<float>(100 * std::sin(degrees * kDeg)),
                           static_cast<float>(100 * std::cos(degrees * kDeg)), 0);
}

int countRed(const PoliceLightBar& bar) {
    int n = 0;
    for (int i = 0; i < bar.count; ++i) n += bar.light[i].red ? 1 : 0;
    return n;
}

TEST(PoliceLightBar, SixLightsFromTheFrontPulsingAsCosineSquared) {
    for (double t : {0.0, 0.125, 7.3}) {
        SCOPED_TRACE(t);
        const PoliceLightBar bar = policeLightBar(kRed, kBlue, qvMatrix(), cameraAt(0), t);
        ASSERT_EQ(bar.count, 6);
        const double theta = 2 * 3.14159265358979323846 * (t - std::trunc(t));
        EXPECT_NEAR(bar.lightAngle, theta, 1e-5);
        EXPECT_NEAR(bar.beamAngle, theta > 3.14159265358979 ? theta - 2 * 3.14159265358979 : theta, 1e-5);
        for (int k = 0; k < 3; ++k) {
            const double c = std::cos(theta + (k - 1) * 120 * kDeg);
            EXPECT_TRUE(bar.light[k].red);
            EXPECT_FALSE(bar.light[3 + k].red);
            EXPECT_NEAR(bar.light[k].scale, c * c, 1e-4);
            EXPECT_LE(bar.light[k].scale, 1.0f);
            // The transform scales evenly and places the light near its point.
            EXPECT_NEAR(length(bar.light[k].transform.row[0]), bar.light[k].scale, 1e-4);
        }
    }
    // Straight from behind the lights are as large.
    const PoliceLightBar behind = policeLightBar(kRed, kBlue, qvMatrix(), cameraAt(180), 0);
    ASSERT_EQ(behind.count, 6);
    EXPECT_NEAR(behind.light[1].scale, 1.0f, 1e-4);
}

TEST(PoliceLightBar, EachGroupHidesFromSixtyToOneHundredTwentyDegrees) {
    EXPECT_EQ(countRed(policeLightBar(kRed, kBlue, qvMatrix(), cameraAt(60), 0)), 0);
    EXPECT_EQ(countRed(policeLightBar(kRed, kBlue, qvMatrix(), cameraAt(-120), 0)), 0);
    const PoliceLightBar edge = policeLightBar(kRed, kBlue, qvMatrix(), cameraAt(59.5), 0);
    ASSERT_EQ(countRed(edge), 3);
    EXPECT_NEAR(edge.light[1].scale, 2 * (std::cos(59.5 * kDeg) - 0.5), 1e-3);
    EXPECT_LT(edge.light[1].scale, 0.02f);
    EXPECT_EQ(policeLightBar(kRed, kBlue, qvMatrix(), cameraAt(90), 0).count, 0);
    // Just past 120° the camera is behind the bar and sees it again.
    EXPECT_EQ(countRed(policeLightBar(kRed, kBlue, qvMatrix(), cameraAt(121), 0)), 3);
}

TEST(PoliceLightBar, TheBarTurnsWithTheCar) {
    // The car turned 90° about Z: a camera off its new nose sees the bar
    // from the front.
    const qvMatrix W = rotationZ(static_cast<float>(90 * kDeg));
    const qvVector nose = W.row[1];
    const PoliceLightBar bar = policeLightBar(kRed, kBlue, W, W.transformPoint(kRed[1]) + nose * 100, 0);
    EXPECT_EQ(bar.count, 6);
}

class PoliceCarTest : public vehicletest::VehicleWorld {
protected:
    void TearDown() override {
        vehicleGlobalNodes.copGlowRed = vehicleGlobalNodes.copGlowBlue = nullptr;
        vehicleTypeNodes[types.car].sirenKey = nullptr;
        setMovingWorld(nullptr);
        VehicleWorld::TearDown();
    }
    struct Camera : testkit::RecordingMovingWorld {
        qvVector at;
        qvVector viewerPosition() override { return at; }
    } camera;
    qvGroupNode siren{"CopSirenKey"}, red{"CopGlowRed"}, blue{"CopGlowBlue"};
    testkit::RecordingVehicleGameLink link;
};

TEST_F(PoliceCarTest, ShowsSixGlowsWithItsSirenOnAndGoesDarkAfterAHardHit) {
    _Vehicle* car = fromData(types.car, translationMatrix(0, 0, 1));
    camera.at = car->M.transformPoint(qvVector(0, 50, 1.5f));
    setMovingWorld(&camera);
    car->sirenFlag = 1;
    car->updatePoliceLights();
    EXPECT_EQ(car->policeLightsFlag, 0);  // the type has no light bar
    EXPECT_TRUE(link.glows.empty());

    vehicleTypeNodes[types.car].sirenKey = &siren;
    vehicleGlobalNodes.copGlowRed = &red;
    vehicleGlobalNodes.copGlowBlue = &blue;
    car->updatePoliceLights();
    EXPECT_EQ(car->policeLightsFlag, 1);
    ASSERT_EQ(link.glows.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(link.glows[k].glow, k < 3 ? &red : &blue);

    car->sirenFlag = 0;
    link.glows.clear();
    car->updatePoliceLights();
    EXPECT_EQ(car->policeLightsFlag, 0);
    EXPECT_TRUE(link.glows.empty());

    // A hard hit puts the lamps out (the impact clears the flag), and the
    // bar with them until they recover.
    car->sirenFlag = 1;
    car->lampsWorking = 0;
    car->updatePoliceLights();
    EXPECT_EQ(car->policeLightsFlag, 0);
    EXPECT_TRUE(link.glows.empty());
}

TEST_F(PoliceCarTest, ASteadyBarShowsTheSamePooledPairsEveryFrame) {
    _Vehicle* car = fromData(types.car, translationMatrix(0, 0, 1));
    camera.at = car->M.transformPoint(qvVector(0, 50, 1.5f));
    setMovingWorld(&camera);
    vehicleTypeNodes[types.car].sirenKey = &siren;
    vehicleGlobalNodes.copGlowRed = &red;
    vehicleGlobalNodes.copGlowBlue = &blue;
    car->sirenFlag = 1;
    // The room's sort node; after each frame's drawing the room takes the
    // lights off, as the game does.
    qvGroupNode sortNode("__ThatSortNode");
    link.glowParent = &sortNode;
    for (int frame = 0; frame < 100; ++frame) {
        link.glows.clear();
        car->updatePoliceLights();
        ASSERT_EQ(link.glows.size(), 6u);
        ASSERT_EQ(car->glowPool.out(), 6);
        // Every frame the bar needs the six pairs it made in the first.
        ASSERT_EQ(car->glowPool.made(), 6) << frame;
        if (frame % 2) continue;  // a frame not drawn leaves its lights hung
        while (qvNode* child = sortNode.childList(0)) asPooledGlow(child)->giveBack();
    }
    // The last frame was not drawn: its six lights still hang. A car that
    // goes while its lights hang takes them with it.
    EXPECT_NE(sortNode.childList(0), nullptr);
    EXPECT_EQ(car->glowPool.take(&red, qvMatrix()), nullptr);  // six out already
    delete car;
    EXPECT_EQ(sortNode.childList(0), nullptr);
    link.glowParent = nullptr;
}

TEST(GlowPool, HandsOutSixPairsPlacedAtTheirTransformAndTakesThemBack) {
    qvGroupNode glow("CopGlowRed");
    glow.radius = 0.7f;
    qvGroupNode sortNode("__ThatSortNode");
    GlowPool pool;
    EXPECT_EQ(pool.take(nullptr, qvMatrix()), nullptr);
    PooledGlow* lights[GlowPool::kPairs];
    for (int k = 0; k < GlowPool::kPairs; ++k) {
        lights[k] = pool.take(&glow, translationMatrix(static_cast<float>(k), 0, 0));
        ASSERT_NE(lights[k], nullptr);
        sortNode.pushChild(0, lights[k]);
        EXPECT_STREQ(lights[k]->getName(), "winkerGlow");
        EXPECT_EQ(lights[k]->object, &glow);
        EXPECT_EQ(lights[k]->radius, 0.7f);
        EXPECT_EQ(static_cast<qvSpace*>(lights[k]->space)->local.row[3].x, static_cast<float>(k));
    }
    EXPECT_EQ(pool.take(&glow, qvMatrix()), nullptr);
    lights[2]->giveBack();
    lights[2]->giveBack();  // once back, a second return changes nothing
    EXPECT_EQ(pool.out(), GlowPool::kPairs - 1);
    EXPECT_EQ(pool.take(&glow, qvMatrix()), lights[2]);
    pool.giveBackAll();
    EXPECT_EQ(pool.out(), 0);
    EXPECT_EQ(sortNode.childList(0), nullptr);
    EXPECT_EQ(pool.made(), GlowPool::kPairs);
    qvObjectRef plain("winkerGlow");
    EXPECT_EQ(asPooledGlow(&plain), nullptr);
    EXPECT_EQ(asPooledGlow(lights[0]), lights[0]);
}

}  // namespace
