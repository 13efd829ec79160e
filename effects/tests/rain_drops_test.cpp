// The drops' task: on from a bad-weather level of 0.7 in the rain band,
// stopped by the rain key, fed by sampled and contact sources, emptied when
// the room's modules go.
#include "effects/rain_drops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect_world_link.h"
#include "effects/room_effects.h"
#include "effects/snow_rain.h"
#include "effects_fixture.h"
#include "platform/crt.h"
#include "render/collision_shape.h"
#include "render/material.h"
#include "render/node_query.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace {

// The room owns the drops' task, so the plain pointer is valid only until the room is reset. By
// default the weather level is 0.9 in the rain band, and each test changes the one condition it is
// about.
class RainDropsTest : public ::testing::Test {
protected:
    RainDropsTest() : dir(testkit::TempDir::Enter::Yes) {
        // This node must hang under the foreground before the task is constructed, since the task
        // attaches its own nodes to it.
        afterThis = new qvGroupNode("afterThis");
        world.foreground->pushChild(0, afterThis);
        effects_test::showEffectWorld(link, world);
        link.hasVehicle = true;
        link.vehicle.module = &town;
        weather.setLevel(0.9);
        rainBand = true;
        snowBand = false;
        room->frameStep = 0.1;
        platform::crtSrand(3);
        drops = new CDrops(room.get(), material("drop"), material("rain"));
        // One source goes into each of three rings, so their counters start at 1 and a test can
        // tell an emptied ring from an untouched one.
        SurfaceSource s;
        s.contact.position = qvVector(1, 2, 0);
        s.node = &ground;
        s.module = &town;
        drops->surface.road.add(s);
        drops->surface.contacts.add(s);
        drops->snow.road.add(s);
    }
    ~RainDropsTest() override {
        room.reset();
        rainBand = false;
    }
    // Both the construction and the checks look materials up here, so the tests compare the very
    // same records. The index is only needed for the call.
    MaterialRecord* material(const char* name) {
        int index = 0;
        return findMaterial(name, world.common.get(), index);
    }
    // The -1 keeps a missing node apart from a node without vertices, which gives 0.
    int nodeVertices() const { return drops->dropNode ? drops->dropNode->count() : -1; }

    testkit::TempDir dir;
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    effects_test::StillWeather weather;
    qvGroupNode* afterThis;
    qvModule town{"town"};
    qvGroupNode ground{"ground"};
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
    CDrops* drops = nullptr;
};

TEST_F(RainDropsTest, TheTaskHangsItsNodesAndPreparesItsMaterials) {
    EXPECT_EQ(currentDrops(), drops);
    EXPECT_STREQ(drops->name(), "CDrops");
    EXPECT_EQ(drops->priority(), kDropsPriority);
    ASSERT_NE(drops->dropNode, nullptr);
    ASSERT_NE(drops->secondNode, nullptr);
    EXPECT_EQ(drops->dropNode->parent, afterThis);
    EXPECT_EQ(drops->dropNode->material(), material("drop"));
    EXPECT_EQ(drops->secondNode->material(), material("rain"));
    EXPECT_EQ(material("drop")->flags & 0x40002u, 0x40002u);
    EXPECT_EQ(material("rain")->transparency, 1.0f);
    EXPECT_EQ(drops->rainKey, world.rainKey);
    // Resetting the room destroys the task, which must take its nodes off the parent and clear the
    // current drops; the parent outlives it.
    room.reset();
    EXPECT_EQ(currentDrops(), nullptr);
    EXPECT_EQ(afterThis->childList(0), nullptr);
}

TEST_F(RainDropsTest, DropsFallFromABadWeatherLevelOfPointSeven) {
    struct Case {
        double level;
        bool drops;
    };
    for (const Case& c : {Case{0.69, false}, Case{0.7, true}, Case{0.95, true}}) {
        weather.setLevel(c.level);
        drops->run();
        EXPECT_EQ(drops->surface.enabled, c.drops) << c.level;
        EXPECT_EQ(nodeVertices() > 0, c.drops) << c.level;
        if (!c.drops) {
            // Below the limit the run also empties the road ring, taking its counter from 1 to 0.
            EXPECT_EQ(drops->surface.road.counter, 0u);
            break;
        }
        EXPECT_EQ(drops->surface.interval, 0.0025f);
        EXPECT_EQ(drops->leaves.interval, 0.0015f);
    }
}

// Unlike a low weather level, the key leaves the road ring alone: the live drops are gone, but the
// source added by the fixture is still counted.
TEST_F(RainDropsTest, TheRainKeyAtZeroStopsEverything) {
    setSwitchIndex(world.rainKey, 0);
    drops->run();
    EXPECT_FALSE(drops->surface.enabled);
    EXPECT_EQ(drops->surface.liveCount(), 0);
    EXPECT_EQ(drops->surface.road.counter, 1u);
}

// The weather level stays at 0.9, so only the bands switch the surface and leaf systems off. The
// snow draws on the source in its own road ring, and its vertices appear in the second node.
TEST_F(RainDropsTest, TheHeightBandsChooseTheSystems) {
    rainBand = false;
    snowBand = true;
    drops->run();
    EXPECT_FALSE(drops->surface.enabled);
    EXPECT_FALSE(drops->leaves.enabled);
    EXPECT_TRUE(drops->snow.enabled);
    EXPECT_GT(drops->snow.liveCount(), 0);
    EXPECT_GT(drops->secondNode->count(), 0);
}

TEST_F(RainDropsTest, AFrozenWorldDrawsNoDrops) {
    link.freeze = 1;
    drops->run();
    EXPECT_EQ(drops->surface.liveCount(), 0);
    // The count is 0 and not -1: the node stays in place, only without vertices.
    EXPECT_EQ(nodeVertices(), 0);
}

// The ring's counter tells whether a contact was taken. The second case repeats the first one's
// shape and polygon and adds nothing; kind 2 and class 0 are refused. Polygon 6 is refused with
// class 0 but accepted later with class 1, so a refusal leaves no mark on the polygon.
TEST_F(RainDropsTest, ContactsOnRoadSurfacesJoinTheRingOnce) {
    drops->surface.contacts.clear();
    CollisionShape shape(kSurfacePolygons);
    // The query points to the tag without owning it, so both are returned together and the caller
    // must keep the tag as long as it uses the query.
    auto contact = [&](int surfaceClass, int kind, int polygon) {
        auto tag = std::make_unique<TagRecord>();
        tag->code = surfaceClass;
        tag->value = kind;
        NodeQuery q;
        q.hitTag = tag.get();
        q.hitShape = &shape;
        q.hitCode = polygon;
        return std::make_pair(std::move(tag), q);
    };
    struct Case {
        int surfaceClass, kind, polygon;
        uint32_t ringAfter;
    };
    for (const Case& c : {Case{1, 1, 3, 1}, Case{1, 1, 3, 1}, Case{1, 5, 4, 2}, Case{1, 2, 5, 2},
                          Case{0, 1, 6, 2}, Case{1, 10, 6, 3}}) {
        auto [tag, q] = contact(c.surfaceClass, c.kind, c.polygon);
        drops->addContacts(&q, 1);
        EXPECT_EQ(drops->surface.contacts.counter, c.ringAfter)
            << c.surfaceClass << " " << c.kind << " " << c.polygon;
    }
    // A null array is ignored whatever the count says. Polygon 9 would be new to the ring and of
    // an accepted class and kind, so only the count of 0 keeps it out.
    drops->addContacts(nullptr, 3);
    auto [tag, q] = contact(1, 1, 9);
    drops->addContacts(&q, 0);
    EXPECT_EQ(drops->surface.contacts.counter, 3u);
}

TEST_F(RainDropsTest, TheRingsAreEmptiedWhenTheModulesGo) {
    installDropSteps();
    releaseModuleEffects();
    EXPECT_EQ(drops->surface.road.counter, 0u);
    EXPECT_EQ(drops->surface.contacts.counter, 0u);
    EXPECT_EQ(drops->snow.road.counter, 0u);
    // The steps are registered globally, so they are taken out again before another test releases
    // its effects.
    installRoomStep(RoomStep::Drops, nullptr);
    installRoomStep(RoomStep::ReleaseOthers, nullptr);
}

// Without a camera room there is nothing to sample and the call answers false. Otherwise the
// samples fill a wedge along +y at the viewer's height: at 10 ahead a point may lie at most 10 *
// tan(h) to either side, and none lies more than 56 ahead.
TEST(SampleViewPoint, SamplesLieAheadWithinTheViewAngle) {
    testkit::RecordingEffectsLink link;
    qvNode* room = nullptr;
    qvVector p;
    EXPECT_FALSE(sampleViewPoint(room, p));
    qvGroupNode cameraRoom("room");
    link.room = &cameraRoom;
    link.viewer = qvVector(10, 20, 5);
    const float h = kDefaultViewAngle / 2;
    platform::crtSrand(4);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(sampleViewPoint(room, p));
        EXPECT_EQ(room, &cameraRoom);
        const qvVector d = p - link.viewer;
        EXPECT_GE(d.y, -1e-4f);
        EXPECT_LE(std::fabs(d.x), d.y * std::tan(h) + 1e-3f);
        EXPECT_LE(d.y, 56.0f + 1e-3f);
        EXPECT_NEAR(d.z, 0, 1e-5);
    }
}

}  // namespace
