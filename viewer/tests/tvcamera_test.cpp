// The mirror's eye on a real truck: it rides at its offset and stops short
// of a wall between the truck and the point it would take.
#include <gtest/gtest.h>

#include "testkit/fixture_road.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

class TvCameraTest : public viewertest::ViewerWorldTest {
protected:
    // The eye 10 m behind the truck's origin, looking backwards.
    tvcamera* eyeOn(_Vehicle* v) {
        mirror.create();
        mirror.attachVehicle(v);
        mirror.show();
        auto* cam = new tvcamera(mirror);
        tasks.add(cam);
        mirror.tvcam = cam;
        cam->setOffset(mirrorEyeOffset(qvVector(0, -10, 1)));
        cam->reset();
        return cam;
    }
    void TearDown() override {
        mirror.tvcam = nullptr;
        ViewerWorldTest::TearDown();
    }
    RearMirror mirror;
};

TEST_F(TvCameraTest, TheEyeRidesBehindTheTruck) {
    _Vehicle* v = truck();
    tvcamera* cam = eyeOn(v);
    viewerFrames(2);
    const qvMatrix& M = v->getM();
    const qvVector want = M.transformPoint(qvVector(0, -10, 1));
    EXPECT_NEAR(length(cam->lastM.row[3] - want), 0.0f, 1e-3f);
    EXPECT_LT(dot(cam->lastM.row[1], M.row[1]), -0.99f);  // looking backwards
    // The mirror's eye space follows.
    qvMatrix placed;
    static_cast<qvSpace*>(mirror.space.get())->getMatrix(placed);
    EXPECT_NEAR(length(placed.row[3] - want), 0.0f, 1e-3f);
    // Without a vehicle the task only waits.
    mirror.attachVehicle(nullptr);
    viewerFrames(2);
    EXPECT_EQ(cam->pendingActivations(), 1);
}

TEST_F(TvCameraTest, AWallBehindStopsTheEye) {
    // Heading along -x with the wall 6 m behind its rear.
    _Vehicle* v =
        onModel(types.lorry, multiplyMatrix(rotationZ(1.5707963f), translationMatrix(100, 0, 1.2f)));
    tvcamera* cam = eyeOn(v);
    viewerFrames(2);
    const float x = cam->lastM.row[3].x;
    EXPECT_LT(x, testkit::FixtureRoad::wallX - 0.29f);
    EXPECT_GT(x, v->getM().row[3].x);
}

}  // namespace
