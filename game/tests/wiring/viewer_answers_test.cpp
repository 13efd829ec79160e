// Where the viewer stands, as the running game tells the world's effects and
// moving bodies: in a new game on the sample world the player's viewer
// places the room's camera at the truck, and the effects, the moving bodies
// (and through them the vehicles' lamps and the roadside shadows) see the
// viewer there, not at the world's origin; the effects follow the truck
// with its wheels, and the moving bodies know it by its body's net id.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/effects_link.h"
#include "engine/vector.h"
#include "game/links/room_effects_link.h"
#include "game/tests/sample_session_fixture.h"
#include "game/wiring/player_session_wiring.h"
#include "moving/moving_world.h"
#include "render/camera.h"
#include "render/node.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

using sample_session::SampleSessionTest;

constexpr float kSame = 1e-3f;

void expectNear(const qvVector& a, const qvVector& b, float eps = kSame) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class ViewerAnswersTest : public SampleSessionTest {};

TEST_F(ViewerAnswersTest, TheEffectsAndTheMovingBodiesSeeTheViewerAtTheRoomsCamera) {
    startNewGame();
    GameWorld* world = app->world();
    _Vehicle* truck = playerVehicle();
    ASSERT_NE(truck, nullptr) << warnings();
    ASSERT_NE(theViewer, nullptr);
    frames(20);

    const qvMatrix camera = world->cameraMatrix();
    const qvVector eye = camera.row[3];
    // The sample world's truck starts at a town, far from the origin; the
    // camera is at it.
    ASSERT_GT(length(eye), 10.0f);
    ASSERT_LT(length(eye - truck->getM().row[3]), 50.0f);

    EffectsLink& effects = effectsLink();
    expectNear(effects.viewerPosition(), eye);
    for (int r = 0; r < 4; ++r) expectNear(effects.viewerMatrix().row[r], camera.row[r]);
    // The heading's direction is the camera's forward axis along the ground.
    qvVector forward = camera.row[1];
    forward.z = 0;
    ASSERT_GT(length(forward), 0.1f);
    EXPECT_NEAR(dot(viewerHeadingDirection(), normalize(forward)), 1.0f, kSame);
    EXPECT_NEAR(effects.cameraViewAngle(), world->camera()->fovAngle(), kSame);
    EXPECT_EQ(effects.outsideView(), theViewer->outside_mode != 0);

    MovingWorld& bodies = movingWorld();
    EXPECT_TRUE(bodies.hasViewer());
    expectNear(bodies.viewerPosition(), eye);
    expectNear(bodies.viewerWorldToView().transformPoint(eye), qvVector(0, 0, 0));
    ASSERT_NE(world->camera()->root, nullptr);
    EXPECT_STREQ(bodies.viewerRoomName(), world->camera()->root->getName());

    // The effects follow the truck, with its wheels under it.
    EffectViewerVehicle followed;
    ASSERT_TRUE(effects.followedVehicle(followed));
    expectNear(followed.body.row[3], truck->getM().row[3]);
    EXPECT_EQ(followed.module, truck->getRoom()->module);
    ASSERT_EQ(followed.wheelCount, kEffectViewerWheels);
    int grounded = 0;
    for (int i = 0; i < followed.wheelCount; ++i) {
        EXPECT_LT(length(followed.wheelPositions[i] - truck->getM().row[3]), 10.0f) << i;
        grounded += followed.wheelOnGround[i] ? 1 : 0;
    }
    EXPECT_GT(grounded, 0) << "a truck standing on the road";

    // The moving bodies know the truck by its body's net id.
    const int id = bodies.vehicleOfItem(truck);
    EXPECT_EQ(id, truck->netId);
    _MovingItem* byId = bodies.vehicleById(id);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(bodies.vehicleOfItem(byId), id);
    EXPECT_EQ(bodies.vehicleById(-12345), nullptr);

    // Moving the camera moves the viewer with it.
    frames(1);
    EXPECT_TRUE(bodies.hasViewer());
    expectNear(effects.viewerPosition(), world->cameraMatrix().row[3]);
}

TEST(CameraHeadingTest, TheHeadingTurnsFromPlusYAboutZ) {
    struct Case {
        qvVector forward;
        double heading;
    };
    const Case cases[] = {
        {{0, 1, 0}, 0},        {{-1, 0, 0}, M_PI / 2}, {{1, 0, 0}, -M_PI / 2},
        {{0, -1, 0.5f}, M_PI}, {{0, 0, 1}, 0},  // straight up: no heading to tell
    };
    for (const Case& c : cases) {
        qvMatrix m;
        m.row[1] = c.forward;
        EXPECT_NEAR(std::fabs(headingOfCamera(m)), std::fabs(c.heading), 1e-6)
            << c.forward.x << " " << c.forward.y;
        if (c.heading != M_PI) {
            EXPECT_NEAR(headingOfCamera(m), c.heading, 1e-6);
        }
    }
}

}  // namespace
