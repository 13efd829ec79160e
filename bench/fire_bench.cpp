// Fire, explosions and particle bursts. Goals: a burning petrol station
// (six long fires and a fireball, with the pooled pieces they throw)
// stepped in under 0.2 ms a frame without drawing; a burst of 100 points
// stepped and drawn in under 20 µs.
#include <benchmark/benchmark.h>

#include "effects/effect_materials.h"
#include "effects/effect_pools.h"
#include "effects/effect_switches.h"
#include "effects/fire_tasks.h"
#include "effects/fireballs.h"
#include "effects/flicker_tables.h"
#include "effects/particle_system.h"
#include "effects/room_effects.h"
#include "net/system_view.h"
#include "platform/crt.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"

namespace {

// A device that takes every command and draws nothing.
class NullGfx final : public platform::GfxCommands {
public:
    uint32_t setTransform(platform::GfxTransform, const platform::GfxMatrix&) override { return 0; }
    uint32_t setViewport(const platform::GfxViewport&) override { return 0; }
    uint32_t setLight(int, const platform::GfxLight&) override { return 0; }
    uint32_t lightEnable(int, bool) override { return 0; }
    uint32_t setMaterial(const platform::GfxMaterial&) override { return 0; }
    uint32_t setRenderState(platform::GfxRenderState, uint32_t) override { return 0; }
    uint32_t setTexture(int, uintptr_t) override { return 0; }
    uint32_t setTextureStageState(int, platform::GfxStageState, uint32_t) override { return 0; }
    uint32_t validateDevice(uint32_t*) override { return 0; }
    uint32_t setClipStatus(const platform::GfxClipStatus&) override { return 0; }
    uint32_t drawPrimitive(platform::GfxPrimitive, uint32_t, const void*, int) override { return 0; }
    uint32_t drawIndexedPrimitive(platform::GfxPrimitive, uint32_t, const void*, int, const uint16_t*,
                                  int) override {
        return 0;
    }
    uint32_t drawPrimitiveStrided(platform::GfxPrimitive, uint32_t, const platform::GfxStridedData& d,
                                  int n) override {
        // Keeps the pointer to the vertex positions observable, so the compiler cannot discard it
        // as unused in a device that draws nothing.
        benchmark::DoNotOptimize(d.position.data);
        // This draw answers with the count it was given, while the other calls answer 0.
        return static_cast<uint32_t>(n);
    }
    uint32_t drawIndexedPrimitiveStrided(platform::GfxPrimitive, uint32_t, const platform::GfxStridedData&,
                                         int, const uint16_t*, int) override {
        return 0;
    }
};

}  // namespace

// The order of the setup matters: materials, random seed, flicker tables and switches are in place
// before the room's pools and fires are made. Only the room's task ticks are timed; nothing here
// draws.
static void BM_BurningPetrolStationFrame(benchmark::State& state) {
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    qvGroupNode background("Background_object");
    link.background = &background;
    loadEffectMaterials(world.common.get(), world.trucks.get());
    // A fixed seed, set before the tables are built and the tasks start, gives whatever draws from
    // this generator the same sequence in each run.
    platform::crtSrand(1);
    buildFlickerTables();
    effectSwitches.fireLevel = 1;
    effectSwitches.blastLevel = 1;
    effectSwitches.blastFireLevel = 1;
    {
        // The room lives in an inner scope, so it is destroyed before the link, the background
        // node and the effect world declared above it.
        NetSystemBase room;
        room.frameStep = 1.0 / 60;
        roomEffects().room = &room;
        createEffectPools(&room);
        // Two fires at each of three places make six. The first of each pair also has longFire
        // set; both get the same smoke intensity and a life of 1e9, so none burns out while
        // measured.
        for (float x : {-9.0f, 0.0f, 8.0f}) {
            mnFire* flames = startFire(&room, qvVector(x, 1, 0), qvVector(0, 0, 4), 1e9f);
            flames->longFire = 1;
            flames->smokeIntensity = 0.7f;
            startFire(&room, qvVector(x, 1, 0), qvVector(0, 0, 4), 1e9f)->smokeIntensity = 0.7f;
        }
        auto* ball = new mnBlow3(&room, qvMatrix(), qvVector(0, 1, 1));
        // A far end time, set before activation, keeps the fireball burning through the warm-up
        // and the measured ticks.
        ball->endTime = 1e9f;
        ball->activateDirect(1);
        // Into the steady state: the pieces' pools at their running level,
        // the fireball under the canopy.
        for (int i = 0; i < 300; ++i) room.taskManager().tick();
        // The 300 ticks before this, at a frame step of 1/60 s, make five seconds of room time.
        // The measured ticks carry on from that state without a restart.
        for (auto _ : state) room.taskManager().tick();
        // The effects hold a plain pointer to this local room, so it is cleared while the room
        // still exists.
        roomEffects().room = nullptr;
    }
    // The switches are global and outlive this benchmark; they go back to their defaults, not to
    // the values found at the start.
    effectSwitches = {};
}
BENCHMARK(BM_BurningPetrolStationFrame)->Unit(benchmark::kMicrosecond);

// One burst is reused for the whole run, so each pass times a step of 1/60 s and a draw of the
// same particles as they move on.
static void BM_HundredPointBurstStepAndDraw(benchmark::State& state) {
    platform::crtSrand(1);
    const uint32_t colours[2] = {0xFF1E1E1E, 0xFF646464};
    ParticleBurst burst(10, qvVector(), qvVector(0, 1, 1), 1.0, colours, 2, false);
    NullGfx device;
    ParticleDrawBlock block;
    block.device = &device;
    int frames = 0;
    for (auto _ : state) {
        burst.update(1.0 / 60);
        burst.draw(block);
        // Keep the emitters alive (their life would run out in a second).
        if (++frames == 30) {
            // Thirty steps of 1/60 s are half a second, before the life of one second ends. The
            // test is for equality, so the extension happens once and its cost is spread over the
            // run.
            for (const auto& e : burst.emitters()) e->life = 1e9;
        }
    }
    // A fixed label, not a count taken from the burst.
    state.counters["points"] = 100;
}
BENCHMARK(BM_HundredPointBurstStepAndDraw)->Unit(benchmark::kMicrosecond);
