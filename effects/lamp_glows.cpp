// The lamp glows and the lamp noise.
#include "effects/lamp_glows.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_materials.h"
#include "effects/effect_pools.h"
#include "effects/effect_random.h"
#include "effects/effect_vehicle.h"
#include "effects/effects_link.h"
#include "effects/frame_tasks.h"
#include "effects/lamp_volumes.h"
#include "effects/trace_geometry.h"
#include "render/node_query.h"

namespace {

// What each lamp kind draws with: its glow and noise materials (indices
// into the headlight materials), its glow size as a share of G, its noise
// target base and spread, and its noise reach (M, N).
struct LampKind {
    int glowMaterial;
    int noiseMaterial;
    float glowShare;
    int targetBase;
    // Multiplies two values of 0 to 1, each cut to a whole number, so the target runs from the
    // base to the base plus twice the spread: 30 to 50 for the head lamps.
    float targetSpread;
    float reach;
    float offset;
};
// Headlight materials: "mat_l_noiseHEAD", "mat_lg_head", "mat_lg_rvrs",
// "mat_lg_stop", "mat_l_noiseSTOP", "mat_l_noiseRVRS".
constexpr LampKind kLampKinds[3] = {
    {3, 4, 1.5f, 5, 2, 1.5f, 0.05f},    // stop
    {1, 0, 1.0f, 30, 10, 3.0f, 0.05f},  // head
    {2, 5, 1.5f, 5, 2, 1.5f, 0.05f},    // reversing
};

const LampKind* lampKind(int kind) {
    return kind >= 0 && kind < 3 ? &kLampKinds[kind] : nullptr;
}

constexpr float kGlowNear = 10.0f, kGlowSpan = 90.0f;
constexpr float kFullFacing = 0.17f;
constexpr float kMinFacing = 0.001f;
constexpr float kGlowScale = 0.85f;
constexpr float kNoiseSpeedShare = 0.1f, kNoiseSpeedLimit = 0.95f;

}  // namespace

float lampGlowSize(float s, float distance, float height, float c) {
    const float m = std::clamp((distance - kGlowNear) / kGlowSpan, 0.0f, 1.0f);
    const float facing = c >= kFullFacing ? 1.0f : c / kFullFacing;
    return ((1 - m) * 2 * s + m * height) * facing * kGlowScale;
}

// Depends on place and kind alone, so a standing lamp keeps its target while a moving one sees it
// vary smoothly before the cut to whole numbers.
int lampNoiseTarget(const qvVector& p, int kind) {
    const LampKind* k = lampKind(kind);
    if (!k) return 0;
    const float a = std::fabs(std::sin(std::sin(0.05f * p.y) + 0.1f * p.x));
    const float b = std::fabs(std::sin(std::sin(0.05f * p.x) + 0.1f * p.y));
    return k->targetBase + static_cast<int>(k->targetSpread * a) + static_cast<int>(k->targetSpread * b);
}

void drawLampGlow(const qvVector& p, const qvVector& n, float s, const NodeQuery* ground, int kind) {
    const LampKind* k = lampKind(kind);
    if (!k) return;
    const qvVector v = effectsLink().viewerPosition() - p;
    const float d = length(v);
    // A viewer exactly at the lamp gives no direction, and the division below would fail.
    if (!(d > 0)) return;
    float height = 4 * s;
    // A hit point of exactly zero counts as no ground found. Otherwise the glow's far size is held
    // to the lamp's height above the ground.
    if (ground && !(ground->hitPoint.x == 0 && ground->hitPoint.y == 0 && ground->hitPoint.z == 0))
        height = std::min(height, std::fabs(p.z - contactInfoFrom(ground).position.z));
    const float c = dot(n, v) / d;
    // Lamps turned away from the viewer, or seen almost edge-on, get no glow.
    if (c < kMinFacing) return;
    const float g = lampGlowSize(s, d, height, c) * k->glowShare;
    if (!lampFlarePool) return;
    EffectFrames frames = &effectMaterials.headlights[k->glowMaterial];
    lampFlarePool->take(p, g, 0, frames, kind == 2 ? 2 : 1);
    lampFlarePool->take(p, g, 1, frames, 0);
}

void emitLampNoise(EffectVehicle* vehicle, const qvVector& p, const qvVector& n, int lampIndex, int kind) {
    if (!vehicle) return;
    if (vehicle->followedByViewer() && !effectsLink().outsideView()) return;
    VehGlowManager* manager = vehGlowManager();
    const int shown = manager ? manager->moteCount(vehicle, lampIndex) : 0;
    // The volume is refreshed even when no new motes are needed, so this must stay ahead of the
    // early returns below.
    if (manager) manager->refreshVolume(vehicle, p, n, lampIndex, kind);
    const LampKind* k = lampKind(kind);
    if (!k) return;
    const int target = lampNoiseTarget(p, kind);
    if (shown >= target || !lampMotePool) return;
    // The faster the vehicle, the smaller the value passed as 1 - m: a speed of 5 gives 0.5, and
    // from 9.5 on it stays at 0.05 instead of reaching zero.
    const float m = std::min(kNoiseSpeedShare * length(vehicle->worldVelocity()), kNoiseSpeedLimit);
    const qvVector velocity = vehicle->worldVelocity() * 0.95f;
    EffectFrames frames = &effectMaterials.headlights[k->noiseMaterial];
    // Only the shortfall is added; motes already counted for this lamp are left alone.
    for (int i = shown; i < target; ++i) {
        float u;
        // Crowds the motes towards the lamp: with even draws, half fall in the first 0.14 of the
        // reach, 45 percent between 0.14 and 0.57, and 5 percent beyond.
        if (unitDraw() < 0.5f)
            u = 0.14f * unitDraw();
        else
            u = unitDraw() < 0.9f ? 0.14f + 0.43f * unitDraw() : 0.57f + 0.43f * unitDraw();
        // The offset keeps motes off the lamp itself; for a head lamp they lie 0.05 to 3.05 along
        // its direction.
        const float reach = k->reach * u + k->offset;
        lampMotePool->take(static_cast<const void*>(vehicle), lampIndex, p + n * reach, velocity, 1 - m, 1.0f,
                           frames, 1);
    }
}

void replayLampGlow(const LampGlowACall& call, const NodeQuery* ground) {
    drawLampGlow(call.position, call.direction, call.size, ground, call.kind);
}

void replayLampNoise(const LampGlowBCall& call) {
    // The cast is unchecked, so the call must have been recorded with an EffectVehicle or null;
    // null is turned away by emitLampNoise().
    emitLampNoise(static_cast<EffectVehicle*>(call.vehicle), call.position, call.direction, call.index,
                  call.kind);
}
