// Lamp streaks on the road: which lamps lay one, its length, widths,
// colour and texture bands, how finely it is cut by distance, how it lies
// on the road polygons under it, what stops it, and how the node draws and
// forgets its items.
#include "effects/lamp_reflections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect_world_link.h"
#include "effects/effect_switches.h"
#include "effects/frame_tasks.h"
#include "effects_fixture.h"
#include "engine/display_device.h"
#include "engine/warning_log.h"
#include "physics/collision_query.h"
#include "render/group_nodes.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_gfx.h"
#include "testkit/scene_builder.h"
#include "testkit/temp_dir.h"

namespace lamp_reflections_test {

// Lays streaks through makeLampReflection and reads the resulting items back from the Reflection
// node. The fixture builds a small stepped road, puts the lamp above it at the origin and looks at
// it from −x. A full streak is two items, one per triangle of its quad, which is why so many tests
// expect a count of 2. The viewer decides facing and length, while the player's vehicle decides
// how finely each triangle is cut. Items pile up in the node until they are cleared, popped or
// drawn, so tests that loop over cases clear it before each one.
constexpr float kRoad = 2.0f;  // the road's height near the lamp
constexpr float kLampHeight = 3.0f;
const qvVector kLamp(0, 0, kLampHeight);
// The lamps of these tests shine along −x, toward the camera.
const qvVector kTowardCamera(-1, 0, 0);

// Sets up the world, the road and the global switches, then creates the node. The effect world
// must be shown to the link before createReflection, which looks up its materials there and hangs
// the node under the foreground. The destructor releases the node while the world member still
// exists.
class LampReflectionTest : public ::testing::Test {
protected:
    LampReflectionTest() : dir(testkit::TempDir::Enter::Yes) {
        effects_test::showEffectWorld(link, world);
        room = scene.cluster("room0001");
        // A step down at x = −1: the road nearer the camera lies 0.5 lower.
        scene.addPolygon(scene.road(room),
                         {{-1, -10, kRoad}, {10, -10, kRoad}, {10, 10, kRoad}, {-1, 10, kRoad}});
        scene.addPolygon(scene.road(room), {{-40, -10, kRoad - 0.5f},
                                            {-1, -10, kRoad - 0.5f},
                                            {-1, 10, kRoad - 0.5f},
                                            {-40, 10, kRoad - 0.5f}});
        // These three are globals, so their values are kept for the destructor to put back;
        // otherwise one test's settings would reach the next.
        saved = effectSwitches;
        savedMulti = multiTexture;
        savedBlend = texOpBlendCurrentAlpha;
        // With both at 0 the streak takes its single-texture widths; tests that want two textures
        // set them to 1.
        multiTexture = texOpBlendCurrentAlpha = 0;
        effectSwitches.reflectionSwitch = 1;
        node = createReflection();
    }
    ~LampReflectionTest() override {
        releaseReflection();
        effectSwitches = saved;
        multiTexture = savedMulti;
        texOpBlendCurrentAlpha = savedBlend;
    }

    // A lamp at kLamp seen by a camera `distance` along −x at the lamp's
    // height.
    void lay(float distance, const qvVector& direction = kTowardCamera, float width = 1, int band = 0) {
        // The camera shares the lamp's height, so the distance in plan is also the full distance.
        link.viewer = kLamp + qvVector(-distance, 0, 0);
        LampReflectionCall call;
        call.position = kLamp;
        call.direction = direction;
        call.size = width;
        call.kind = band;
        call.room = room;
        makeLampReflection(call, nullptr);
    }
    // The player's vehicle `distance` from the lamp's ground point.
    void playerAt(float distance) {
        link.hasVehicle = true;
        // Only y differs from the lamp's ground point (0, 0, kRoad), so the distance is exact.
        link.vehicle.body.row[3] = qvVector(0, distance, kRoad);
    }

    testkit::TempDir dir;
    testkit::RecordingEffectsLink link;
    testkit::EffectWorld world;
    testkit::SceneBuilder scene;
    RoomNode* room;
    Reflection* node = nullptr;
    EffectSwitches saved;
    int savedMulti = 0, savedBlend = 0;
};

// The distance between two vertices in plan.
float planDistance(const ReflectionVertex& a, const ReflectionVertex& b) {
    // Height is left out, so the step in the road cannot stretch a measured width.
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(LampReflectionTest, TheNodeHangsUnderTheForegroundAndItsMaterialsAreMadeReady) {
    EXPECT_EQ(world.foreground->childList(0), node);
    EXPECT_STREQ(node->getName(), "Reflection");
    EXPECT_EQ(currentReflection(), node);
    const MaterialRecord* blended = findEffectMaterial("effect_Refl3", world.trucks.get());
    const MaterialRecord* plain = findEffectMaterial("effect_Refl32", world.trucks.get());
    const MaterialRecord* noise = findEffectMaterial("effect_ReflNoise", world.trucks.get());
    // Under the same mask the blended material must have 0x40000 and 0x40 set and 0x80 clear,
    // while the plain one keeps 0x40000 alone.
    EXPECT_EQ(blended->flags & 0x400C0u, 0x40040u);
    EXPECT_EQ(plain->flags & 0x400C0u, 0x40000u);
    EXPECT_EQ(noise->flags & 0x40u, 0x40u);
    releaseReflection();
    // Release must also unlink the node, which makes the earlier first child the first again.
    EXPECT_EQ(world.foreground->childList(0), world.rainKey);
    EXPECT_EQ(currentReflection(), nullptr);
}

TEST(LampReflectionDeathTest, AMissingMaterialStopsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    for (const char* missing : {"effect_Refl3", "effect_Refl32", "effect_ReflNoise"}) {
        testkit::EffectWorldOptions o;
        o.without = {missing};
        testkit::EffectWorld world(o);
        testkit::RecordingEffectsLink link;
        effects_test::showEffectWorld(link, world);
        // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program.
        // What the child logged is then read from the shared directory.
        EXPECT_EXIT(createReflection(), ::testing::ExitedWithCode(kFatalExitCode), "") << missing;
        EXPECT_NE(dir.read("warn.log").find("APPERR_NOTFOUND"), std::string::npos) << missing;
    }
}

TEST_F(LampReflectionTest, OnlyALampFacingTheCameraWithTheSwitchOnLaysAStreak) {
    const struct Case {
        qvVector direction;
        float reflectionSwitch;
        int items;
    } cases[] = {
        {kTowardCamera, 1, 2},
        {qvVector(0, 1, 0), 1, 0},           // across the view: k = 0
        {qvVector(-0.1f, 0.995f, 0), 1, 0},  // k = 0.1 is not enough
        {qvVector(-0.2f, 0.98f, 0), 1, 2},   // k = 0.2 is
        {qvVector(1, 0, 0), 1, 0},           // facing away
        {kTowardCamera, 0.4f, 0},            // switch off
    };
    // k is the cosine between the lamp's direction and the way to the camera; the cases put its
    // limit between 0.1 and 0.2. A switch value of 0.4 already counts as off.
    for (const Case& c : cases) {
        effectSwitches.reflectionSwitch = c.reflectionSwitch;
        node->clearReflections();
        lay(10, c.direction);
        EXPECT_EQ(node->count(), c.items) << c.direction.x << " " << c.reflectionSwitch;
    }
}

TEST_F(LampReflectionTest, TheStreakIsHalfTheWayToTheCameraAndAtMostFiveLong) {
    for (const auto& [distance, expected] : {std::pair{4.0f, 2.0f}, {8.0f, 4.0f}, {30.0f, 5.0f}}) {
        node->clearReflections();
        lay(distance);
        ASSERT_EQ(node->count(), 2) << distance;
        float reach = 0;
        // The lamp is at x = 0 and the streak runs along −x, so the largest −x is its length. At
        // distance 30 half the way would be 15, and the limit cuts it to 5.
        for (int i = 0; i < node->count(); ++i)
            for (int k = 0; k < node->item(i).vertexCount; ++k)
                reach = std::max(reach, -node->item(i).vertices[k].x);
        EXPECT_NEAR(reach, expected, 1e-4f) << distance;
    }
}

TEST_F(LampReflectionTest, TheNearEdgeWidensAsTheLampTurnsAwayAndTwoTexturesWidenBoth) {
    playerAt(60);  // one triangle each: the corners stay the first vertices
    const struct Case {
        float k;
        int twoTextures;
        float nearWidth, farWidth;
    } cases[] = {{1, 0, 1, 1}, {0.5f, 0, 2, 1}, {0.5f, 1, 5, 2.5f}};
    // The near width is the size divided by k, so 1 / 0.5 = 2, while the far width stays 1. Two
    // textures multiply both by 2.5, giving 5 and 2.5.
    for (const Case& c : cases) {
        multiTexture = texOpBlendCurrentAlpha = c.twoTextures;
        node->clearReflections();
        // The y part makes the direction a unit vector whose cosine toward the camera is exactly
        // k.
        lay(30, qvVector(-c.k, std::sqrt(1 - c.k * c.k), 0), 1);
        ASSERT_EQ(node->count(), 2) << c.k;
        const ReflectionItem& first = node->item(0);
        const ReflectionItem& second = node->item(1);
        EXPECT_EQ(first.indexCount, 3);
        EXPECT_NEAR(planDistance(first.vertices[1], first.vertices[0]), c.nearWidth, 1e-4f) << c.k;
        // The far edge is split between the items: the first holds its left end as vertex 2, the
        // second its right end as vertex 1.
        EXPECT_NEAR(planDistance(second.vertices[1], first.vertices[2]), c.farWidth, 1e-4f) << c.k;
    }
}

TEST_F(LampReflectionTest, ColourAndTextureCoordinatesFollowTheBandThePhaseAndTheWetness) {
    effects_test::StillWeather weather;
    weather.weather->roadWetness = 0.5f;
    playerAt(60);
    // The call is filled in by hand because lay() has no argument for the phase.
    link.viewer = kLamp + qvVector(-30, 0, 0);
    LampReflectionCall call;
    call.position = kLamp;
    call.direction = qvVector(-0.5f, std::sqrt(0.75f), 0);
    call.size = 1;
    call.kind = 1;
    call.phase = 2;
    call.room = room;
    makeLampReflection(call, nullptr);
    ASSERT_EQ(node->count(), 2);
    const ReflectionVertex* v = node->item(0).vertices;  // near-left, near-right, far-left
    const ReflectionVertex& farRight = node->item(1).vertices[1];
    EXPECT_EQ(v[0].diffuse, (63u << 24) | 0xFFFFFFu);  // 255 × 0.5 × 0.5, whole part
    // Band 1 covers the second third of the texture, from 1/3 to 2/3.
    EXPECT_FLOAT_EQ(v[0].u1, 1.0f / 3);
    EXPECT_FLOAT_EQ(v[1].u1, 2.0f / 3);
    EXPECT_FLOAT_EQ(v[0].v1, 0);
    EXPECT_FLOAT_EQ(v[2].v1, 1);
    EXPECT_FLOAT_EQ(v[0].u2, 0);
    EXPECT_FLOAT_EQ(farRight.u2, 1);
    // The skew: −w·σ with the lamp's heading turned 120° from the view's.
    const float sigma = -0.5f;
    // The 0.4 is 0.2 × phase 2. With σ = −0.5 the left corner gets 0.15 and the right one 0.65.
    EXPECT_NEAR(v[0].v2, 0.4f + 0.5f * sigma, 1e-5f);
    EXPECT_NEAR(v[1].v2, 0.4f - 0.5f * sigma, 1e-5f);
    // The far end adds the streak's length of 5 to the phase: 0.2 × 7 = 1.4.
    EXPECT_NEAR(v[2].v2, 0.2f * (2 + 5), 1e-5f);
}

TEST_F(LampReflectionTest, TheCutFollowsTheDistanceFromThePlayersVehicle) {
    const struct Case {
        float distance;
        int triangles;
    } cases[] = {{10, 16}, {30, 4}, {60, 1}, {95, 16}};
    for (const Case& c : cases) {
        playerAt(c.distance);
        node->clearReflections();
        lay(30);
        ASSERT_EQ(node->count(), 2) << c.distance;
        // Each level splits a triangle into four, so level 2 gives 16 triangles and 48 indices.
        EXPECT_EQ(node->item(0).indexCount, 3 * c.triangles) << c.distance;
    }
    // Each limit belongs to the band that starts there: 20 is already level 1 and 50 level 0. From
    // 90 on the level is 2 again.
    EXPECT_EQ(reflectionLevel(19.9f), 2);
    EXPECT_EQ(reflectionLevel(20), 1);
    EXPECT_EQ(reflectionLevel(50), 0);
    EXPECT_EQ(reflectionLevel(90), 2);
}

TEST_F(LampReflectionTest, EveryVertexLiesJustAboveThePolygonUnderIt) {
    // The vehicle at the lamp's ground point asks for the finest cut, which puts vertices on both
    // sides of the step at x = −1.
    playerAt(0);
    lay(30);
    ASSERT_EQ(node->count(), 2);
    int lower = 0;
    for (int i = 0; i < node->count(); ++i)
        for (int k = 0; k < node->item(i).vertexCount; ++k) {
            const ReflectionVertex& v = node->item(i).vertices[k];
            if (v.x == -1) continue;  // on the step itself either height is right
            const float road = v.x > -1 ? kRoad : kRoad - 0.5f;
            EXPECT_NEAR(v.z, road + kReflectionLift, 1e-5f) << v.x << " " << v.y;
            lower += v.x < -1;
        }
    // Without this the test could pass with no vertex on the lower road.
    EXPECT_GT(lower, 0);
}

TEST_F(LampReflectionTest, AWallBetweenOrAnUnfitSurfaceStopsTheStreak) {
    // A wall facing the lamp.
    scene.addPolygon(scene.objects(room), {{-2, -5, 0}, {-2, 5, 0}, {-2, 5, 10}, {-2, -5, 10}});
    // The wall at x = −2 crosses the streak, which would otherwise run from 0 to −5.
    lay(30);
    EXPECT_EQ(node->count(), 0);

    testkit::SceneBuilder other;
    RoomNode* grass = other.cluster("room0002");
    // The height is the same as under the lamp before, so only the surface attribute can stop this
    // streak.
    other.addSquare(other.road(grass), 0, 0, kRoad, 50, {12, {}});
    link.viewer = kLamp + qvVector(-30, 0, 0);
    LampReflectionCall call;
    call.position = kLamp;
    call.direction = kTowardCamera;
    call.size = 1;
    call.room = grass;
    makeLampReflection(call, nullptr);
    EXPECT_EQ(node->count(), 0);
    // Nothing under the lamp at all.
    call.position = qvVector(500, 0, kLampHeight);
    // The camera moves along with the lamp, keeping facing and distance as before, so only the
    // missing road is left to stop the streak.
    link.viewer = call.position + qvVector(-30, 0, 0);
    call.room = room;
    makeLampReflection(call, nullptr);
    EXPECT_EQ(node->count(), 0);
}

TEST_F(LampReflectionTest, TheHundredAndFirstItemIsRefusedWithAWarning) {
    NodeQuery ground;
    // addReflection takes the road polygons found under a triangle; this vertical probe supplies a
    // real one.
    ASSERT_TRUE(segment_road_collision(room, qvVector(0, 0, 10), qvVector(0, 0, -10), ground));
    const ReflectionVertex triangle[3] = {
        {0, 0, 0, 0xFFFFFFFF}, {1, 0, 0, 0xFFFFFFFF}, {0, 1, 0, 0xFFFFFFFF}};
    for (int i = 0; i < kReflectionCapacity + 1; ++i) node->addReflection(&ground, 1, triangle);
    EXPECT_EQ(node->count(), kReflectionCapacity);
    EXPECT_NE(dir.read("warn.log").find("Reflection stack overflow"), std::string::npos);
    EXPECT_EQ(node->pushReflection(), nullptr);
    // The stack gives back its last item first.
    const ReflectionItem* last = &node->item(kReflectionCapacity - 1);
    EXPECT_EQ(node->popReflection(), last);
    EXPECT_EQ(node->count(), kReflectionCapacity - 1);
    // Popping only lowers the count and pushing hands out the same slot again, so a popped item's
    // pointer is good only until the next push.
    EXPECT_EQ(node->pushReflection(), last);
    // No queries, or too many, build nothing.
    node->clearReflections();
    EXPECT_EQ(node->popReflection(), nullptr);
    node->addReflection(&ground, 0, triangle);
    EXPECT_EQ(node->count(), 0);
    // The limit is exclusive: kReflectionQueries queries are already too many.
    std::vector<NodeQuery> many(kReflectionQueries, ground);
    node->addReflection(many.data(), kReflectionQueries, triangle);
    EXPECT_EQ(node->count(), 0);
}

// A context that remembers the modules it is given.
class ModuleContext : public RenderContext {
public:
    using RenderContext::RenderContext;
    // The base class is not called, so the module is recorded but not set.
    void setModule(qvModule* m) override { modules.push_back(m); }
    std::vector<qvModule*> modules;
};

TEST_F(LampReflectionTest, TheNodeDrawsEveryItemOnceWithTheTrucksModuleAndCullingOff) {
    testkit::RecordingGfx gfx;
    installRenderDevice(&gfx);
    Palette palette;
    Surface target(64, 64, 2, kSurfaceDevice);
    target.setPalette(&palette);
    ModuleContext ctx(&target);
    lay(30);
    ASSERT_EQ(node->count(), 2);
    // render returns 1 when it drew something and empties the node, so a streak has to be laid
    // again to be drawn again.
    EXPECT_EQ(node->render(0, &ctx), 1);
    EXPECT_EQ(node->count(), 0);
    EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList"), 2) << gfx.text();
    EXPECT_NE(gfx.text().find("242"), std::string::npos) << gfx.text();
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::Clipping), 1u);
    // Culling is back to clockwise after the draw; the log checked next shows that it was off in
    // between.
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::CullMode), platform::kGfxCullCw);
    EXPECT_NE(gfx.text().find("setRenderState CullMode " + std::to_string(platform::kGfxCullNone)),
              std::string::npos)
        << gfx.text();
    ASSERT_EQ(ctx.modules.size(), 2u);
    EXPECT_EQ(ctx.modules[0], world.trucks.get());
    // The node's own module is set again after the trucks' one, so later drawing does not go on
    // with the trucks' module.
    EXPECT_EQ(ctx.modules[1], node->module);
    gfx.clearLines();
    EXPECT_EQ(node->render(0, &ctx), 0);
    EXPECT_EQ(gfx.count("drawIndexedPrimitive"), 0);
    // The device is global and gfx is a local, so it must be uninstalled before gfx goes out of
    // scope.
    installRenderDevice(nullptr);
}

}  // namespace lamp_reflections_test
