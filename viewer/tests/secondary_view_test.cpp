// The mirror's view drawing on a real truck: the side mirror of the pass,
// its rectangle kept while it stands still, the frame alone while the
// mirror is off, and the lamp flares' flag given back.
#include <gtest/gtest.h>

#include <memory>

#include "engine/world/view3d.h"
#include "physics/car_tech.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

class WorldViewLink : public testkit::RecordingViewerLink {
public:
    qvView3D* worldView() override { return world; }
    qvView3D* world = nullptr;
};

class SecondaryViewTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        setViewerLink(&worldLink);
        worldLink.world = &worldView;
        worldLink.width = 640;
        worldLink.height = 480;
    }
    void TearDown() override {
        setViewerLink(&link);
        ViewerWorldTest::TearDown();
    }
    WorldViewLink worldLink;
    qvView3D worldView{nullptr, SurfaceRect{0, 0, 64, 48}, nullptr, nullptr};
    RearMirror& mirror = rearMirror();
};

TEST_F(SecondaryViewTest, TheRightMirrorKeepsItsRectangleAndGivesTheFlaresBack) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    // Camera point 3 two metres ahead of the low eye and 0.3 m to the right.
    _Car_V_STR& type = vehicleTech[v->techIndex];
    const qvVector saved = type.tvCameraPositions[2];
    type.tvCameraPositions[2] = viewer->eye_low_M.row[3] + qvVector(0.3f, 2, 0);
    mirror.create();
    ASSERT_TRUE(mirrorTableOf(0x10, &mirror.table));
    mirror.show();
    SecondaryView* view = mirror.getView();
    v->flareSuppression = 1;

    mirrorPassFlag = 1;
    view->render();
    // x = 320 + 320 × 0.3 / 2 − 12 = 356, y = 240 − 36 = 204; the picture at
    // the right row's offset (4, 3), 25 × 72.
    EXPECT_EQ(view->currentRect().left, 360);
    EXPECT_EQ(view->currentRect().top, 207);
    EXPECT_EQ(view->currentRect().right, 385);
    EXPECT_EQ(view->currentRect().bottom, 279);
    EXPECT_EQ(v->flareSuppression, 1);
    EXPECT_NEAR(view->camera()->ypyramid, 72.0f / 25, 1e-6);
    const RenderContext* context = view->renderContext();
    view->render();  // the same rectangle: the render context is kept
    EXPECT_EQ(view->renderContext(), context);

    // The overlay pass draws no side mirror; the outside view none at all.
    const SurfaceRect before = view->currentRect();
    type.tvCameraPositions[2] = viewer->eye_low_M.row[3] + qvVector(0.5f, 2, 0);
    mirrorPassFlag = 0;
    view->render();
    mirrorPassFlag = 1;
    viewer->outside_mode = 1;
    view->render();
    EXPECT_EQ(view->currentRect().left, before.left);
    viewer->outside_mode = 0;
    view->render();
    EXPECT_EQ(view->currentRect().left, 392);  // moved: 320 + 320 × 0.25 − 12, then 4 in

    type.tvCameraPositions[2] = saved;
    mirror.hide();
}

}  // namespace
