// The snow and rain tasks.
#include "effects/snow_rain.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/effects_link.h"
#include "effects/hls_colour.h"
#include "effects/room_effects.h"
#include "effects/weather.h"
#include "engine/warning_log.h"
#include "render/material.h"
#include "render/node.h"
#include "render/palette.h"

// Runs the two precipitation tasks, each feeding one particle cloud and one drawing node. A frame
// reads the weather, sets the particle colour and the height band, steps the cloud through one
// shared function and fills the node's vertices from the result. The node hangs in the scene tree,
// which may go before the task does, so the task reaches it through a slot that is null whenever
// there is no node. The active particle limit is set last and so counts from the next step.
bool snowBand = false;
bool rainBand = false;

namespace {

constexpr double kSnowLow = 470, kSnowHigh = 580;
constexpr double kRainLow = 0, kRainHigh = 475;
constexpr double kSnowIntervalBase = 0.01;
constexpr double kRainIntervalBase = 0.0001;
constexpr float kLead = 0.3f;  // the cloud runs ahead by this share of the speed
constexpr int kRainPaletteEntry = 8;
constexpr float kRainLightening = 0.425f;

// A new node in the group's keeping, watched by the task's slot; null (and
// no node) when it cannot be attached.
template <class Node>
void attachNode(CRenderer*& slot, qvGroup* parent, MaterialRecord* material, int list) {
    // The unique pointer deletes the node on the early return. It is released only after attach()
    // has answered 0, when the group holds it.
    auto node = std::make_unique<Node>();
    if (!parent || node->attach(parent, material, kWeatherParticleCapacity, list) != 0) return;
    node->watcher = &slot;
    slot = node.release();
}

void dropNode(CRenderer*& slot) {
    if (!slot) return;
    CRenderer* node = slot;
    // The watcher is cleared first so that the dying node does not write to the slot, and detach()
    // comes before the delete so that the group keeps no pointer to freed memory.
    node->watcher = nullptr;
    node->detach();
    delete node;
    slot = nullptr;
}

void prepareMaterial(MaterialRecord* material) {
    if (!material) fatalError("Snow material not found.");
    material->transparency = 1.0f;
    material->flags |= kWeatherMaterialFlags;
}

// The frame's common part: the cloud's centre, the emission and the step.
// False without a followed vehicle (nothing is stepped then).
bool stepCloud(WeatherParticles& particles, NetSystemBase* room, double base, bool band,
               const WeatherReading& weather, qvVector& viewer, qvVector& h) {
    EffectViewerVehicle vehicle;
    EffectsLink& link = effectsLink();
    // On this return viewer and h are not filled in, so the callers must stop as well and leave
    // the node's vertices alone.
    if (!link.followedVehicle(vehicle)) return false;
    h = viewerHeadingDirection();
    viewer = link.viewerPosition();
    if (weather.level >= kPrecipitationLevel) {
        particles.setEnabled(true);
        particles.interval = precipitationInterval(weather.level, base);
    } else {
        particles.setEnabled(false);
    }
    // Comes after the level test to overrule it: outside the height band nothing is emitted even
    // in the worst weather. The update below still runs, so particles already in the air move on.
    if (!band) particles.setEnabled(false);
    // At a speed of 20 the centre lies 6 units ahead of the viewer along the heading, so a fast
    // vehicle does not outrun its cloud.
    particles.setCentre(viewer + h * (kLead * length(vehicle.velocity)));
    WeatherStepInputs in;
    // Without a room the time step is 0.
    in.dt = room ? room->frameStep : 0;
    in.groundZ = vehicle.body.row[3].z;
    in.heading = link.viewerHeading();
    in.wind = weather.wind;
    particles.update(in);
    return true;
}

}  // namespace

bool inSnowBand(double z) {
    return z > kSnowLow && z < kSnowHigh;
}
// The bands overlap: at 472 both hold, while exactly 470 is rain only and exactly 475 is snow
// only.
bool inRainBand(double z) {
    return z > kRainLow && z < kRainHigh;
}

void computeWeatherBands(double z) {
    snowBand = inSnowBand(z);
    rainBand = inRainBand(z);
}

WeatherReading readWeather() {
    WeatherReading r;
    // With no weather task the defaults stand: level 0, which is below the threshold and so emits
    // nothing.
    if (const weatherandtime* w = currentWeather()) {
        r.level = w->badWeatherLevel(0);
        r.wind = w->wind;
        r.sceneLight = w->sceneLight;
    }
    return r;
}

double precipitationInterval(double level, double base) {
    // Maps level 0.7 to 0 and level 1 to 1. Because of the floor of 0.5, levels from 0.7 to 0.85
    // all give 3.5 times the base; 0.925 gives 1.625 times and 1 gives the base itself, for snow
    // 0.035, 0.01625 and 0.01. A shorter interval means denser precipitation.
    const double m = (level - kPrecipitationLevel) * 3.3333333;
    const double rest = 1 - std::max(m, 0.5);
    return (rest * rest * 10 + 1) * base;
}

qvGroup* effectsGroup() {
    // The remembered group saves the search; a node of that name that is not a group gives null.
    if (qvGroup* group = roomEffects().afterThis) return group;
    qvNode* front = effectsLink().foregroundNode();
    return front ? dynamic_cast<qvGroup*>(findNodeIn(front, "afterThis")) : nullptr;
}

CSnow::CSnow(NetSystemBase* r, MaterialRecord* material)
    : Task(kPriority, "CSnow"),
      room(r),
      particles(WeatherParticles::Kind::Snow, effectsLink().cameraViewAngle()) {
    prepareMaterial(material);
    if (room) room->taskManager().add(this);
    activateDirect(1);
    particles.allocate(0xFFFFFFFF);
    attachNode<SnowRenderer>(drawNode, effectsGroup(), material, 0);
}

CSnow::~CSnow() {
    dropNode(drawNode);
}

void CSnow::run() {
    // Ahead of the early returns, so a disabled task is activated again too and can resume once
    // enabled.
    activate(1);
    if (!enabled) return;
    const WeatherReading weather = readWeather();
    // Scene light 1 gives 1.25, capped to 0.76 and grey 193; light 0.4 gives grey 127; light 0.1
    // is raised to 0.25 and grey 63, so snow stays visible in the dark. The top byte, 191, is the
    // alpha.
    const float g = std::clamp(1.25f * weather.sceneLight, 0.25f, 0.76f);
    const uint32_t grey = static_cast<uint32_t>(255 * g);
    particles.colour = 191u << 24 | grey << 16 | grey << 8 | grey;
    const qvVector here = effectsLink().viewerPosition();
    snowBand = inSnowBand(here.z);
    qvVector viewer, h;
    if (!stepCloud(particles, room, kSnowIntervalBase, snowBand, weather, viewer, h)) return;
    if (drawNode) fillSnowVertices(particles, *drawNode, viewer, h);
    particles.activeLimit = weatherActiveLimit(room ? room->frameStep : 0);
}

CRain::CRain(NetSystemBase* r, MaterialRecord* material)
    : Task(kPriority, "CRain"),
      room(r),
      particles(WeatherParticles::Kind::Rain, effectsLink().cameraViewAngle()) {
    prepareMaterial(material);
    if (room) room->taskManager().add(this);
    activateDirect(1);
    particles.allocate(0);
    // Searched under the foreground only: without a root the search would
    // take any object of that name.
    qvNode* front = effectsLink().foregroundNode();
    rainKey = front ? findNodeIn(front, "rain_key") : nullptr;
    auto* key = dynamic_cast<qvGroup*>(rainKey);
    // The node goes into list 1, so the group must have at least two lists.
    if (key && key->listCount() > 1) {
        attachNode<RainRenderer>(drawNode, key, material, 1);
    } else {
        warning("rain_key not found", 0);
        // Also drops a node that was found but does not fit, so that run() does not let its switch
        // stop the rain.
        rainKey = nullptr;
        attachNode<RainRenderer>(drawNode, effectsGroup(), material, 0);
    }
}

CRain::~CRain() {
    dropNode(drawNode);
}

void CRain::run() {
    activate(1);
    // With the module's rain switch at 0 the whole frame is skipped: the cloud is neither stepped
    // nor refilled.
    if (!enabled || (rainKey && getSwitchIndex(rainKey) == 0)) return;
    const WeatherReading weather = readWeather();
    particles.colour = liftedPaletteColour(effectsLink().surfacePalette(), kRainPaletteEntry, kRainLightening);
    const qvVector here = effectsLink().viewerPosition();
    rainBand = inRainBand(here.z);
    qvVector viewer, h;
    if (!stepCloud(particles, room, kRainIntervalBase, rainBand, weather, viewer, h)) return;
    if (drawNode) fillRainVertices(particles, *drawNode, viewer, h, weather.wind);
    particles.activeLimit = weatherActiveLimit(room ? room->frameStep : 0);
}
