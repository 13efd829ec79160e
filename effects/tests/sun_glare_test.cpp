// The sun glare: the sun sprite placed in the camera's frame, the glare shown
// only while the sun is in view, and the flare elements along the view.
#include "effects/sun_glare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/pos_angles.h"
#include "engine/warning_log.h"
#include "weather_fixture.h"

namespace {

using weather_test::RecordingView;
using weather_test::SkyScene;

struct GlareWorld {
    GlareWorld() {
        world = std::make_unique<NetSystemBase>();
        glare = new lightonglass2(world.get(), &view, 0, 0, "sun_", 8, 0);
        glare->activateDirect(1);
    }
    ~GlareWorld() { world.reset(); }
    void frame() { world->runFrame(1.0 / 60); }
    qvVector translation(const std::string& name) {
        qvMatrix m;
        getNodeMatrix(scene.spaceNamed(name), m);
        return m.row[3];
    }

    SkyScene scene;
    RecordingView view;
    std::unique_ptr<NetSystemBase> world;
    lightonglass2* glare;
};

// The sun point as the camera sees it, 50 away.
qvVector sunSeen(double azimuth, double elevation, const qvMatrix& camera) {
    qvVector p = rotate(rotate(qvVector{0, 1, 0}, rotationX(static_cast<float>(elevation))),
                        rotationZ(static_cast<float>(azimuth)));
    return normalize(rotate(p, inverse(camera))) * 50.0f;
}

TEST(SunGlareTest, TheGlareNodesStartHiddenAndShowWhileTheSunIsInView) {
    GlareWorld w;
    EXPECT_TRUE(w.scene.glare0->hidden());
    EXPECT_TRUE(w.scene.glare1->hidden());
    w.frame();
    w.frame();
    // Straight ahead: both shown.
    EXPECT_FALSE(w.scene.glare0->hidden());
    EXPECT_FALSE(w.scene.glare1->hidden());
    const qvVector sun = w.translation("sun_s0");
    EXPECT_NEAR(sun.y, 50, 1e-4);

    struct Case {
        double azimuth, elevation;
        int hidden;
        bool camera;
        bool glare1Shown;
    } cases[] = {
        {0.0, 0.0, 1, true, false},    // the weather hides it
        {0.0, 0.0, 0, false, false},   // no camera to measure against
        {-0.45, 0.0, 0, true, true},   // |x/y| = tan 0.45 ≈ 0.48 ≤ 0.5
        {-0.47, 0.0, 0, true, false},  // tan 0.47 ≈ 0.51 > 0.5
        {0.0, 0.35, 0, true, true},    // |z/y| = tan 0.35 ≈ 0.365 ≤ 0.375
        {0.0, 0.36, 0, true, false},   // tan 0.36 ≈ 0.376
        {3.0, 0.0, 0, true, false},    // behind the camera
    };
    for (const Case& c : cases) {
        w.glare->setAngles(c.azimuth, c.elevation, 0);
        w.glare->glareHidden = c.hidden;
        w.view.hasCamera = c.camera;
        w.frame();
        EXPECT_FALSE(w.scene.glare0->hidden());
        EXPECT_EQ(!w.scene.glare1->hidden(), c.glare1Shown) << c.azimuth << " " << c.elevation;
    }
    // The mask keeps angles.
    w.glare->setAngles(1, 2, kGlareKeepAzimuth);
    EXPECT_EQ(w.glare->azimuth, 3.0);
    EXPECT_EQ(w.glare->elevation, 2.0);
    w.glare->setAngles(1, 5, kGlareKeepElevation);
    EXPECT_EQ(w.glare->azimuth, 1.0);
    EXPECT_EQ(w.glare->elevation, 2.0);
}

TEST(SunGlareTest, SunAndFlareElementsInTheCamerasFrame) {
    GlareWorld w;
    const qvMatrix camera = multiplyMatrix(rotationZ(0.4f), translationMatrix(100, 200, 5));
    qvSystem& room = *w.world;
    matrixToPosAngles(camera, room.x, room.y, room.z, room.yaw, room.pitch, room.roll);
    w.glare->setAngles(0.7, 0.3, 0);
    w.frame();
    w.frame();
    const qvVector p = sunSeen(0.7, 0.3, camera);
    const qvVector sun = w.translation("sun_s0");
    EXPECT_NEAR(sun.x, p.x, 1e-4);
    EXPECT_NEAR(sun.y, p.y, 1e-4);
    EXPECT_NEAR(sun.z, p.z, 1e-4);
    // The sprite faces the camera: its y axis turned toward the sun.
    qvMatrix m;
    getNodeMatrix(w.scene.spaceNamed("sun_s0"), m);
    const qvVector facing = normalize(m.row[1]);
    EXPECT_NEAR(dot(facing, normalize(p)), 1.0, 1e-5);

    // The elements lie along q = −(p rotated once more) without its y, at
    // (k + 1)/8 of it: 0.25, 0.375, … 1.125.
    const qvVector again = rotate(p, inverse(camera));
    const qvVector q{-again.x, 0, -again.z};
    for (int k = 1; k <= 8; ++k) {
        const qvVector e = w.translation("sun_s" + std::to_string(k));
        const float share = (k + 1) / 8.0f;
        EXPECT_NEAR(e.x, share * q.x, 1e-4) << k;
        EXPECT_EQ(e.y, 0.0f);
        EXPECT_NEAR(e.z, share * q.z, 1e-4) << k;
    }
    EXPECT_NEAR(w.translation("sun_s1").x / q.x, 0.25, 1e-5);
    EXPECT_NEAR(w.translation("sun_s8").x / q.x, 1.125, 1e-5);
}

TEST(SunGlareDeathTest, AMissingNodeEndsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    SkyScene scene;
    NetSystemBase world;
    RecordingView view;
    EXPECT_EXIT(lightonglass2(&world, &view, 0, 0, "moon_", 8, 0), ::testing::ExitedWithCode(kFatalExitCode),
                "");
    EXPECT_NE(dir.read("warn.log").find("moon_s0"), std::string::npos);
    EXPECT_EXIT(lightonglass2(&world, &view, 0, 0, "sun_", 9, 0), ::testing::ExitedWithCode(kFatalExitCode),
                "");
    EXPECT_NE(dir.read("warn.log").find("sun_s9"), std::string::npos);
}

}  // namespace
