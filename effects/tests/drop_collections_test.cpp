// The drops' collections against geometry built as the world's clusters
// are: the road ring takes sampled hits on road surfaces of the kinds that
// splash, the snow sprites' ring any surface, the leaf ring the height of
// leaf planes under the sample, the sea ring the water's height; and in
// rain over a road of tiles, splashes appear on the road ahead of the
// camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect_world_link.h"
#include "effects/drop_systems.h"
#include "effects/rain_drops.h"
#include "effects/snow_rain.h"
#include "effects_fixture.h"
#include "engine/task_manager.h"
#include "marine/marine_task.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "render/camera.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/scene_builder.h"
#include "testkit/temp_dir.h"

namespace {

constexpr int kCollects = 40;

// The camera two metres up at the origin, looking along +y.
class DropCollectionsTest : public ::testing::Test {
protected:
    DropCollectionsTest() {
        room = scene.cluster("room0001");
        link.room = room;
        link.viewer = qvVector(0, 0, 2);
        platform::crtSrand(11);
    }
    // Whether a point lies in the sampled wedge ahead of the camera.
    static bool ahead(const qvVector& p) {
        const float h = kDefaultViewAngle / 2;
        return p.y >= -1e-3f && std::fabs(p.x) <= p.y * std::tan(h) + 1e-3f && p.y <= 56.01f;
    }

    testkit::RecordingEffectsLink link;
    testkit::SceneBuilder scene;
    RoomNode* room = nullptr;
};

TEST_F(DropCollectionsTest, TheRoadRingTakesRoadSurfacesThatSplashAndTheSnowRingAnySurface) {
    const struct {
        int surfaceClass, kind;
        bool road;
    } cases[] = {{1, 1, true},  {1, 5, true},  {1, 8, true},   {1, 9, true}, {1, 10, true},
                 {1, 2, false}, {1, 7, false}, {1, 12, false}, {2, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.surfaceClass << " kind " << c.kind);
        testkit::SceneBuilder world;
        RoomNode* cluster = world.cluster("room0002");
        link.room = cluster;
        world.addSquare(world.road(cluster), 0, 50, 0, 100, {c.kind, {}, c.surfaceClass});
        RoadSampleRing road(false), snow(true);
        for (int k = 0; k < kCollects; ++k) {
            road.collect();
            snow.collect();
        }
        EXPECT_EQ(road.counter, c.road ? static_cast<uint32_t>(kCollects) : 0u);
        EXPECT_EQ(snow.counter, static_cast<uint32_t>(kCollects));
        for (int k = 0; k < kDropRingSlots && k < static_cast<int>(snow.counter); ++k) {
            const SurfaceSource& s = snow.slot(k);
            EXPECT_TRUE(ahead(s.contact.position)) << k;
            EXPECT_NEAR(s.contact.position.z, 0, 1e-3f);
            EXPECT_NEAR(s.contact.normal.z, 1, 1e-4f);
            EXPECT_EQ(s.contact.kind, kSurfacePolygons);
            EXPECT_EQ(s.node, cluster);
        }
    }
}

TEST_F(DropCollectionsTest, RoadSourcesGiveSplashesOnTheirPolygon) {
    // Tiles of 5 m: a splash lands in the tile its source was found on.
    for (int i = -4; i < 4; ++i)
        for (int j = 0; j < 12; ++j)
            scene.addSquare(scene.road(room), 2.5f + 5.0f * static_cast<float>(i),
                            2.5f + 5.0f * static_cast<float>(j), 0, 2.5f);
    RoadSampleRing road(false);
    for (int k = 0; k < kCollects; ++k) road.collect();
    ASSERT_GT(road.counter, 0u);
    for (int k = 0; k < 200; ++k) {
        qvVector p, n;
        ASSERT_TRUE(road.pick(p, n));
        EXPECT_NEAR(p.z, 0, 1e-3f);
        // Within the tiles, and near the wedge the sources came from.
        EXPECT_LE(std::fabs(p.x), 20.0f);
        EXPECT_GE(p.y, -5.0f);
        EXPECT_LE(p.y, 60.0f);
    }
}

TEST_F(DropCollectionsTest, GroundTooFarBelowTheSampleGivesNothing) {
    scene.addSquare(scene.road(room), 0, 50, -31, 100);
    RoadSampleRing road(false);
    for (int k = 0; k < kCollects; ++k) road.collect();
    EXPECT_EQ(road.counter, 0u);
}

// A leaf plane: a shape holding every point, tag code 16 and its height.
ShapeNode* leafPlane(int code, float height) {
    auto* node = new ShapeNode("leaves", skEverything);
    node->tag.code = code;
    node->tag.wordCount = 1;
    node->tag.words = std::make_unique<uint32_t[]>(1);
    std::memcpy(&node->tag.words[0], &height, sizeof height);
    return node;
}

TEST_F(DropCollectionsTest, TheLeafRingTakesTheHeightOfLeafPlanesUnderTheSample) {
    room->pushChild(0, leafPlane(16, 12.5f));
    room->pushChild(0, leafPlane(15, 40.0f));  // another kind of shape
    LeafSampleRing leaves;
    for (int k = 0; k < kCollects; ++k) leaves.collect();
    ASSERT_EQ(leaves.counter, static_cast<uint32_t>(kCollects));
    for (int k = 0; k < kDropRingSlots && k < kCollects; ++k) {
        EXPECT_EQ(leaves.slots[k].z, 12.5f) << k;
        EXPECT_TRUE(ahead(qvVector(leaves.slots[k].x, leaves.slots[k].y, 0))) << k;
    }
    // Without a camera room nothing is sampled.
    link.room = nullptr;
    LeafSampleRing none;
    none.collect();
    EXPECT_EQ(none.counter, 0u);
}

// The sea's view of the room: a camera over the shore, the "common" module
// holding the sea's materials and the rain node it follows.
class SeaRoom : public MarineRoom {
public:
    SeaRoom() {
        common.setMaterialNames({"mat_sea0", "zero", "mat_horizon"});
        auto* scene = new qvGroupNode("scene");
        common.addTopLevelNode(scene);
        scene->pushChild(0, new CallbackNode("rain_node"));
    }
    TaskManager* taskManager() override { return &tasks; }
    qvMatrix cameraMatrix() override { return view; }
    float frameStep() override { return 0.1f; }
    RenderContext* renderContext() override { return nullptr; }
    qvCamera* camera() override { return &lens; }
    bool hasForeground() override { return true; }
    qvModule* findModule(const char* name) override {
        return std::string(name) == "common" ? &common : nullptr;
    }
    qvModule* cameraModule() override { return nullptr; }
    qvModule* currentModule() override { return nullptr; }
    float wind() override { return 8; }
    const NetHistory* replay() override { return nullptr; }  // nothing replayed

    TaskManager tasks;
    qvMatrix view{qvVector(1, 0, 0), qvVector(0, 1, 0), qvVector(0, 0, 1), qvVector(0, 3500, 12)};
    qvCamera lens;
    qvModule common{"common"};
};

TEST_F(DropCollectionsTest, TheSeaRingTakesTheWatersHeightAtTheSample) {
    // The waves move with the clock: hold it still.
    platform::setVirtualClock(true);
    SeaSampleRing sea;
    sea.collect();  // no sea in the world
    EXPECT_EQ(sea.counter, 0u);

    SeaRoom seaRoom;
    startMarineWorld(seaRoom);
    sea.collect();  // a sea that is off
    EXPECT_EQ(sea.counter, 0u);
    marineTask->enable(1);
    ASSERT_TRUE(marineTask->hasSea());
    link.viewer = qvVector(0, 3500, 12);
    for (int k = 0; k < kCollects; ++k) sea.collect();
    ASSERT_EQ(sea.counter, static_cast<uint32_t>(kCollects));
    for (int k = 0; k < kDropRingSlots && k < kCollects; ++k) {
        const qvVector& p = sea.slots[k];
        EXPECT_EQ(p.z, marineTask->heightAt(p)) << k;
        EXPECT_TRUE(ahead(p - qvVector(0, 3500, p.z))) << k;
    }
    // A splash rides the water once it ages.
    SeaSplashes splashes;
    splashes.points.sea = marineTask;
    for (int k = 0; k < 5; ++k) splashes.points.collect();
    DropRecord d;
    ASSERT_TRUE(splashes.emit(d));
    ASSERT_TRUE(splashes.isAlive(d, 0.01f));
    EXPECT_EQ(d.position.z, marineTask->heightAt(d.position));
    endMarineWorld();
    platform::setVirtualClock(false);
}

// ---- rain on the road ------------------------------------------------------------------------

class RainOnTheRoadTest : public DropCollectionsTest {
protected:
    RainOnTheRoadTest() : dir(testkit::TempDir::Enter::Yes) {
        afterThis = new qvGroupNode("afterThis");
        world.foreground->pushChild(0, afterThis);
        effects_test::showEffectWorld(link, world);
        weather.setLevel(0.9);
        rainBand = true;
        snowBand = false;
        effectRoom->frameStep = 1.0 / 30;
        // A road of 5 m tiles, 40 m wide, from 20 m behind the camera to
        // 100 m ahead of it; grass on either side.
        for (int i = -4; i < 4; ++i)
            for (int j = -4; j < 20; ++j)
                scene.addSquare(scene.road(room), 2.5f + 5.0f * static_cast<float>(i),
                                2.5f + 5.0f * static_cast<float>(j), 0, 2.5f);
        scene.addPolygon(scene.road(room), {{-100, -20, 0}, {-20, -20, 0}, {-20, 100, 0}, {-100, 100, 0}},
                         {2, {}});
        scene.addPolygon(scene.road(room), {{20, -20, 0}, {100, -20, 0}, {100, 100, 0}, {20, 100, 0}},
                         {2, {}});
    }
    ~RainOnTheRoadTest() override {
        effectRoom.reset();
        rainBand = false;
    }

    testkit::TempDir dir;
    testkit::EffectWorld world;
    effects_test::StillWeather weather;
    qvGroupNode* afterThis;
    std::unique_ptr<NetSystemBase> effectRoom = std::make_unique<NetSystemBase>();
};

TEST_F(RainOnTheRoadTest, SplashesAppearOnTheRoadAheadOfTheCamera) {
    auto* drops = new CDrops(effectRoom.get(), findEffectMaterial("drop", world.common.get()),
                             findEffectMaterial("rain", world.common.get()));
    int most = 0;
    for (int frame = 0; frame < 60; ++frame) {
        drops->run();
        const int live = drops->surface.liveCount();
        most = std::max(most, live);
        // Each live splash is one triangle of the drop node (no sea here: the
        // water drops are the leaf planes', of which there are none).
        EXPECT_EQ(drops->dropNode->count(), 3 * (live + drops->leaves.liveCount())) << frame;
        for (DropRecord* d = drops->surface.active(); d; d = d->next) {
            EXPECT_NEAR(d->position.z, 0, 1e-3f) << frame;
            // On the tiles, never on the grass, and ahead of the camera
            // within the sampled reach and a tile.
            EXPECT_LE(std::fabs(d->position.x), 20.0f) << frame;
            EXPECT_GE(d->position.y, -5.0f) << frame;
            EXPECT_LE(d->position.y, 61.0f) << frame;
        }
    }
    // Some 13 splashes a frame at 30 frames a second, each living 0.15 s.
    EXPECT_GT(most, 30);
    EXPECT_GT(drops->surface.road.counter, 40u);
}

}  // namespace
