// The mirror view: a rectangle's screen box narrows projection and
// viewport, a mirror reflects the world about its plane, a rectangle near
// the eye narrows nothing, and off-screen rectangles or full stacks change
// nothing.
#include "render/mirror_view.h"

#include <gtest/gtest.h>

#include "engine/matrix.h"
#include "render/render_context.h"
#include "render/surface.h"

namespace {

class MirrorView : public ::testing::Test {
protected:
    MirrorView() : target(64, 64, 1, 0), context(&target) { context.setCamera(qvMatrix(), qvMatrix()); }

    Surface target;
    RenderContext context;
};

// A rectangle across the view at depth 10, x and z from lo to hi.
void rectangle(qvVector (&c)[4], float lo, float hi, float depth = 10) {
    c[0] = {lo, depth, lo};
    c[1] = {hi, depth, lo};
    c[2] = {hi, depth, hi};
    c[3] = {lo, depth, hi};
}

TEST_F(MirrorView, APortalNarrowsTheViewToItsScreenBox) {
    const ContextViewport before = context.viewport();
    qvVector c[4];
    rectangle(c, 0, 5);  // the upper right quarter of the view
    ASSERT_EQ(beginMirrorView(context, c, false), 1);
    const ContextViewport& v = context.viewport();
    EXPECT_EQ(v.x0, before.x0 + before.cx);
    EXPECT_EQ(v.y0, before.y0 + before.cy / 2);
    EXPECT_EQ(v.cx, before.cx / 4 + (1 << 15));
    // The box's corner (5, 10, 5) now projects to the view's corner.
    qvVector p(5, 10, 5);
    p.transform(context.fullTop());
    EXPECT_NEAR(p.x / p.y, 1, 1e-5f);
    EXPECT_NEAR(p.z / p.y, 1, 1e-5f);
    endMirrorView(context);
    EXPECT_EQ(context.viewport().x0, before.x0);
    EXPECT_EQ(context.viewport().cx, before.cx);
    EXPECT_EQ(context.projectionDepth(), 1);
    EXPECT_EQ(context.worldDepth(), 1);
}

TEST_F(MirrorView, AMirrorReflectsAboutItsPlane) {
    const qvMatrix r = reflectionAbout({0, 10, 0}, {1, 10, 0}, {1, 10, 1});
    const qvVector p = r.transformPoint({2, 3, 4});
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 17, 1e-5f);
    EXPECT_NEAR(p.z, 4, 1e-5f);
    qvVector c[4];
    rectangle(c, -5, 5);
    ASSERT_EQ(beginMirrorView(context, c, true), 1);
    const qvVector w = context.worldTop().transformPoint({0, 3, 0});
    EXPECT_NEAR(w.y, 17, 1e-4f);
    endMirrorView(context);
}

TEST_F(MirrorView, AMirrorNearTheEyeNarrowsNothingButStillReflects) {
    const ContextViewport before = context.viewport();
    qvVector c[4];
    rectangle(c, -1, 1, 0.05f);
    ASSERT_EQ(beginMirrorView(context, c, true), 1);
    EXPECT_EQ(context.viewport().cx, before.cx);
    EXPECT_EQ(context.projectionDepth(), 2);
    EXPECT_EQ(context.worldDepth(), 2);
    EXPECT_NEAR(context.worldTop().transformPoint({0, 0, 0}).y, 0.1f, 1e-5f);
    endMirrorView(context);
    EXPECT_EQ(context.projectionDepth(), 1);
}

TEST_F(MirrorView, OffScreenRectanglesAndFullStacksChangeNothing) {
    qvVector c[4];
    rectangle(c, 20, 30);  // right of the view
    EXPECT_EQ(beginMirrorView(context, c, false), 0);
    rectangle(c, -1, 1, -10);  // behind the eye
    EXPECT_EQ(beginMirrorView(context, c, false), 0);
    EXPECT_EQ(context.projectionDepth(), 1);
    rectangle(c, -1, 1);
    int opened = 0;
    while (beginMirrorView(context, c, false) == 1) ++opened;
    EXPECT_EQ(opened, RenderContext::kPushLimit - 1);
    for (int i = 0; i < opened; ++i) endMirrorView(context);
    EXPECT_EQ(context.projectionDepth(), 1);
    EXPECT_EQ(context.worldDepth(), 1);
}

}  // namespace
