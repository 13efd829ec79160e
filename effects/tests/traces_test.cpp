// Tyre traces: the steps of a wheel (the minimum step, the break angle, a
// skipped frame), the rings and their wrap, the quads' place on the ground,
// the materials, the group under "afterThis" and the drawing of the rings.
#include "effects/traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "effects_fixture.h"
#include "engine/warning_log.h"
#include "net/system_view.h"
#include "render/group_nodes.h"
#include "render/material.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

namespace {

// A contact without a surface at a point.
ContactInfo at(float x, float y, float z = 0) {
    ContactInfo c;
    c.position = qvVector(x, y, z);
    c.normal = qvVector(0, 0, 1);
    return c;
}

// Sets up what a trace system needs to run: the link hands out the module with the trace
// materials, the room's task manager counts the frames, and afterThis is the node the draw group
// hangs under. traces is declared last and reset in the destructor, so it lets go of its group
// while room and afterThis still exist.
class TracesTest : public ::testing::Test {
protected:
    TracesTest() {
        // The module has to be in place before the TraceSystem is made, because the constructor
        // looks up both materials and ends the program when one is missing.
        link.modules["common"] = world.common.get();
        traces = std::make_unique<TraceSystem>("trace", &room.taskManager());
        traces->attach(&afterThis);
    }
    ~TracesTest() override { traces.reset(); }

    // One tick is one frame. A wheel traced again after a single tick carries on its trace; after
    // two ticks it starts a new one.
    void nextFrame() { room.taskManager().tick(); }
    // A segment counts as six vertices (two triangles), so 12 means two segments. Without a node,
    // as before the first trace, the result is 0.
    int64_t vertices(int material = 0) const { return traces->node() ? traces->node()->counts[material] : 0; }

    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    NetSystemBase room;
    qvGroupNode afterThis{"afterThis"};
    std::unique_ptr<TraceSystem> traces;
};

TEST_F(TracesTest, TheMaterialsAreFoundAndTheGroupMadeUnderTheParent) {
    EXPECT_STREQ(traces->material(0)->name, "trace0");
    EXPECT_STREQ(traces->material(1)->name, "trace1");
    EXPECT_EQ(traces->material(0)->flags & kTraceMaterialFlags, kTraceMaterialFlags);
    ASSERT_NE(traces->drawGroup(), nullptr);
    EXPECT_STREQ(traces->drawGroup()->getName(), "_TDTN");
    EXPECT_EQ(afterThis.childList(0), traces->drawGroup());
    EXPECT_EQ(traces->drawGroup()->materials[1], traces->material(1));
    // No node until a wheel is traced.
    EXPECT_EQ(traces->node(), nullptr);
    // The same group again changes nothing.
    afterThis.pushChild(0, new qvGroupNode("first"));
    // "first" now heads the list, so an attach that put a group in front again would show up as a
    // different first child.
    traces->attach(&afterThis);
    EXPECT_STREQ(afterThis.childList(0)->getName(), "first");
}

TEST_F(TracesTest, AnotherSystemFindsTheGroupAlreadyThere) {
    afterThis.pushChild(0, new qvGroupNode("first"));
    traces.reset();  // deletes its group
    EXPECT_STREQ(afterThis.childList(0)->getName(), "first");
    auto again = std::make_unique<TraceSystem>("shadow", &room.taskManager());
    auto* existing = new TraceDrawGroup();
    afterThis.addChild(0, existing, afterThis.childList(0));
    again->attach(&afterThis);
    EXPECT_EQ(again->drawGroup(), existing);
    EXPECT_EQ(afterThis.childList(0), existing);
    // A material's name is the system's name followed by the index, here "shadow" and 0.
    EXPECT_STREQ(again->material(0)->name, "shadow0");
    again.reset();
    traces = std::make_unique<TraceSystem>("trace", &room.taskManager());
}

TEST_F(TracesTest, AWheelStepsAtLeastAFifthOfAMetre) {
    const float xs[] = {0, 0.1f, 0.15f, 0.2f, 0.3f, 0.4f};
    // Distance is measured from the last point that was kept, not from the last call. 0.1 and 0.15
    // are too close to 0 and leave the start there, so 0.2 makes the first quad; 0.3 is only 0.1
    // further on, and 0.4 makes the second. The short steps do not break the trace either.
    const int64_t expected[] = {0, 0, 0, 6, 6, 12};
    for (size_t i = 0; i < std::size(xs); ++i) {
        traces->addTracePoint(at(xs[i], 0), 0.5f, 3, 0);
        EXPECT_EQ(vertices(), expected[i]) << "call " << i;
        nextFrame();
    }
    EXPECT_EQ(vertices(1), 0);
}

TEST_F(TracesTest, ASharpTurnBreaksTheTraceAndTheNextCallStartsAnew) {
    struct Case {
        double degrees;
        bool joined;
    } cases[] = {{0, true}, {45, true}, {73, true}, {74, false}, {120, false}};
    for (const Case& c : cases) {
        // Assigning destroys the old system together with its group, so the attach that follows
        // makes an empty one and each case counts from 0.
        traces = std::make_unique<TraceSystem>("trace", &room.taskManager());
        traces->attach(&afterThis);
        traces->addTracePoint(at(0, 0), 0.5f, 0, 0);
        nextFrame();
        traces->addTracePoint(at(0, 1), 0.5f, 0, 0);
        nextFrame();
        // The first segment runs along +y from (0, 0) to (0, 1). The third point lies one unit
        // further on, turned from +y by the case's angle, so the limit is pinned between 73 and 74
        // degrees.
        const double a = c.degrees * M_PI / 180;
        traces->addTracePoint(at(static_cast<float>(std::sin(a)), 1 + static_cast<float>(std::cos(a))), 0.5f,
                              0, 0);
        EXPECT_EQ(vertices(), c.joined ? 12 : 6) << c.degrees;
        // After a break the next two calls make the first quad of a new trace.
        nextFrame();
        traces->addTracePoint(at(5, 5), 0.5f, 0, 0);
        // A joined trace gains a third quad here, 18 vertices. After a break the count stays at 6,
        // which shows that the point that broke the trace was not kept as a start: otherwise this
        // call would already have made a quad.
        EXPECT_EQ(vertices(), c.joined ? 18 : 6) << c.degrees;
        nextFrame();
    }
}

TEST_F(TracesTest, ASkippedFrameStartsANewTrace) {
    traces->addTracePoint(at(0, 0), 0.5f, 1, 0);
    nextFrame();
    traces->addTracePoint(at(0, 1), 0.5f, 1, 0);
    EXPECT_EQ(vertices(), 6);
    nextFrame();
    nextFrame();  // the wheel is not traced in this frame
    // This call sets a new start at y 2 and adds nothing, so the gap between y 1 and y 2 stays
    // without a quad.
    traces->addTracePoint(at(0, 2), 0.5f, 1, 0);
    EXPECT_EQ(vertices(), 6);
    nextFrame();
    traces->addTracePoint(at(0, 3), 0.5f, 1, 0);
    EXPECT_EQ(vertices(), 12);
}

TEST_F(TracesTest, WheelsOutsideTheSlotsAndOtherMaterialsAreIgnored) {
    // The slots are 0 to 19, so -1 and 20 are the values just outside them. Two points one unit
    // apart would give a valid wheel its first quad.
    for (int wheel : {-1, 20, 1000}) {
        traces->addTracePoint(at(0, 0), 0.5f, wheel, 0);
        nextFrame();
        traces->addTracePoint(at(0, 1), 0.5f, wheel, 0);
        nextFrame();
    }
    // Wheel 19 is a valid slot; here it is material 2 that has the points ignored.
    traces->addTracePoint(at(0, 0), 0.5f, 19, 2);
    nextFrame();
    traces->addTracePoint(at(0, 1), 0.5f, 19, 2);
    EXPECT_EQ(vertices(0) + vertices(1), 0);
}

TEST_F(TracesTest, ARingShowsTheLastTwoHundredSegmentsOfItsMaterial) {
    // 202 points make 201 segments, one more than the ring holds. The count goes on to 1206 while
    // the write position wraps to the start.
    for (int i = 0; i <= 201; ++i) {
        traces->addTracePoint(at(0, 0.5f * i), 0.5f, 0, 1);
        nextFrame();
    }
    ASSERT_EQ(vertices(1), 201 * 6);
    // Segment 201 (y 100 … 100.5) overwrote the six vertices of the first;
    // the second (y 0.5 … 1) is still there. Each quad begins at its A side.
    const TraceVertex* ring = traces->node()->buffers[1];
    EXPECT_NEAR(ring[0].y, 100.0f, 1e-4);
    EXPECT_NEAR(ring[1].y, 100.5f, 1e-4);
    EXPECT_NEAR(ring[6].y, 0.5f, 1e-4);
    // The node asks for the whole ring to be drawn.
    traces->node()->render(0, nullptr);
    EXPECT_EQ(traces->drawGroup()->requestCount[1], 1);
    // The count of 1206 is cut to the ring's size, so the draw does not read past the buffer.
    // Material 0 has no vertices and makes no request.
    EXPECT_EQ(traces->drawGroup()->requests[1][0].count, kTraceRing);
    EXPECT_EQ(traces->drawGroup()->requestCount[0], 0);
}

TEST_F(TracesTest, QuadsWithoutGroundKeepTheContactHeightsPlusATenth) {
    traces->addTracePoint(at(0, 0, 1), 0.4f, 0, 0);
    nextFrame();
    traces->addTracePoint(at(0, 2, 3), 0.6f, 0, 0);
    const TraceVertex* v = traces->node()->buffers[0];
    // Corners 1, 3, 2, 2, 1, 0: A − s·w/2, A + s·w/2, B − …, B + … with
    // s = up × direction = (−√½, 0, 0) on this slope; A's corners at A's
    // height, B's at the mean of the two; v runs to |B − A| / width at B.
    const float h = std::sqrt(0.5f), along = std::sqrt(8.0f) / 0.6f;
    // Half widths are 0.2 at A and 0.3 at B. B's height is (1 + 3) / 2 + 0.1 = 2.1, and v at B is
    // 2.83 / 0.6, about 4.71.
    const float expected[6][5] = {{-0.2f * h, 0, 1.1f, 1, 0},    {-0.3f * h, 2, 2.1f, 1, along},
                                  {0.3f * h, 2, 2.1f, 0, along}, {0.3f * h, 2, 2.1f, 0, along},
                                  {-0.2f * h, 0, 1.1f, 1, 0},    {0.2f * h, 0, 1.1f, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-5);
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-5);
        EXPECT_NEAR(v[i].z, expected[i][2], 1e-5);
        EXPECT_NEAR(v[i].u, expected[i][3], 1e-5);
        EXPECT_NEAR(v[i].v, expected[i][4], 1e-4);
        EXPECT_EQ(v[i].nz, 1.0f);
    }
}

TEST_F(TracesTest, QuadsLieATenthAboveAPlane) {
    const CollisionShape ramp = effects_test::planeShape(normalize(qvVector(0, -1, 10)), 0);  // z = y / 10
    traces->addTracePoint(effects_test::contactOn(ramp, kSurfacePlane, qvVector(0, 0, 0)), 1, 0, 0);
    nextFrame();
    // The heights come from the plane under each corner. At B that is 0.5 + 0.1 = 0.6, whereas the
    // mean of the two contacts would give 0.35.
    traces->addTracePoint(effects_test::contactOn(ramp, kSurfacePlane, qvVector(0, 5, 0.5f)), 1, 0, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(traces->node()->buffers[0][i].z, traces->node()->buffers[0][i].y / 10 + 0.1f, 1e-4);
}

TEST_F(TracesTest, EachMaterialIsDrawnAsTriangleListsWithCullingOff) {
    testkit::RecordingView view;
    // Three points for each wheel make two segments, so 12 vertices for each material.
    for (int i = 0; i < 3; ++i) {
        traces->addTracePoint(at(0, i), 0.5f, 0, 0);
        traces->addTracePoint(at(2, i), 0.5f, 1, 1);
        nextFrame();
    }
    view.gfx.clearLines();
    traces->drawGroup()->render(0, view.context.get());
    const std::vector<std::string> lines =
        view.linesOf({"setRenderState CullMode", "setRenderState Clipping", "draw"});
    // One clipping line, then three for each material: culling off, the draw, culling back on.
    // That is 1 + 2 × 3 = 7.
    ASSERT_EQ(lines.size(), 7u) << view.gfx.text();
    EXPECT_EQ(lines[0], "setRenderState Clipping 1");
    EXPECT_EQ(lines[1], "setRenderState CullMode 1");
    EXPECT_EQ(lines[2].rfind("drawPrimitive TriangleList 0x112 12", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "setRenderState CullMode 2");
    EXPECT_EQ(lines[5].rfind("drawPrimitive TriangleList 0x112 12", 0), 0u) << lines[5];
    // The requests are used up; a hidden group draws nothing.
    EXPECT_EQ(traces->drawGroup()->requestCount[0], 0);
    EXPECT_EQ(traces->drawGroup()->requestCount[1], 0);
    view.gfx.clearLines();
    traces->drawGroup()->setShown(false);
    traces->drawGroup()->render(0, view.context.get());
    EXPECT_EQ(view.gfx.count("draw"), 0);
}

TEST_F(TracesTest, AGroupDeletedWithItsTreeIsNotDeletedAgain) {
    traces->addTracePoint(at(0, 0), 0.5f, 0, 0);
    // The tree deletes the group while the system still refers to it. The system has to forget
    // both group and node, or the reset below would delete the group a second time.
    afterThis.destroy();
    EXPECT_EQ(traces->drawGroup(), nullptr);
    EXPECT_EQ(traces->node(), nullptr);
    nextFrame();
    traces->addTracePoint(at(0, 1), 0.5f, 0, 0);  // nowhere to draw: nothing
    traces.reset();
}

TEST_F(TracesTest, AMaterialTakesTenRequestsAFrame) {
    TraceDrawGroup* group = traces->drawGroup();
    // The last two requests are dropped instead of written past the array. Nothing is rendered
    // here, so the null vertices are not read.
    for (int i = 0; i < 12; ++i) group->request(0, nullptr, 6);
    EXPECT_EQ(group->requestCount[0], kTraceRequests);
}

// A plain TEST, since the fixture would build its own world with both materials present.
TEST(TracesDeathTest, AMissingTraceMaterialStopsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::EffectWorldOptions o;
    o.without = {"trace1"};
    testkit::EffectWorld world(o);
    testkit::RecordingEffectsLink link;
    link.modules["common"] = world.common.get();
    // The constructor runs in a child process, whose exit code is checked; the log it leaves in
    // the temporary directory is read afterwards by the parent.
    EXPECT_EXIT(TraceSystem("trace", nullptr), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("APPERR_NOTFOUND"), std::string::npos);
}

}  // namespace
