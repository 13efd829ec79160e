// The drop systems: rings keep their 50 newest sources and pick among
// them, systems emit one drop per interval while on and let them die young,
// and each live drop becomes one triangle across the camera heading.
#include "effects/drop_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect_world_link.h"
#include "engine/matrix.h"
#include "platform/crt.h"
#include "render/collision_shape.h"
#include "render/material.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

namespace {

// Sets up a drawn effect world behind a recording link whose vehicle stands in the module town.
// The helper source() stamps town and ground on what it returns, so a source counts as current
// unless a test changes it. The random seed is fixed, so the draws repeat from run to run.
class DropSystemsTest : public ::testing::Test {
protected:
    DropSystemsTest() {
        effects_test::showEffectWorld(link, world);
        link.hasVehicle = true;
        link.vehicle.module = &town;
        platform::crtSrand(5);
    }
    // The normal points straight up. With the default kind the source has no plane or polygon to
    // spread over, so a ring hands its point back as recorded.
    SurfaceSource source(const qvVector& at, int kind = kSurfaceNone) {
        SurfaceSource s;
        s.contact.position = at;
        s.contact.normal = qvVector(0, 0, 1);
        s.contact.kind = kind;
        s.node = &ground;
        s.module = &town;
        return s;
    }

    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    qvModule town{"town"};
    qvGroupNode ground{"ground"};
};

// The draw r runs from 0 to 32767 and is scaled over the filled slots less one, then cut to a
// whole number. With 30 sources a draw of 32766 gives 29 × 32766 / 32767 = 28.99, slot 28, and
// only 32767 reaches slot 29. An empty ring gives no point at all.
TEST(SourceRings, TheRingKeepsTheFiftyNewestAndPicksAmongThem) {
    PointRing ring;
    qvVector p, n;
    EXPECT_FALSE(ring.pick(p, n));
    struct Case {
        uint32_t counter;
        int r;
        int slot;
    };
    // Thirty sources use slots 0 … 28, the last only at the highest draw.
    for (const Case& c : {Case{1, 32767, 0}, Case{30, 0, 0}, Case{30, 32766, 28}, Case{30, 32767, 29},
                          Case{50, 32767, 49}, Case{500, 32767, 49}, Case{500, 16384, 24}}) {
        // The counter is set directly, without any adds. It counts every source ever taken, so 500
        // still means 50 filled slots: a draw of 16384 gives 49 × 16384 / 32767 = 24.5, slot 24.
        ring.counter = c.counter;
        EXPECT_EQ(ring.slotFor(c.r), c.slot) << c.counter << " " << c.r;
    }
    ring.clear();
    // The first 50 adds fill the slots in order. The last two, x = 50 and x = 51, wrap round and
    // replace slots 0 and 1, while slot 2 keeps its first value.
    for (int i = 0; i < 52; ++i) ring.add(qvVector(static_cast<float>(i), 0, 0));
    EXPECT_EQ(ring.slots[0].x, 50);
    EXPECT_EQ(ring.slots[1].x, 51);
    EXPECT_EQ(ring.slots[2].x, 2);
    ring.clear();
    EXPECT_EQ(ring.counter, 0u);
    EXPECT_FALSE(ring.pick(p, n));
}

// The offset is drawn from 0 to 15 and is added to x and y separately, so points lie on the
// positive side of the source and not around it. The height stays that of the source and the
// normal is up.
TEST(SourceRings, APointRingSpreadsFifteenUnitsOnTheGround) {
    PointRing ring;
    ring.add(qvVector(10, 20, 3));
    for (int i = 0; i < 50; ++i) {
        qvVector p, n;
        ASSERT_TRUE(ring.pick(p, n));
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 25);
        EXPECT_GE(p.y, 20);
        EXPECT_LE(p.y, 35);
        EXPECT_EQ(p.z, 3);
        EXPECT_EQ(n.z, 1);
    }
}

// Staleness is judged when a source is picked: add() takes each of these, and pick() returns false
// for the stale ones. The reach excludes its limit, so x = 99.9 gives a point and x = 100 does
// not.
TEST_F(DropSystemsTest, SurfaceSourcesGoStaleByModuleNodeAndDistance) {
    struct Case {
        const char* what;
        bool noNode;
        bool otherModule;
        qvVector at;
        bool gives;
    };
    qvModule elsewhere("elsewhere");
    for (const Case& c : {Case{"near", false, false, qvVector(10, 10, 0), true},
                          Case{"no node", true, false, qvVector(10, 10, 0), false},
                          Case{"other module", false, true, qvVector(10, 10, 0), false},
                          Case{"just in reach", false, false, qvVector(99.9f, 0, 0), true},
                          Case{"out of reach", false, false, qvVector(100, 0, 0), false}}) {
        // A new ring for each case leaves just one source to draw, so the result of pick() depends
        // on that source alone.
        SurfacePointRing ring;
        SurfaceSource s = source(c.at);
        if (c.noNode) s.node = nullptr;
        if (c.otherModule) s.module = &elsewhere;
        ring.add(s);
        qvVector p, n;
        EXPECT_EQ(ring.pick(p, n), c.gives) << c.what;
        if (c.gives) {
            EXPECT_EQ(p.x, c.at.x) << c.what;
        }
    }
}

// Two offsets of 0 to 5 are laid along the axes got by crossing x and y with the normal. From (1,
// 2, 3) this takes x up to 6 and y down to −3.
TEST_F(DropSystemsTest, APlaneSourceSpreadsAcrossItsNormal) {
    SurfacePointRing ring;
    ring.add(source(qvVector(1, 2, 3), kSurfacePlane));
    for (int i = 0; i < 30; ++i) {
        qvVector p, n;
        ASSERT_TRUE(ring.pick(p, n));
        // Normal up: x̂ × ẑ = −ŷ and ŷ × ẑ = x̂, so both stay on the plane.
        EXPECT_EQ(p.z, 3);
        EXPECT_GE(p.x, 1);
        EXPECT_LE(p.x, 6);
        EXPECT_LE(p.y, 2);
        EXPECT_GE(p.y, -3);
    }
}

// Polygon numbers in a contact count from 1. Number 1 is the square, number 2 has two corners and
// so no area, 3 is past the count and 0 names none; the last three fall back to the recorded point
// (50, 60, 7).
TEST_F(DropSystemsTest, APolygonSourceGivesAPointOfItsPolygonOrTheRecordedPoint) {
    CollisionShape shape(kSurfacePolygons);
    shape.count = 2;
    shape.polygons = std::make_unique<PolygonRecord[]>(2);
    // Copies the first n corners of a 4 by 4 square, so n may not exceed 4. With n = 2 the record
    // is a bare edge.
    auto square = [](PolygonRecord& r, int n) {
        const qvVector corners[4] = {qvVector(0, 0, 0), qvVector(4, 0, 0), qvVector(4, 4, 0),
                                     qvVector(0, 4, 0)};
        r.vertexCount = static_cast<uint16_t>(n);
        r.vertices = std::make_unique<qvVector[]>(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) r.vertices[k] = corners[k];
    };
    square(shape.polygons[0], 4);
    square(shape.polygons[1], 2);
    struct Case {
        int polygon;
        bool inside;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, false}, Case{0, false}}) {
        SurfacePointRing ring;
        SurfaceSource s = source(qvVector(50, 60, 7), kSurfacePolygons);
        s.contact.shape = &shape;
        s.contact.polygon = c.polygon;
        // The corners are in the shape's own frame, and the placement carries them into the world:
        // x from 0 … 4 becomes 10 … 14, y is unchanged and z becomes 1. A point left in the
        // shape's frame would fail the bounds below.
        s.contact.placement = translationMatrix(qvVector(10, 0, 1));
        ring.add(s);
        for (int i = 0; i < 20; ++i) {
            qvVector p, n;
            ASSERT_TRUE(ring.pick(p, n));
            if (!c.inside) {
                EXPECT_EQ(p.x, 50) << c.polygon;
                EXPECT_EQ(p.z, 7) << c.polygon;
                continue;
            }
            EXPECT_GE(p.x, 10 - 1e-4f);
            EXPECT_LE(p.x, 14 + 1e-4f);
            EXPECT_GE(p.y, -1e-4f);
            EXPECT_LE(p.y, 4 + 1e-4f);
            EXPECT_NEAR(p.z, 1, 1e-5);
        }
    }
}

// A system whose drops live for a set number of updates and whose
// emissions succeed while `sources` lasts.
class CountingSystem : public DropSystem {
public:
    using DropSystem::DropSystem;
    // Age adds up elapsed time, so a drop ends when its updates total 1 second, however many there
    // were.
    bool isAlive(DropRecord& d, float dt) override {
        d.age += dt;
        return d.age < 1.0f;
    }
    // Returning false reports that no drop was made and leaves the record alone. On success the
    // age must be set to 0, because isAlive() adds to whatever the record holds.
    bool emit(DropRecord& d) override {
        if (sources == 0) return false;
        --sources;
        d.age = 0;
        d.size = size;
        return true;
    }
    // Large enough that emissions fail only in a test that lowers it.
    int sources = 1 << 30;
};

// Drops fall due at 0, 0.01, 0.02 and so on within the frame. A step of 0.095 therefore covers ten
// of them, 0 to 0.09, and 0.0101 covers two. A step of zero emits nothing, not even the first
// drop.
TEST(DropSystem, EmitsOneDropAnIntervalStartingAtOnce) {
    struct Case {
        float dt;
        int drops;
    };
    // Interval 0.01: the first drop needs no waiting.
    for (const Case& c :
         {Case{0.0001f, 1}, Case{0.0099f, 1}, Case{0.0101f, 2}, Case{0.095f, 10}, Case{0, 0}}) {
        CountingSystem s;
        s.interval = 0.01f;
        s.setEnabled(true);
        s.update(c.dt);
        EXPECT_EQ(s.count, c.drops) << c.dt;
        EXPECT_EQ(s.liveCount(), c.drops) << c.dt;
    }
}

TEST(DropSystem, TheTimerCarriesOverFrames) {
    CountingSystem s;
    s.interval = 0.01f;
    s.setEnabled(true);
    s.update(0.004f);  // one at once, 0.006 to wait
    s.update(0.004f);
    EXPECT_EQ(s.liveCount(), 1);
    // The wait was down to 0.002 after the second update, so this step of 0.004 passes it and the
    // second drop appears.
    s.update(0.004f);
    EXPECT_EQ(s.liveCount(), 2);
}

TEST(DropSystem, OffEmitsNothingButTheLiveDropsFinish) {
    CountingSystem s;
    s.interval = 0.01f;
    s.setEnabled(true);
    s.update(0.05f);
    const int live = s.liveCount();
    s.setEnabled(false);
    EXPECT_EQ(s.timer, 0);
    // The oldest drop is now at most 0.55 old, short of the 1.0 at which it ends. The next 0.6
    // takes even the youngest past it.
    s.update(0.5f);
    EXPECT_EQ(s.liveCount(), live);
    s.update(0.6f);
    EXPECT_EQ(s.liveCount(), 0);
    EXPECT_EQ(s.freeCount(), kDropCapacity);
}

// The system has room for three drops. With one source the second emission of the frame fails,
// which ends emission for that frame and sets the timer to 0.
TEST(DropSystem, AFailedEmissionRestartsTheTimerAndAFullSystemEmitsNothing) {
    CountingSystem s(3);
    s.interval = 0.01f;
    s.sources = 1;
    s.setEnabled(true);
    s.update(0.1f);
    EXPECT_EQ(s.liveCount(), 1);
    EXPECT_EQ(s.timer, 0);
    s.sources = 100;
    // Ten drops would be due in this step, but only two records are free beside the one still
    // alive.
    s.update(0.1f);
    EXPECT_EQ(s.liveCount(), 3);
    EXPECT_EQ(s.freeCount(), 0);
    // A very long frame still ends.
    s.update(1e6f);
    // Each record is either live or free, so the sum stays at the capacity whatever the long frame
    // leaves alive.
    EXPECT_EQ(s.liveCount() + s.freeCount(), 3);
}

TEST_F(DropSystemsTest, SplashesDieAfterTheirLifetimeAndSnowSpritesAfterASecond) {
    SurfaceSplashes splashes;
    // On the road and under an object alike, whichever ring is drawn.
    splashes.road.add(source(qvVector(5, 5, 0)));
    splashes.contacts.add(source(qvVector(5, 5, 0)));
    splashes.interval = 0.0025f;
    splashes.setEnabled(true);
    splashes.update(0.001f);
    ASSERT_EQ(splashes.liveCount(), 1);
    // Switched off so that the following steps only age the one drop. Left on, 0.14 at an interval
    // of 0.0025 would add dozens more. The drop outlives 0.14 and is gone once 0.011 more has
    // passed.
    splashes.setEnabled(false);
    splashes.update(0.14f);
    EXPECT_EQ(splashes.liveCount(), 1);
    splashes.update(0.011f);
    EXPECT_EQ(splashes.liveCount(), 0);

    SnowSprites snow;
    snow.road.add(source(qvVector(5, 5, 0)));
    snow.setEnabled(true);
    snow.update(0.001f);
    ASSERT_EQ(snow.liveCount(), 1);
    EXPECT_EQ(snow.active()->position.z, 0.25f);
    // Snow sprites count their age down from 1 to 0, unlike the splashes. It is still exactly 1
    // here, so the step that emits a sprite does not age it.
    EXPECT_EQ(snow.active()->age, 1.0f);
    EXPECT_EQ(snow.active()->size, 0.19f);
    snow.setEnabled(false);
    snow.update(0.99f);
    EXPECT_EQ(snow.liveCount(), 1);
    snow.update(0.02f);
    EXPECT_EQ(snow.liveCount(), 0);
}

TEST_F(DropSystemsTest, WaterSplashesAreBiggerAndLighter) {
    // Both colours derive from this entry. For the road, 100/255 + 0.17 = 0.562, times 255 is 143,
    // or 0x8F; for the leaves, 100/255 + 0.305 = 0.697 gives 177, or 0xB1.
    world.palette.setEntry(8, 100, 100, 100);
    LeafSplashes leaves;
    leaves.points.add(qvVector());
    SurfaceSplashes road;
    road.road.add(source(qvVector()));
    road.contacts.add(source(qvVector()));
    for (DropSystem* s : {static_cast<DropSystem*>(&leaves), static_cast<DropSystem*>(&road)}) {
        s->setEnabled(true);
        s->update(0.0001f);
    }
    EXPECT_EQ(leaves.active()->size, 0.375f);
    EXPECT_EQ(road.active()->size, 0.25f);
    // A grey: lightness 100/255 raised by 0.17 and by 0.305.
    EXPECT_EQ(road.colour, 0xFF000000u | 0x8F8F8Fu);
    EXPECT_EQ(leaves.colour, 0xFF000000u | 0xB1B1B1u);
}

// Vertex 0 is the tip, one drop size above the position; vertices 1 and 2 lie half a size to
// either side, 0.125 for a size of 0.25.
TEST_F(DropSystemsTest, EachDropIsOneTriangleAcrossTheHeading) {
    SurfaceSplashes splashes;
    // On the road and under an object alike, whichever ring is drawn.
    splashes.road.add(source(qvVector(5, 5, 0)));
    splashes.contacts.add(source(qvVector(5, 5, 0)));
    splashes.setEnabled(true);
    splashes.update(0.0001f);
    qvGroupNode after{"afterThis"};
    DropRenderer node;
    ASSERT_EQ(node.attach(&after, nullptr), 0);
    splashes.build(node);
    ASSERT_EQ(node.count(), 3);
    const CRendererVertex* v = node.vertices();
    const DropRecord& d = *splashes.active();
    EXPECT_NEAR(v[0].z, d.position.z + 0.25f, 1e-6);
    EXPECT_EQ(v[0].u, 1.0f);
    // Heading 0: the side axis is ẑ × ŷ = −x̂.
    EXPECT_NEAR(v[1].x, d.position.x - 0.125f, 1e-6);
    EXPECT_NEAR(v[2].x, d.position.x + 0.125f, 1e-6);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    // Empties the node, so that vertex 0 below comes from the second build. By then the splash is
    // past half its life and its u has switched from 1 to 0.
    node.reset();
    splashes.setEnabled(false);
    splashes.update(0.1f);  // older than half its lifetime
    splashes.build(node);
    EXPECT_EQ(node.vertices()[0].u, 0.0f);
    // The node and its group are both locals, so the link between them is undone before they go
    // out of scope.
    after.childList(0)->detach();
}

// The top byte of the colour is the opacity, 191.25 times the remaining age: about 95 at half
// life. The grey comes from the light alone and starts at 63 in full darkness.
TEST_F(DropSystemsTest, SnowSpritesFadeWithTheirLifeAndGreyWithTheLight) {
    SnowSprites snow;
    snow.road.add(source(qvVector(5, 5, 0)));
    snow.setEnabled(true);
    snow.update(0.001f);
    snow.setEnabled(false);
    snow.update(0.5f);
    qvGroupNode after{"afterThis"};
    TransparentDropRenderer node;
    node.attach(&after, nullptr);
    struct Case {
        float light;
        uint32_t grey;
    };
    for (const Case& c : {Case{0, 63}, Case{0.4f, 127}, Case{1, 193}}) {
        node.reset();
        snow.buildFading(node, c.light);
        ASSERT_EQ(node.count(), 3);
        EXPECT_EQ(node.vertices()[0].colour & 0xFF, c.grey) << c.light;
        EXPECT_EQ(node.vertices()[0].colour >> 24, static_cast<uint32_t>(191.25f * snow.active()->age));
        EXPECT_EQ(node.vertices()[1].u, 0.5f);
    }
    after.childList(0)->detach();
}

// The limit of 1023 vertices is a multiple of three, so no triangle is split between calls: 1500
// vertices go out as 341 triangles and then 159.
TEST_F(DropSystemsTest, TheNodesDrawInCallsOfAtMost1023AndTheSnowNodeTransparent) {
    testkit::RecordingView view;
    view.context->setHardwareMode(kDeviceMode);
    qvGroupNode after{"afterThis"};
    int index = 0;
    MaterialRecord* m = findMaterial("drop", world.common.get(), index);
    TransparentDropRenderer node;
    node.attach(&after, m);
    for (int i = 0; i < 1500; ++i) node.addVertex(qvVector(0, 5, 0), 0xFFFFFFFFu, 0, 0);
    // Cleared first, so the bits checked after the draw must have been set by render() itself.
    m->flags = 0;
    node.render(0, view.context.get());
    EXPECT_EQ(view.gfx.count("drawPrimitive TriangleList 0x142 1023"), 1) << view.gfx.text();
    EXPECT_EQ(view.gfx.count("drawPrimitive TriangleList 0x142 477"), 1) << view.gfx.text();
    EXPECT_EQ(m->flags & (0x40000 | 0x20 | 0x2), 0x40000u | 0x20 | 0x2);
    // Drawing also empties the node, leaving it ready for the next frame's vertices, while its
    // capacity is unchanged by that.
    EXPECT_EQ(node.count(), 0);
    EXPECT_EQ(node.capacity(), 6000);
    after.childList(0)->detach();
}

}  // namespace
