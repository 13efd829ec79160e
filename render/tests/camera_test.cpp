// Cameras: the view and projection they load into a context (mirrored, in
// stereo, for a target that starts outside its parent), their scene-file
// body and the view parameters' defaults.
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/name_table.h"
#include "render/group_nodes.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"

namespace {

// Only the first three columns of the four rows are compared, and with a tolerance of 1e-5, since
// the matrices come out of inversions and products in floating point. The message names the row
// and column that differ.
void expectMatrix(const qvMatrix& a, const qvMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.at(r, c), b.at(r, c), 1e-5) << r << "," << c;
}

class CameraView : public ::testing::Test {
protected:
    CameraView() : target(64, 48, 2, 0), context(&target), space("eye") {
        // The space stands at (1, 2, 3), so the view loaded from it, being the inverse, must move
        // by (-1, -2, -3).
        space.local = translationMatrix(1, 2, 3);
        camera.space = &space;
        camera.xpyramid = 1.0f;
        camera.ypyramid = 0.5f;
    }
    // The flags are global and the stereo test sets them; without this reset the tests that run
    // later would get the offset views of stereo.
    ~CameraView() override { globalRenderFlags = 0; }
    Surface target;
    RenderContext context;
    qvSpace space;
    qvCamera camera;
};

TEST_F(CameraView, LoadsTheInverseOfItsSpaceAndTheProjectionOfItsPyramids) {
    ASSERT_TRUE(camera.apply(&context));
    expectMatrix(context.camera(), translationMatrix(-1, -2, -3));
    // The scales are 2 divided by the pyramid: 2 / 1 = 2 across and 2 / 0.5 = 4 up. The middle
    // axis is depth and keeps a scale of 1.
    EXPECT_FLOAT_EQ(context.projectionTop().at(0, 0), 2);
    EXPECT_FLOAT_EQ(context.projectionTop().at(1, 1), 1);
    EXPECT_FLOAT_EQ(context.projectionTop().at(2, 2), 4);
    camera.mirror = 1;
    ASSERT_TRUE(camera.apply(&context));
    EXPECT_FLOAT_EQ(context.projectionTop().at(0, 0), -2);
}

TEST_F(CameraView, InStereoEachEyeMovesByHalfTheDistanceAndTurnsByHalfTheAngle) {
    globalRenderFlags = kRenderStereo;
    context.eyeDistance = 2;
    context.eyeAngle = 0.2;
    const qvMatrix base = translationMatrix(-1, -2, -3);
    ASSERT_TRUE(camera.apply(&context));  // eye 0
    // Half of distance 2 is 1 and half of angle 0.2 is 0.1; eye 0 takes both with a minus sign.
    // The shift is applied after the plain view and the turn after the shift, so swapping the
    // factors would give another matrix.
    expectMatrix(context.camera(),
                 multiplyMatrix(multiplyMatrix(base, translationMatrix(-1, 0, 0)), rotationZ(-0.1f)));
    // setStereoEye takes a pointer, and the fixture's context outlives this function's locals;
    // static storage keeps the value valid for that long.
    static const int rightEye = 1;
    context.setStereoEye(&rightEye);
    ASSERT_TRUE(camera.apply(&context));
    expectMatrix(context.camera(),
                 multiplyMatrix(multiplyMatrix(base, translationMatrix(1, 0, 0)), rotationZ(0.1f)));
}

TEST_F(CameraView, ATargetStartingLeftOfItsParentWidensTheProjection) {
    Surface part(target, SurfaceRect{-50, 0, 49, 47}, 0);
    RenderContext partContext(&part);
    ASSERT_TRUE(camera.apply(&partContext));
    // The part runs from column -50 to 49, so the factor is 49 / (49 + 50) = 49/99 and the scale
    // grows from 2 to about 4.04. Its rows start at 0, which leaves the vertical scale at 4.
    EXPECT_NEAR(partContext.projectionTop().at(0, 0), 2 / (49.0 / 99.0), 1e-5);
    EXPECT_FLOAT_EQ(partContext.projectionTop().at(2, 2), 4);
}

TEST_F(CameraView, APyramidOfZeroLoadsNothing) {
    ASSERT_TRUE(camera.apply(&context));
    camera.xpyramid = 0;
    // Moving the space makes a wrongly loaded view visible: the context must still hold (-1, -2,
    // -3), not (-7, -7, -7).
    space.local = translationMatrix(7, 7, 7);
    EXPECT_FALSE(camera.apply(&context));
    expectMatrix(context.camera(), translationMatrix(-1, -2, -3));
    EXPECT_FALSE(camera.apply(nullptr));
}

TEST(Camera, ViewAnglesComeFromThePyramids) {
    qvCamera c;
    c.xpyramid = 2;
    c.ypyramid = 1;
    // The angle is twice the arctangent of half the pyramid: 2 gives 90 degrees, 1 gives about 53.
    EXPECT_NEAR(c.fovAngle(), 2 * std::atan(1.0), 1e-12);
    EXPECT_NEAR(c.fovAngleVertical(), 2 * std::atan(0.5), 1e-12);
}

TEST(Camera, ItsBodyLinksItsSpaceAndTreeOrKeepsTwoTexts) {
    qvSpace space("cam_space");
    qvGroupNode tree("tree");
    NameTable::define("cam_space", static_cast<qvNode*>(&space));
    NameTable::define("tree", static_cast<qvNode*>(&tree));
    qvCamera linked;
    linked.readBody("cam_space", "tree");
    EXPECT_FLOAT_EQ(linked.xpyramid, qvCamera::kFileXPyramid);
    EXPECT_FLOAT_EQ(linked.ypyramid, qvCamera::kFileYPyramid);
    qvCamera texts;
    texts.readBody("cam_space", "left:right:more");
    // The names become pointers here, so the links are checked only after this call. A second
    // argument with colons is no link: it is cut at its first colon and the rest, further colons
    // included, stays in secondText.
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    EXPECT_EQ(linked.space, &space);
    EXPECT_EQ(linked.root, &tree);
    EXPECT_EQ(texts.root, nullptr);
    EXPECT_STREQ(texts.firstText, "left");
    EXPECT_STREQ(texts.secondText, "right:more");
    // The table is shared by the whole program and holds the addresses of this test's local nodes,
    // so it must be emptied before they go out of scope.
    NameTable::clear();
}

TEST(ViewParams, StartWithTheirDefaults) {
    const qvViewParams p;
    EXPECT_EQ(p.fogEnd, 900);
    EXPECT_EQ(p.fogStart, 300);
    EXPECT_EQ(p.farPlane, 100000);
    EXPECT_EQ(p.fogColour, 8);
    EXPECT_EQ(p.backdrop, 0);
    EXPECT_EQ(p.colourAbove, -1);
    EXPECT_EQ(p.detail, 100);
    EXPECT_EQ(p.contextIndex, -1);
}

}  // namespace
