// A lorry at night on the effects' road, both lamps on: two spot lights
// over the road ahead and two lamp spheres lighting the roadside tree; on a
// wet road a lamp 30 m from the camera lays a 5 m streak just above the
// road polygons; its shadow has 32 rows at 10 m and 4 at 100 m.
#include <gtest/gtest.h>

#include <algorithm>

#include "effect_world_link.h"
#include "effects/effect_materials.h"
#include "effects/effect_switches.h"
#include "effects/frame_tasks.h"
#include "effects/lamp_light.h"
#include "effects/lamp_reflections.h"
#include "effects/projected_shadows.h"
#include "effects_fixture.h"
#include "physics/collision_query.h"
#include "render/group_nodes.h"
#include "terrain/lamp_spheres.h"
#include "testkit/effect_road.h"
#include "testkit/effect_world.h"
#include "testkit/fake_effect_vehicle.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace {

class LampEffectsDemo : public ::testing::Test {
protected:
    LampEffectsDemo() : dir(testkit::TempDir::Enter::Yes) {
        effects_test::showEffectWorld(link, world);
        loadEffectMaterials(world.common.get(), world.trucks.get());
        saved = effectSwitches;
        effectSwitches = effectLevelsFor(100, 100);
        weather.weather->roadWetness = 1;
        createLampSpheres();
        createShadow();
        createReflection();
        // The lorry at the start of the road, heading along it; the camera
        // follows it from 10 m behind.
        lorry.room = road.room;
        lorry.body.row[3] = qvVector(0, 0, 0.5f);
        lorry.followed = true;
        link.viewer = qvVector(0, -10, 3);
        link.hasVehicle = true;
        link.vehicle.body = lorry.body;
    }
    ~LampEffectsDemo() override {
        releaseReflection();
        releaseShadow();
        releaseLampSpheres();
        effectSwitches = saved;
        effectMaterials = {};
    }

    // The lorry's shadow with its footprint corner `ahead` of the camera.
    int shadowRows(float ahead) {
        const float y = link.viewer.y + ahead;
        NodeQuery wheels[2];
        segment_road_collision(road.room, qvVector(-1, y + 1, 3), qvVector(-1, y + 1, -3), wheels[0]);
        segment_road_collision(road.room, qvVector(1, y + 5, 3), qvVector(1, y + 5, -3), wheels[1]);
        const qvVector quad[4] = {
            {-1.2f, y, 0.6f}, {1.2f, y, 0.6f}, {-1.2f, y + 6, 0.6f}, {1.2f, y + 6, 0.6f}};
        Shadow* shadow = currentShadow();
        while (shadow->pop()) {
        }
        addObjectShadow(wheels, 2, quad, 1, 0);
        if (shadow->count() != 1) return 0;
        const ShadowRecord& r = shadow->record(0);
        for (int i = 0; i < r.vertexCount; ++i) EXPECT_NEAR(r.vertices[i].z, kShadowLift, 1e-5f);
        return r.vertexCount / kShadowColumns;
    }

    testkit::TempDir dir;
    testkit::RecordingEffectsLink link;
    testkit::EffectWorld world;
    effects_test::StillWeather weather;
    testkit::EffectRoad road;
    testkit::FakeEffectVehicle lorry;
    EffectSwitches saved;
};

TEST_F(LampEffectsDemo, TheLorrysLampsLightTheRoadAndTheTreeLayAStreakAndCastAShadow) {
    LampNode lamp("lamp"), lamp1("lamp1");
    setLampValue(&lorry, &lamp, &lamp1, kTwoLamps);
    ASSERT_FALSE(lamp.hidden());
    ASSERT_FALSE(lamp1.hidden());
    // 30 above the road at 20 and 65 ahead, in the lorry's frame (its body
    // stands 0.5 above the road).
    EXPECT_NEAR(lamp.light.position.y, 20, 1e-4f);
    EXPECT_NEAR(lamp.light.position.z, 29.5f, 1e-4f);
    EXPECT_NEAR(lamp1.light.position.y, 65, 1e-4f);
    EXPECT_NEAR(lamp1.light.direction.z, -1, 1e-6f);
    EXPECT_EQ(getLampSpheres()->count(), 2);
    EXPECT_GT(getLampSpheres()->lightAt(testkit::EffectRoad::tree), kLampSphereLight);

    // A lamp 30 m ahead of the camera, facing it.
    LampReflectionCall call;
    call.position = link.viewer + qvVector(0, 30, 0);
    call.direction = qvVector(0, -1, 0);
    call.size = 0.3f;
    call.room = road.room;
    makeLampReflection(call, nullptr);
    Reflection* streak = currentReflection();
    ASSERT_EQ(streak->count(), 2);
    float nearest = call.position.y;
    for (int i = 0; i < streak->count(); ++i)
        for (int k = 0; k < streak->item(i).vertexCount; ++k) {
            const ReflectionVertex& v = streak->item(i).vertices[k];
            EXPECT_NEAR(v.z, kReflectionLift, 1e-5f);
            EXPECT_EQ(v.diffuse >> 24, 255u);
            nearest = std::min(nearest, v.y);
        }
    EXPECT_NEAR(call.position.y - nearest, 5, 1e-3f);

    EXPECT_EQ(shadowRows(10), 32);
    EXPECT_EQ(shadowRows(100), 4);
}

}  // namespace
