// The default sink: every request goes to the effects.
#include "vehicles/visuals/vehicle_effect_sink.h"

#include "effects/effects_link.h"
#include "effects/frame_tasks.h"
#include "effects/lamp_light.h"
#include "effects/projected_shadows.h"
#include "effects/spawners.h"
#include "effects/weather.h"
#include "render/group_nodes.h"

namespace {

// Shadows drawn with "effect_Shadow", not the trees' material.
constexpr int kVehicleShadowMaterial = 0;

// Holds no data of its own, so this one object serves every vehicle while no other sink is
// installed.
VehicleEffectSink effectsSink;
// Null stands for the default sink. The pointer is borrowed: whoever installs a sink keeps it
// alive until it is replaced.
VehicleEffectSink* installedSink = nullptr;

// The type check has to come before the cast. A null node or one of another type becomes null, so
// setLampValue gets either a real lamp node or nothing.
LampNode* asLamp(qvNode* node) {
    return node && node->getType() == ntLamp ? static_cast<LampNode*>(node) : nullptr;
}

}  // namespace

void VehicleEffectSink::smokePuff(const qvVector& position, const qvVector& velocity) {
    spawnSmokePuff(position, velocity);
}

void VehicleEffectSink::dust(const qvVector& position, const qvVector& velocity, float intensity) {
    spawnDust(position, velocity, intensity);
}

void VehicleEffectSink::burning(const qvVector& position, const qvVector& direction, float intensity) {
    spawnBurning(position, direction, intensity);
}

void VehicleEffectSink::vapour(const qvVector& position, float size) {
    spawnVapour(position, size);
}

void VehicleEffectSink::groundShadow(const NodeQuery* contacts, int count, const qvVector* quad,
                                     float factor) {
    projectOnGround(contacts, count, quad, factor, kVehicleShadowMaterial);
}

void VehicleEffectSink::objectShadow(const NodeQuery* contacts, int count, const qvVector* quad,
                                     float factor) {
    addObjectShadow(contacts, count, quad, factor, kVehicleShadowMaterial);
}

// The contact is passed on as a pointer; showNic hands in one that lives only for a single turn of
// its lamp loop.
void VehicleEffectSink::lampReflection(const qvVector& position, float phase, float size,
                                       const qvVector& direction, int kind, qvNode* room,
                                       const NodeQuery* contact) {
    queueLampReflection(position, phase, size, direction, kind, room, contact);
}

void VehicleEffectSink::lampGlowA(const qvVector& position, const qvVector& direction, float size,
                                  const NodeQuery* contact, int kind) {
    queueLampGlowA(position, direction, size, contact, kind);
}

void VehicleEffectSink::lampGlowB(EffectVehicle* vehicle, const qvVector& position, const qvVector& direction,
                                  int index, int kind) {
    queueLampGlowB(vehicle, position, direction, index, kind);
}

void VehicleEffectSink::frontLamps(EffectVehicle* vehicle, qvNode* lamp, qvNode* lamp1, int value) {
    setLampValue(vehicle, asLamp(lamp), asLamp(lamp1), value);
}

// With no weather, hour and roadWetness keep the caller's values, so they may be read only after a
// true result.
bool VehicleEffectSink::weather(double& hour, float& roadWetness) {
    const weatherandtime* w = currentWeather();
    if (!w) return false;
    hour = w->hour;
    roadWetness = w->roadWetness;
    return true;
}

bool VehicleEffectSink::underCover() {
    return effectsLink().coverFlag() != 0;
}

// Looks the sink up on each call, so a newly installed one takes effect at the next request. A
// reference kept from before still points to the old sink.
VehicleEffectSink& vehicleEffectSink() {
    return installedSink ? *installedSink : effectsSink;
}

// The result may be null, meaning the default was in use. Passing it back here restores exactly
// the earlier state, which is how a temporary sink is undone.
VehicleEffectSink* installVehicleEffectSink(VehicleEffectSink* sink) {
    VehicleEffectSink* previous = installedSink;
    installedSink = sink;
    return previous;
}
