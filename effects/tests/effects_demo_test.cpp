// The room's effects from end to end, pinned: loading the effect world at
// height 100 in bad weather with full settings rains, drawn each frame in
// batches of 1023; entering again at height 500 snows; a wheel rolled 10 m
// over the terrain leaves 40 quads a tenth above the ground.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/room_effects.h"
#include "effects/snow_rain.h"
#include "effects/traces.h"
#include "effects_fixture.h"
#include "platform/crt.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

namespace {

class EffectsDemoTest : public ::testing::Test {
protected:
    EffectsDemoTest() : dir(testkit::TempDir::Enter::Yes) {
        link.foreground = world.foreground.get();
        link.modules["common"] = world.common.get();
        link.modules["trucks"] = world.trucks.get();
        link.palette = &world.palette;
        link.settings = {100, 100};
        link.hasVehicle = true;
        at(100);
        weather.setLevel(0.9);
        platform::crtSrand(1);
        room->frameStep = 0.1;
    }
    ~EffectsDemoTest() override {
        releaseModuleEffects();
        room.reset();
    }
    void at(float z) {
        link.viewer = qvVector(3500, -4400, z);
        link.vehicle.body.row[3] = link.viewer;
    }
    // One frame: the tasks run, then the weather node is drawn. The draw
    // calls it took, with the vertices it held in `vertices`.
    int frame(CRenderer* node, int& vertices) {
        room->runFrame(room->frameStep);
        vertices = node->count();
        view.gfx.clearLines();
        node->render(0, view.context.get());
        return view.gfx.count("drawPrimitive TriangleList 0x142");
    }

    testkit::TempDir dir;
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    effects_test::StillWeather weather;
    testkit::RecordingView view;
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
};

TEST_F(EffectsDemoTest, ItRainsLowDownAndSnowsHighUp) {
    startRoomEffects(room.get());
    createModuleEffects(room.get());
    ASSERT_NE(roomEffects().rain, nullptr);
    ASSERT_NE(roomEffects().rain->drawNode, nullptr);
    int vertices = 0, total = 0;
    for (int i = 0; i < 10; ++i) {
        const int calls = frame(roomEffects().rain->drawNode, vertices);
        EXPECT_EQ(calls, (vertices + 1022) / 1023) << "frame " << i;
        total += vertices;
    }
    EXPECT_GT(vertices, 1023);
    EXPECT_EQ(total, 18222);  // pinned with the seed

    // Entered again high up: the room's tasks were released with it.
    releaseModuleEffects();
    room.reset();
    room = std::make_unique<NetSystemBase>();
    room->frameStep = 0.1;
    at(500);
    startRoomEffects(room.get());
    createModuleEffects(room.get());
    ASSERT_NE(roomEffects().snow, nullptr);
    int rain = 0;
    for (int i = 0; i < 10; ++i) {
        const int calls = frame(roomEffects().snow->drawNode, vertices);
        EXPECT_EQ(calls, (vertices + 899) / 900) << "frame " << i;
        roomEffects().rain->drawNode->render(0, view.context.get());
        rain += roomEffects().rain->particles.alive();
    }
    EXPECT_GT(vertices, 0);
    EXPECT_EQ(rain, 0);
}

TEST_F(EffectsDemoTest, AWheelRolledOverTheTerrainLeavesQuadsATenthAboveIt) {
    effects_test::TerrainGround ground;
    startRoomEffects(room.get());
    createModuleEffects(room.get());
    TraceSystem* traces = roomTraceSystem();
    ASSERT_NE(traces, nullptr);
    const qvVector start = effects_test::TerrainGround::inside();
    for (int i = 0; i <= 40; ++i) {
        qvVector p = start + qvVector(0, 0.25f * i, 0);
        p.z = ground.terrain->terrainHeight(p.x, p.y);
        traces->addTracePoint(ground.contactAt(p), 0.4f, 2, 0);
        room->runFrame(room->frameStep);
    }
    ASSERT_NE(traces->node(), nullptr);
    EXPECT_EQ(traces->node()->counts[0], 40 * 6);
    for (int i = 0; i < 240; ++i) {
        const TraceVertex& v = traces->node()->buffers[0][i];
        EXPECT_NEAR(v.z, ground.terrain->terrainHeight(v.x, v.y) + 0.1f, 1e-3) << i;
    }
    view.gfx.clearLines();
    traces->drawGroup()->render(0, view.context.get());
    EXPECT_EQ(view.linesOf({"drawPrimitive"}),
              (std::vector<std::string>{"drawPrimitive TriangleList 0x112 240"}));
}

}  // namespace
