// The draw passes of the node kinds, read through probe nodes that record
// what the context held when they were drawn: split-plane order, case
// selection, levels of detail with cross-fade, environments, lamps, depth
// sorting, pools, portals and mirrors, object references, shape tags and
// sound volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/raster_sink.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"

namespace {

// A copy of the context's state at the moment a probe is drawn. The nodes put that state back
// before render returns, so a test can't read it from the context afterwards.
struct Visit {
    std::string name;
    int alpha;
    bool fog;
    float fogStart;
    int lights;
    int userPlanes;
    bool parity;
    const VertexPoolNode* pool;
    int materialLevel;
};
// Global because the draw callback is a plain function with no fixture to reach. Entries pile up
// over successive renders, so a test either clears it or indexes past the earlier ones.
std::vector<Visit> visits;

int recordVisit(int, RenderContext* ctx, qvNode* node) {
    visits.push_back({node->getName() ? node->getName() : "", ctx->globalAlpha,
                      (globalRenderFlags & kRenderFog) != 0, ctx->fogStart, ctx->lightCount(),
                      ctx->userClipPlaneCount(), rasterMirrorParity(), currentVertexPool(), ctx->materialLevel()});
    return 1;
}

// The callback field is an untyped pointer, so the compiler can't check recordVisit's signature;
// change it only together with the way callback nodes call it. The position matters only where a
// parent sorts by it.
CallbackNode* probe(const char* name, qvVector at = {}) {
    auto* n = new CallbackNode(name);
    n->drawCallback = reinterpret_cast<void*>(&recordVisit);
    n->centre = at;
    return n;
}

std::string order() {
    std::string s;
    for (const Visit& v : visits) s += (s.empty() ? "" : " ") + v.name;
    return s;
}

// A context recording the tags and rooms it is handed.
class Recording : public RenderContext {
public:
    using RenderContext::RenderContext;
    // Keeps the address, not a copy, so that a test can check whose record was handed over. The
    // node must outlive the comparison.
    void onTag(const void* record) override { tags.push_back(record); }
    std::vector<const void*> tags;
};

class NodeDrawing : public ::testing::Test {
protected:
    // The surface is declared before the context because members are built in declaration order
    // and the context takes its address. The visits are cleared here since they outlast each test.
    NodeDrawing() : target(64, 64, 1, 0), ctx(&target) {
        ctx.farPlane = 1000;
        ctx.setCamera(qvMatrix(), qvMatrix());
        visits.clear();
    }
    ~NodeDrawing() override { globalRenderFlags = savedFlags; }

    // This initialiser runs before the constructor's body and the test, so it holds the flags from
    // before any change, and the destructor can restore them even when an assertion ends the test
    // early.
    uint32_t savedFlags = globalRenderFlags;
    Surface target;
    Recording ctx;
};

TEST_F(NodeDrawing, SplitPlanesDrawTheEyesSideFirstOrWithFlagOneTheFarSide) {
    SplitPlaneNode split("split");
    // At the origin n·p + d is 0 + 5 = 5, which is positive and so in front. The flipped plane
    // below gives -5 for the same eye.
    split.plane.n = qvVector(0, -1, 0);  // the eye at the origin is in front of y = 5
    split.plane.d = 5;
    split.pushChild(0, probe("front"));
    // List 0 is the front side, 2 the back and 1 the plane itself. List 1 is drawn last whichever
    // side goes first.
    split.pushChild(2, probe("back"));
    split.pushChild(1, probe("on"));
    split.render(0, &ctx);
    EXPECT_EQ(order(), "front back on");
    visits.clear();
    split.render(1, &ctx);
    EXPECT_EQ(order(), "back front on");
    visits.clear();
    split.plane.n = qvVector(0, 1, 0);  // the eye behind
    split.plane.d = -5;
    split.render(0, &ctx);
    EXPECT_EQ(order(), "back front on");
}

TEST_F(NodeDrawing, CasesDrawTheirSelectedListAndNothingAtTheListCount) {
    qvCaseNode c("case");
    c.setListCount(2);
    c.pushChild(0, probe("zero"));
    c.pushChild(1, probe("one"));
    c.index = 1;
    c.render(0, &ctx);
    c.index = 2;
    c.render(0, &ctx);
    qvCaseNode other("other");
    other.index = 0;
    // The case now takes its selection from the other node: its own index is still 2, which draws
    // nothing, yet list 0 is drawn.
    c.refer = &other;
    c.render(0, &ctx);
    EXPECT_EQ(order(), "one zero");
}

TEST_F(NodeDrawing, LevelsOfDetailByProjectedSizeAndTheirCrossFade) {
    LodNode lod("lod");
    lod.setListCount(3);
    lod.pushChild(0, probe("l0"));
    lod.pushChild(1, probe("l1"));
    lod.pushChild(2, probe("l2"));
    lod.mode = 1;
    lod.levelCount = 3;
    lod.thresholds = std::make_unique<float[]>(3);
    lod.thresholds[0] = 0;
    lod.thresholds[1] = 10;
    lod.thresholds[2] = 20;
    lod.referenceRadius = 0.5f;
    // Behind the eye: depth + h ≤ 1.
    lod.referenceCentre = qvVector(0, 0.5f, 0);
    // Depth 0.5 plus radius 0.5 is exactly 1, so this also pins the limit itself as not drawn.
    lod.render(0, &ctx);
    EXPECT_TRUE(visits.empty());
    // Nearer than 0.01 in depth but reaching beyond 1: the last level.
    lod.referenceRadius = 2;
    lod.referenceCentre = qvVector(0, 0.005f, 0);
    lod.render(0, &ctx);
    EXPECT_EQ(order(), "l2");
    // Cross-fade by depth (mode 0): q = depth, d the first level beyond it.
    visits.clear();
    lod.mode = 0;
    lod.options = 1;
    lod.referenceCentre = qvVector(0, 15, 0);  // s = (15 − 10)/(20 − 10) = 0.5
    // Depth 15 lies between thresholds 10 and 20, so levels 1 and 2 are the candidates. At s = 0.5
    // level 1 has faded out completely and is not drawn at all.
    lod.render(0, &ctx);
    EXPECT_EQ(order(), "l2");
    visits.clear();
    lod.referenceCentre = qvVector(0, 12.5f, 0);  // s = 0.25
    lod.render(0, &ctx);
    ASSERT_EQ(order(), "l1 l2");
    // The product is 127.5, cut down to 127. The outgoing level is drawn first and translucent,
    // the incoming one over it at full alpha.
    EXPECT_EQ(visits[0].alpha, 127);  // (1 − 0.5) × 255
    EXPECT_EQ(visits[1].alpha, 255);
    EXPECT_EQ(ctx.globalAlpha, 255);
}

TEST_F(NodeDrawing, EnvironmentsSetFogAndAmbientForTheirSubtreeOnly) {
    globalRenderFlags = kRenderFog;
    ctx.setFog(50, 500, 3);
    ctx.ambientLevel = 0.4;
    EnvNode env("env");
    // A negative colour switches fog off for the subtree, although the global flag was on when the
    // node was entered.
    env.fogColour = -1;
    env.ambient[0] = 0.9;
    env.pushChild(0, probe("inside"));
    env.render(0, &ctx);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_FALSE(visits[0].fog);
    EXPECT_TRUE(globalRenderFlags & kRenderFog);
    EXPECT_FLOAT_EQ(ctx.fogStart, 50);
    EXPECT_EQ(ctx.fogColourIndex, 3);
    EXPECT_DOUBLE_EQ(ctx.ambientLevel, 0.4);
    env.fogColour = 4;
    env.fogStart = 7;
    globalRenderFlags = 0;
    env.render(0, &ctx);
    EXPECT_TRUE(visits[1].fog);
    EXPECT_FLOAT_EQ(visits[1].fogStart, 7);
    EXPECT_FALSE(globalRenderFlags & kRenderFog);
    // Fog was off on entry this time, so leaving the node resets the index to -1 and not to the 3
    // given to setFog earlier.
    EXPECT_EQ(ctx.fogColourIndex, -1);
}

TEST_F(NodeDrawing, LampsLightTheirSubtreeAndGlobalLampsTheRestOfTheFrame) {
    LampNode lamp("lamp");
    lamp.light.kind = 2;
    lamp.pushChild(0, probe("lit"));
    lamp.render(0, &ctx);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].lights, 1);
    EXPECT_EQ(ctx.lightCount(), 0);
    lamp.global = 1;
    // A global lamp does nothing in the ordinary pass: it returns 0 and its child is not visited.
    // Its light is added by renderAt and stays in the context after that call.
    EXPECT_EQ(lamp.render(0, &ctx), 0);
    EXPECT_EQ(visits.size(), 1u);
    lamp.renderAt(0, qvMatrix(), qvMatrix(), &ctx);
    EXPECT_EQ(ctx.lightCount(), 1);
}

TEST_F(NodeDrawing, DepthSortedGroupsDrawNearestFirstAndKeepTheOrder) {
    DepthSortNode sort("sort");
    sort.pushChild(0, probe("far", {0, 30, 0}));
    sort.pushChild(0, probe("near", {0, 5, 0}));
    sort.pushChild(0, probe("middle", {0, 10, 0}));
    sort.render(0, &ctx);
    EXPECT_EQ(order(), "near middle far");
    // Sorting relinks the child list itself, so the new order remains after the draw.
    EXPECT_STREQ(sort.childList(0)->getName(), "near");
    visits.clear();
    sort.render(1, &ctx);
    EXPECT_EQ(order(), "far middle near");
}

TEST_F(NodeDrawing, PoolsPublishThemselvesWhileTheirListDraws) {
    VertexPoolNode pool("pool");
    pool.pushChild(0, probe("mesh"));
    pool.render(0, &ctx);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].pool, &pool);
    EXPECT_EQ(currentVertexPool(), nullptr);
}

TEST_F(NodeDrawing, PortalsDrawFromTheirFrontOnlyAndMirrorsFlipTheParity) {
    auto* room = new RoomNode("room");
    room->pushChild(0, probe("beyond"));
    qvGroupNode owner("owner");
    owner.pushChild(0, room);
    PortalNode portal("door");
    portal.setCorners({-1, 10, -1}, {1, 10, 1});
    portal.target = room;
    // Its normal points away from the eye (the eye looks through its back) or towards it.
    const bool eyeBehindNormal = dot(portal.corners[0], portal.normal) > 0;
    // Swapping the x values reverses the winding of the corners, which turns the normal round
    // while the rectangle stays in place.
    if (!eyeBehindNormal) portal.setCorners({1, 10, -1}, {-1, 10, 1});
    ASSERT_GT(dot(portal.corners[0], portal.normal), 0);
    portal.render(0, &ctx);
    ASSERT_EQ(order(), "beyond");
    EXPECT_FALSE(visits[0].parity);
    EXPECT_EQ(ctx.viewportDepth(), 1);
    // From the other side nothing shows through.
    PortalNode back("back");
    back.setCorners({1, 10, -1}, {-1, 10, 1});
    // The opposite choice from the first portal: here the normal has to end up facing the eye.
    if (dot(back.corners[0], back.normal) > 0) back.setCorners({-1, 10, -1}, {1, 10, 1});
    back.target = room;
    back.render(0, &ctx);
    EXPECT_EQ(visits.size(), 1u);
    // A mirror draws its target with the parity set.
    PortalNode mirror("mirror1");
    // Corners 0 and 2 are diagonal, so the mirror gets the same winding as the visible portal and
    // passes the facing test.
    mirror.setCorners(portal.corners[0], portal.corners[2]);
    mirror.mirror = 1;
    mirror.target = room;
    mirror.render(0, &ctx);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_TRUE(visits[1].parity);
    EXPECT_FALSE(rasterMirrorParity());
}

TEST_F(NodeDrawing, ReferencesClipTheirTwinsSetMaterialLevelsAndStopOnLoops) {
    qvGroupNode object("object");
    object.pushChild(0, probe("shape"));
    qvObjectRef ref("ref");
    ref.object = &object;
    ref.materialLevel = 2;
    ref.render(0, &ctx);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].userPlanes, 0);
    EXPECT_EQ(visits[0].materialLevel, 2);
    EXPECT_EQ(ctx.materialLevel(), 0);
    ref.isTwin = 1;
    ref.clipPlane.n = qvVector(1, 0, 0);
    ref.render(0, &ctx);
    // The clip plane is applied only while the reference is a twin, and it is removed again after
    // the draw.
    EXPECT_EQ(visits[1].userPlanes, 1);
    EXPECT_EQ(ctx.userClipPlaneCount(), 0);
    // A reference inside the object it draws: the nesting limit ends it.
    ref.isTwin = 0;
    auto* loop = new qvObjectRef("loop");
    loop->object = &object;
    object.pushChild(0, loop);
    visits.clear();
    ref.render(0, &ctx);
    // Each drawing of the object adds one visit, so 64 visits are 64 nested drawings: the
    // outermost by ref and 63 by loop.
    EXPECT_EQ(visits.size(), 64u);
}

TEST_F(NodeDrawing, ShapesOfEverythingHandTheirTagToTheContext) {
    ShapeNode everything("tagged", skEverything);
    ShapeNode sphere("ball", skSphere);
    EXPECT_EQ(everything.render(0, &ctx), 1);
    EXPECT_EQ(sphere.render(0, &ctx), 0);
    ASSERT_EQ(ctx.tags.size(), 1u);
    EXPECT_EQ(ctx.tags[0], &everything.tag);
}

TEST(SoundNodeVolumes, FullNearFadingBetweenAndSilentBeyond) {
    SoundNode s("engine");
    s.mode = 2;
    s.level = 1;
    s.fullDistance = 10;
    s.silentDistance = 30;
    s.position = qvVector(0, 5, 0);  // straight ahead: both ears alike
    float a, b;
    ASSERT_TRUE(soundNodeVolumes(s, qvMatrix(), a, b));
    // The expected gain for one ear, whose axis is the x axis turned by π/8 about z. The cosine
    // from -1 to 1 maps to a gain from 0.05 to 1, so no direction is fully silent.
    const float ahead = (dot(unitY, rotate(unitX, rotationZ(0.3926991f))) + 1) * 0.475f + 0.05f;
    EXPECT_NEAR(a, ahead, 1e-5f);
    EXPECT_NEAR(b, ahead, 1e-5f);
    s.position = qvVector(0, 20, 0);  // half way into the fade
    ASSERT_TRUE(soundNodeVolumes(s, qvMatrix(), a, b));
    // (30 - 20) / (30 - 10) = 0.5 of the full volume remains.
    EXPECT_NEAR(a, ahead * 0.5f, 1e-5f);
    s.position = qvVector(0, 30, 0);
    EXPECT_FALSE(soundNodeVolumes(s, qvMatrix(), a, b));
    // A silent distance not beyond the full one never divides by zero.
    s.silentDistance = 10;
    s.position = qvVector(0, 10, 0);
    EXPECT_FALSE(soundNodeVolumes(s, qvMatrix(), a, b));
    // A cone: a source facing away beyond its outer angle is not heard.
    s.mode = 3;
    s.silentDistance = 30;
    s.position = qvVector(0, 5, 0);
    s.direction = qvVector(0, 1, 0);  // pointing away from the listener
    // Distance 5 is within the full distance, so the cone alone decides. Equal angles leave no
    // fading band between heard and unheard.
    s.innerCone = s.outerCone = 0.5f;
    EXPECT_FALSE(soundNodeVolumes(s, qvMatrix(), a, b));
    s.direction = qvVector(0, -1, 0);
    EXPECT_TRUE(soundNodeVolumes(s, qvMatrix(), a, b));
}

}  // namespace
