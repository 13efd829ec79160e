// The system camera: turn rates from the pointer, the speed the buttons
// give, the orbit drag, walking into a wall and passing a portal, the start
// camera and placing it from a matrix, and the system keys that write files
// (screenshots, camera keys) or report (statistics).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/pos_angles.h"
#include "engine/world/system_view.h"
#include "engine/world/tests/world_fixture.h"
#include "platform/fs.h"
#include "platform/window_messages.h"
#include "render/collision_shape.h"
#include "render/engine_install.h"
#include "render/face_drawing.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "render/world_module.h"
#include "testkit/b3d_writer.h"
#include "testkit/sample_font.h"
#include "testkit/walled_yard.h"

namespace {

InputEvent key(int code) {
    return {static_cast<uint16_t>(platform::kWmKeyDown), 0, 0, static_cast<uint16_t>(code)};
}
InputEvent pointer(uint32_t message, int x = 0, int y = 0) {
    return {static_cast<uint16_t>(message), static_cast<int16_t>(x), static_cast<int16_t>(y), 0};
}

class SystemCameraTest : public ::testing::Test, public RenderInstalled, public WorldFixture {
protected:
    SystemCameraTest() { cameraControl() = CameraControlState{}; }

    // A system view over a 200 × 100 surface with these settings.
    std::unique_ptr<qvSystem> make(const std::string& settings = "[ENV]\ndebugtime=40\n") {
        dir.write("truck.ini", settings);
        platform::noteFileSystemChange();
        return std::make_unique<qvSystem>(&wide, SurfaceRect{0, 0, 0, 0}, "truck.ini");
    }
    // The view started in the walled yard.
    std::unique_ptr<qvSystem> inYard(const std::string& settings = "[ENV]\ndebugtime=40\n") {
        EXPECT_TRUE(testkit::writeWalledYard(dir.path()));
        auto view = make(settings);
        view->loadModuleHere("yd.b3d");
        view->begin();
        return view;
    }

    qvView wide{200, 100, 2, kSurfaceZBuffer};
};

TEST_F(SystemCameraTest, PointerPositionGivesTurnAndPitchRates) {
    auto view = make();
    struct Case {
        int mode, x, y;
        double turn, pitch;
    };
    const Case cases[] = {
        {qvSystem::kWalk, 100 - 40, 50, 0, 0},     // the edge of the dead band
        {qvSystem::kWalk, 100 - 140, 50, 0.3, 0},  // 100 px beyond it
        {qvSystem::kWalk, 100 + 140, 50, -0.3, 0},
        {qvSystem::kWalk, 100, 50 - 60, 0, 1.0},  // 20 px above the band
        {qvSystem::kWalk, 100, 50 + 60, 0, -1.0},
        {qvSystem::kFlight, 100 - 140, 50 + 40, 0.3, 0},
        {qvSystem::kOrbit, 100 - 10, 50 + 10, 0.03, 0.5},  // no dead band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        view->cameraMode = c.mode;
        view->onKey(pointer(platform::kWmMouseMove, c.x, c.y));
        EXPECT_NEAR(view->turnRate, c.turn, 1e-9);
        EXPECT_NEAR(view->pitchRate, c.pitch, 1e-9);
    }
}

TEST_F(SystemCameraTest, ButtonsDoubleTheSpeedPerSecondAndTheRightOneBrakes) {
    auto view = make();
    view->frameStep = 0.04;
    view->onKey(pointer(platform::kWmLButtonDown));
    view->controlCamera();
    EXPECT_DOUBLE_EQ(view->speed, 1);
    for (int i = 0; i < 25; ++i) view->controlCamera();  // one second of frames
    EXPECT_NEAR(view->speed, 2, 1e-9);
    for (int i = 0; i < 500; ++i) view->controlCamera();
    EXPECT_DOUBLE_EQ(view->speed, 200);
    view->onKey(pointer(platform::kWmLButtonUp));

    view->speed = 50;
    view->onKey(pointer(platform::kWmRButtonDown));
    for (int i = 0; i < 25; ++i) view->controlCamera();
    EXPECT_NEAR(view->speed, 12.5, 1e-6);  // a quarter after a second
    int frames = 0;
    while (view->speed > 0 && frames < 1000) {
        view->controlCamera();
        ++frames;
    }
    EXPECT_DOUBLE_EQ(view->speed, -1);  // then it runs backwards
    for (int i = 0; i < 25; ++i) view->controlCamera();
    EXPECT_NEAR(view->speed, -2, 1e-9);

    // Both buttons stop it.
    view->onKey(pointer(platform::kWmLButtonDown));
    view->controlCamera();
    EXPECT_EQ(view->speed, 0);
    view->onKey(pointer(platform::kWmLButtonUp));
    view->onKey(pointer(platform::kWmRButtonUp));
    view->speed = 30;
    view->onKey(key(32));  // Space
    view->controlCamera();
    EXPECT_EQ(view->speed, 0);
    EXPECT_FALSE(view->pointerButtons & qvSystem::kStopRequested);
}

TEST_F(SystemCameraTest, WalkAndFlightSteps) {
    auto view = make();
    view->frameStep = 0.5;
    view->speed = 4;
    view->turnRate = 0.2;
    view->pitchRate = 2;
    view->controlCamera();  // walk: turn, then move along the new heading; the pitch rate lifts
    EXPECT_NEAR(view->yaw, 0.1, 1e-9);
    EXPECT_NEAR(view->x, -4 * std::sin(0.1) * 0.5, 1e-9);
    EXPECT_NEAR(view->y, 4 * std::cos(0.1) * 0.5, 1e-9);
    EXPECT_NEAR(view->z, 1, 1e-9);
    EXPECT_EQ(view->pitch, 0);

    auto flight = make();
    flight->cameraMode = qvSystem::kFlight;
    flight->frameStep = 0.5;
    flight->speed = 50;
    flight->turnRate = 0.3;
    flight->pitchRate = 4;
    flight->controlCamera();
    const double k = (200 - 45) * 0.005, m = 0.5;
    EXPECT_NEAR(flight->yaw, std::sqrt(k) * 0.3 * 0.5, 1e-9);
    EXPECT_NEAR(flight->pitch, 4 * 0.5 * m * 0.05, 1e-9);
    EXPECT_NEAR(flight->roll, 0.3 * (-m * 0.3 / 3), 1e-9);
    EXPECT_NEAR(flight->x, 50 * 0.5 * -std::sin(flight->yaw) * std::cos(flight->pitch), 1e-9);
}

TEST_F(SystemCameraTest, OrbitDragTurnsAndSpinsOnAfterRelease) {
    auto view = make();
    view->cameraMode = qvSystem::kOrbit;
    view->frameStep = 0.04;
    view->y = -50;
    view->onKey(pointer(platform::kWmMouseMove, 100, 50));
    view->onKey(pointer(platform::kWmLButtonDown));
    view->controlCamera();
    const double startYaw = view->yaw;
    view->onKey(pointer(platform::kWmMouseMove, 50, 50));
    view->controlCamera();
    view->onKey(pointer(platform::kWmMouseMove, 0, 50));  // 100 px left of the press
    view->controlCamera();
    EXPECT_NEAR(view->yaw - startYaw, 0.6, 1e-6);
    EXPECT_NEAR(std::hypot(view->x, view->y), 50, 1e-3);    // the radius stays
    view->onKey(pointer(platform::kWmMouseMove, -50, 50));  // released while moving
    view->onKey(pointer(platform::kWmLButtonUp));
    view->controlCamera();  // the last step's motion becomes a spin
    const double spun = view->yaw;
    view->controlCamera();
    EXPECT_NEAR(view->yaw - spun, 0.3 * 0.04, 1e-6);
}

TEST_F(SystemCameraTest, WalkingIntoAWallSlidesAlongItAndOrbitKeepsItsPlace) {
    auto view = inYard();
    ASSERT_NE(view->camera(), nullptr);
    EXPECT_STREQ(view->camera()->root->getName(), "room_yd");
    EXPECT_EQ(view->modulePump(), nullptr);  // the camera stands in a room
    // Straight at the north wall with the left button held.
    view->onKey(pointer(platform::kWmLButtonDown));
    double lastY = view->y;
    int still = 0;
    for (int frame = 0; frame < 400 && still < 5; ++frame) {
        view->execute();
        still = std::fabs(view->y - lastY) < 1e-4 ? still + 1 : 0;
        lastY = view->y;
    }
    EXPECT_EQ(still, 5);
    EXPECT_LT(view->y, testkit::kYardHalfSide);
    EXPECT_GT(view->y, testkit::kYardHalfSide - 3 * view->cameraRadius);
    EXPECT_NEAR(view->x, 0, 0.5);

    // Turned a little, the camera slides along the wall.
    view->onKey(pointer(platform::kWmLButtonUp));
    view->speed = 5;
    view->yaw = -0.5;
    const double xBefore = view->x;
    view->execute();
    EXPECT_GT(view->x, xBefore);
    EXPECT_LT(view->y, testkit::kYardHalfSide);

    // In orbit mode a move into the wall keeps the old place.
    view->cameraMode = qvSystem::kOrbit;
    view->frameStep = 0.04;
    const double ox = view->x, oy = view->y;
    view->x = 0;
    view->y = 30;  // beyond the wall
    view->fixedStep = 40;
    view->moveCamera();
    EXPECT_NEAR(view->x, ox, 1e-4);
    EXPECT_NEAR(view->y, oy, 1e-4);
}

TEST_F(SystemCameraTest, PassingAPortalChangesTheRoomEvenWithCollisionOff) {
    ASSERT_TRUE(testkit::writeStreamingModule(dir.path(), {"aa", true, {"ab"}, ""}));
    ASSERT_TRUE(testkit::writeStreamingModule(dir.path(), {"ab", false, {"aa"}, ""}));
    auto view = make();
    qvModule* aa = view->loadModuleHere("aa.b3d");
    qvModule* ab = view->loadModuleHere("ab.b3d");
    view->onModuleLoaded(ab);
    auto camera = std::make_unique<qvCamera>();
    auto* space = new qvSpace("cam");
    aa->addTopLevelNode(space);
    camera->space = space;
    camera->root = aa->findNode("room_aa");
    qvCamera* cam = camera.get();
    aa->setCamera(std::move(camera));
    view->begin();
    ASSERT_EQ(view->camera(), cam);
    view->collisionOn = 0;
    view->x = 12;  // through the portal in the plane x = 10
    view->z = 2;
    view->moveCamera();
    EXPECT_EQ(cam->root, ab->findNode("room_ab"));
}

TEST_F(SystemCameraTest, SetFromMatrixFollowsWithinAThousandth) {
    auto view = make();
    view->yaw = 3.1;
    const qvMatrix m = matrixFromPosAngles(1, 2, 3, -3.1, 0.2, -0.1);
    view->setFromMatrix(m);
    EXPECT_NEAR(view->x, 1, 1e-5);
    EXPECT_NEAR(view->y, 2, 1e-5);
    EXPECT_NEAR(view->z, 3, 1e-5);
    // The wrap shows the yaw is near; it moves to within 0.001 of the angle.
    double x, y, z, a, b, c;
    matrixToPosAngles(m, x, y, z, a, b, c);
    EXPECT_NEAR(view->yaw, a, 0.001 + 1e-9);
    EXPECT_NEAR(view->pitch, b, 0.001 + 1e-9);
    EXPECT_NEAR(view->roll, c, 0.001 + 1e-9);
    EXPECT_NEAR(view->cameraPoint.x, 1, 1e-6);
}

TEST_F(SystemCameraTest, ScreenshotsStopAtTheLastNumber) {
    auto view = make();
    cameraControl().photoCounter = 9998;
    view->onKey(key(116));
    EXPECT_TRUE(platform::fileExists(platform::resolvePath(".\\F5DIR\\photo9998.tga")));
    EXPECT_EQ(cameraControl().photoCounter, 9999);
    view->onKey(key(116));
    EXPECT_FALSE(platform::fileExists(platform::resolvePath(".\\F5DIR\\photo9999.tga")));
    EXPECT_EQ(cameraControl().photoCounter, 9999);
}

TEST_F(SystemCameraTest, FilesThatCannotBeMadeAreWarningsAndTheCountersStay) {
    auto view = make();
    dir.write("F5DIR", "a file where the folder should be");
    platform::makeDirectory(platform::resolvePath("view.key"));
    cameraControl().photoCounter = 3;
    view->suspendClock();
    view->resumeClock();
    const double paused = view->pausedTime;
    view->onKey(key(116));
    view->onKey(key(119));
    EXPECT_EQ(cameraControl().photoCounter, 3);
    EXPECT_EQ(cameraControl().cameraKeyCounter, 0);
    EXPECT_NE(log().find("photo0003.tga"), std::string::npos) << log();
    EXPECT_NE(log().find("view.key"), std::string::npos) << log();
    EXPECT_GE(view->pausedTime, paused);  // the clock was resumed each time
}

TEST_F(SystemCameraTest, OrbitZoomWithAZeroDivisorKeepsItsReference) {
    auto view = make();
    view->cameraMode = qvSystem::kOrbit;
    view->y = -50;
    // (20 × pitch rate + 0.5 × H) / H + 0.05 is 0 for this pitch rate.
    view->pitchRate = -(0.55 * view->height()) / 20;
    view->onKey(pointer(platform::kWmRButtonDown));
    view->controlCamera();
    EXPECT_FLOAT_EQ(cameraControl().zoomReference, 20000.0f);
}

TEST_F(SystemCameraTest, TheViewerObjectFollowsTheCameraIntoItsRoom) {
    ASSERT_TRUE(testkit::writeWalledYard(dir.path()));
    auto view = make();
    view->loadModuleHere("yd.b3d");
    qvGroupNode viewerModel("Viewer_object");
    NameTable::define("Viewer_object", &viewerModel);
    view->begin();
    qvObjectRef* ref = view->viewerObjectRef();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->object, &viewerModel);
    EXPECT_EQ(ref->space, view->cameraSpace());
    view->moveCamera();
    EXPECT_EQ(ref->parent, static_cast<qvNode*>(view->camera()->root));
    view->begin();  // a new world start makes a new reference
    EXPECT_NE(view->viewerObjectRef(), nullptr);
    view->shutdown();
    EXPECT_EQ(view->viewerObjectRef(), nullptr);
}

// A room left for another module's goes with its module, the viewer
// object's reference not with it: the camera move takes it into the new
// room.
TEST_F(SystemCameraTest, TheViewerObjectOutlivesTheRoomItWasIn) {
    ASSERT_TRUE(testkit::writeWalledYard(dir.path(), "ya"));
    ASSERT_TRUE(testkit::writeWalledYard(dir.path(), "yd"));
    auto view = make();
    view->loadModuleHere("ya.b3d");
    qvGroupNode viewerModel("Viewer_object");
    NameTable::define("Viewer_object", &viewerModel);
    view->begin();
    qvObjectRef* ref = view->viewerObjectRef();
    ASSERT_NE(ref, nullptr);
    // In no room, as a game's camera starts (its record names the room).
    view->camera()->root = nullptr;
    for (int visit = 0; visit < 2; ++visit) {
        ASSERT_NE(view->switchRoom("yd", testkit::yardRoom("yd").c_str()), nullptr);
        EXPECT_EQ(ref->parent, nullptr);
        view->moveCamera();
        EXPECT_EQ(ref->parent, static_cast<qvNode*>(view->camera()->root));
        EXPECT_EQ(view->camera()->root->module, view->findModule("yd"));
    }
    view->shutdown();
}

// Records the bodies the camera touched.
struct TouchingSystem : qvSystem {
    using qvSystem::qvSystem;
    void onOwnerContact(void* owner, const NodeQuery& contact) override {
        owners.push_back(owner);
        codes.push_back(contact.hitTag ? contact.hitTag->code : -1);
    }
    std::vector<void*> owners;
    std::vector<int> codes;
};

TEST_F(SystemCameraTest, TouchingABodyTellsItsOwner) {
    ASSERT_TRUE(testkit::writeWalledYard(dir.path()));
    dir.write("truck.ini", "[ENV]\ndebugtime=40\n");
    platform::noteFileSystemChange();
    TouchingSystem view(&wide, {0, 0, 0, 0}, "truck.ini");
    qvModule* yard = view.loadModuleHere("yd.b3d");
    view.begin();
    // The walls become a body of the game: a reference with an owner.
    qvNode* walls = yard->findNode("walls_yd");
    ASSERT_NE(walls, nullptr);
    walls->detach();
    auto* body = new qvObjectRef("body");
    int owner = 0;
    body->object = walls;
    body->owner = &owner;
    ASSERT_TRUE(view.camera()->root->adopt(body));
    view.y = 30;  // through the north wall
    view.moveCamera();
    EXPECT_LT(view.y, testkit::kYardHalfSide);
    ASSERT_FALSE(view.owners.empty());
    EXPECT_EQ(view.owners.front(), &owner);
    EXPECT_EQ(view.codes.front(), 1000);
    body->detach();
    delete body;
    delete walls;
}

TEST_F(SystemCameraTest, CameraKeysAppendNumberedMatrices) {
    auto view = make();
    view->x = 1;
    view->onKey(key(119));
    view->onKey(key(119));
    EXPECT_EQ(dir.read("view.key"),
              "0\n\t1.000000 0.000000 0.000000\n\t0.000000 1.000000 0.000000\n\t0.000000 0.000000 1.000000\n"
              "\t1.000000 0.000000 0.000000\n"
              "1\n\t1.000000 0.000000 0.000000\n\t0.000000 1.000000 0.000000\n\t0.000000 0.000000 1.000000\n"
              "\t1.000000 0.000000 0.000000\n");
    // Recording adds the time and the matrix at the end of every frame.
    view->onKey(key(120));
    view->restart();
    view->execute();
    view->onKey(key(120));
    EXPECT_NE(dir.read("view.key").find("0.040000\n\t"), std::string::npos);
}

TEST_F(SystemCameraTest, StatisticsReportOfFixedValues) {
    auto view = make();
    view->frameStep = 0.04;
    view->x = 1;
    view->y = 2;
    view->z = 3;
    view->yaw = 0.5;
    const std::string text = view->statisticsReport();
    EXPECT_EQ(text.rfind("length frame : 40.000000\n\tscene        : ", 0), 0u) << text;
    EXPECT_NE(text.find("position: 1.000000 2.000000 3.000000\nyaw: 28.647890 \n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("room (none)\n"), std::string::npos);
    EXPECT_NE(text.find("d3d tex size "), std::string::npos);
    view->onKey(key(117));  // headless: the box goes to the log and the program goes on
}

TEST_F(SystemCameraTest, KeysSwitchModesAndScaleThePyramids) {
    auto view = inYard();
    qvCamera* cam = view->camera();
    EXPECT_FLOAT_EQ(cam->xpyramid, 0.8f);
    view->onKey(key(107));
    EXPECT_FLOAT_EQ(cam->xpyramid, 0.88f);
    view->onKey(key(109));
    EXPECT_NEAR(cam->xpyramid, 0.8f, 1e-6);
    for (auto [k, mode] :
         {std::pair{114, qvSystem::kOrbit}, {115, qvSystem::kFlight}, {113, qvSystem::kWalk}}) {
        view->onKey(key(k));
        EXPECT_EQ(view->cameraMode, mode);
    }
    view->onKey(key(8));
    EXPECT_TRUE(view->pointerButtons & qvSystem::kReverse);
}

TEST_F(SystemCameraTest, ProtectedKeysReachOnlyTheirOwnActions) {
    auto view = make();
    view->filterProtectedKey(key(120));  // F9 hides the meshes
    EXPECT_FALSE(meshesShown());
    EXPECT_EQ(cameraControl().cameraRecording, 0);
    view->filterProtectedKey(key(120));
    EXPECT_TRUE(meshesShown());
    cameraControl().photoCounter = 0;
    view->filterProtectedKey(key(116));  // F5 still takes a picture
    EXPECT_EQ(cameraControl().photoCounter, 1);
    view->filterProtectedKey(key(115));  // other keys go the usual way
    EXPECT_EQ(view->cameraMode, qvSystem::kFlight);
}

// The demo, headless: walk to the wall, take a picture, open the menu and
// quit.
TEST_F(SystemCameraTest, WalkToTheWallPhotographAndQuit) {
    writeMenuFont();
    auto view = inYard();
    view->createMenu();
    view->onKey(pointer(platform::kWmLButtonDown));
    double lastY = -100;
    int frames = 0;
    while (std::fabs(view->y - lastY) > 1e-4 && frames < 400) {
        lastY = view->y;
        view->execute();
        ++frames;
    }
    EXPECT_LT(frames, 400);
    EXPECT_GT(view->y, 10);
    view->onKey(key(116));
    EXPECT_TRUE(platform::fileExists(platform::resolvePath(".\\F5DIR\\photo0000.tga")));
    view->onKey(key(27));
    EXPECT_TRUE(view->menuView()->flags & kViewShown);
    InputEvent down = pointer(platform::kWmLButtonDown);
    Control* quit =
        static_cast<ControlContainer*>(view->menuView()->container->firstChild())->childAtIndex(1);
    const auto* column = static_cast<ControlContainer*>(view->menuView()->container->firstChild());
    down.x = static_cast<int16_t>(column->left + quit->left + 2);
    down.y = static_cast<int16_t>(column->top + quit->top + 2);
    InputEvent up = down;
    up.message = platform::kWmLButtonUp;
    view->menuView()->filterEvent(down);
    view->menuView()->filterEvent(up);
    EXPECT_TRUE(view->quitRequested());
    EXPECT_FALSE(view->menuView()->flags & kViewShown);
}

// A game that brings its own menu drops the engine's: Esc then opens
// nothing, and dropping again does nothing.
TEST_F(SystemCameraTest, ADroppedMenuIsGoneForGood) {
    writeMenuFont();
    auto view = inYard();
    view->createMenu();
    ASSERT_NE(view->menuView(), nullptr);
    view->dropMenuView();
    EXPECT_EQ(view->menuView(), nullptr);
    view->onKey(key(27));
    EXPECT_FALSE(view->quitRequested());
    view->dropMenuView();
}

}  // namespace
