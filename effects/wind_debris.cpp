// Wind debris.
#include "effects/wind_debris.h"

#include <algorithm>
#include <cmath>

#include "effects/debris_effects.h"
#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/room_effects.h"
#include "effects/spawners.h"
#include "effects/triangle_point.h"
#include "effects/weather.h"
#include "engine/matrix.h"
#include "render/palette.h"
#include "terrain/landscape_inputs.h"

namespace {

// Set by the constructor and cleared by the destructor; makeWindDebris creates nothing while it is
// set, which keeps the room step from adding a second task.
CWindDebris* currentDebris = nullptr;

constexpr float kWedgeHalfAngle = 0.79f;
constexpr double kWetLevel = 0.7;
// Dry dust: from a wind of 5, full chance at 18, reaching 42 ahead.
constexpr float kDustWind = 5;
constexpr float kDustWindRange = 13;
constexpr float kDustReach = 42;
constexpr float kDustRise = 0.25f;
constexpr float kDustSwirl = 12.56f;
constexpr float kDustTransparency = 0.86f;
// Spray: from a wind of 2, full chance at 4, reaching 10 ahead.
constexpr float kSprayWind = 2;
constexpr float kSprayWindRange = 2;
constexpr float kSprayReach = 10;
constexpr float kSprayRise = 0.1f;
constexpr float kSpraySwirl = 6.28f;
constexpr float kSprayTransparency = 0.7f;
constexpr float kSpreadScale = 2.5f;

const qvVector kDebrisAxisY{0, 1, 0};
const qvVector kDebrisUp{0, 0, 1};

// Truncates to a whole grey, so a light level of 0.5 gives 127.
void tintLeafGrey() {
    Palette* palette = effectsLink().surfacePalette();
    if (!palette) return;
    const int grey = static_cast<int>(255 * effectLightLevel());
    palette->setEntry(kLeafGreyEntry, grey, grey, grey);
}

// The first wheel on the ground, of those the vehicle has.
bool groundedWheel(const EffectViewerVehicle& vehicle, qvVector& at) {
    const int wheels = std::clamp(vehicle.wheelCount, 0, kEffectViewerWheels);
    for (int i = 0; i < wheels; ++i)
        if (vehicle.wheelOnGround[i]) {
            at = vehicle.wheelPositions[i];
            return true;
        }
    return false;
}

// The wedge is a triangle with its tip at v and its two long sides turned 0.79 radians (about 45
// degrees) from g. Its far side is straight, so with g of length 1 and a reach of 42, a point dead
// ahead lies at most about 29.6 away.
qvVector pointInWedge(const qvVector& v, const qvVector& g, float reach) {
    const qvVector left = rotate(g, rotationZ(-kWedgeHalfAngle));
    const qvVector right = rotate(g, rotationZ(kWedgeHalfAngle));
    qvVector out;
    randomPointInTriangle(out, v, v + left * reach, v + right * reach);
    return out;
}

// U − U′ from two fresh draws.
float swirlDraw() {
    // The first draw has its own statement because C++ leaves the order of two calls within one
    // subtraction open.
    const float u = unitDraw();
    return u - unitDraw();
}

void makeWindDebris(RoomEffects& fx) {
    if (currentDebris || !fx.room) return;
    // The pointer is not kept here: the constructor records the task in currentDebris and adds it
    // to the room's task manager.
    new CWindDebris(fx.room);
}

}  // namespace

CWindDebris::CWindDebris(NetSystemBase* room)
    : Task(kWindDebrisPriority, "CWindDebris"), spawner(&spawnWindDust), room_(room) {
    currentDebris = this;
    if (room_) {
        room_->taskManager().add(this);
        activate(1);
    }
}

CWindDebris::~CWindDebris() {
    if (currentDebris == this) currentDebris = nullptr;
}

void CWindDebris::run() {
    // Re-arming comes before the early returns, so a frame without a vehicle, weather or grounded
    // wheel does not end the task. The tint likewise happens before them.
    activate(1);
    tintLeafGrey();
    EffectViewerVehicle vehicle;
    if (!effectsLink().followedVehicle(vehicle) || effectsLink().worldFreezeFlag() != 0) return;
    const weatherandtime* weather = currentWeather();
    if (!weather) return;
    const float w = weather->wind;
    const qvVector wind = kDebrisAxisY * w;
    qvVector v;
    if (!groundedWheel(vehicle, v)) return;
    const qvVector g = viewerHeadingDirection();
    const WindPuff puff = windPuffFor(w, weather->badWeatherLevel(0));
    const float p = puff.weight;
    if (puff.kind == WindPuffKind::Dust && unitDraw() < p / 2) {
        const qvVector at = pointInWedge(v, g, kDustReach);
        const qvVector velocity = wind * (1 + unitDraw()) + kDebrisUp * kDustRise;
        const float spread = kSpreadScale * unitDraw();
        const float swirl = swirlDraw() * kDustSwirl;
        // Stronger wind makes fewer but larger particles: p = 0.5 gives a count of 2 and a size of
        // 0.225, p = 1 a count of 1 and a size of 0.25.
        spawner(at, kDebrisAxisY, velocity, spread, static_cast<int>(3 - 2 * p), 0.2f + 0.05f * p, swirl,
                kDustTransparency, true, true);
    } else if (puff.kind == WindPuffKind::Spray && unitDraw() < p / 2) {
        const qvVector at = pointInWedge(v, g, kSprayReach);
        const qvVector velocity = wind * (1 + 1.5f * unitDraw()) + kDebrisUp * kSprayRise;
        const float spread = kSpreadScale * unitDraw();
        const float swirl = swirlDraw() * kSpraySwirl;
        spawner(at, kDebrisAxisY, velocity, spread, static_cast<int>(3 - 2 * p), 0.075f * (1 + p), swirl,
                kSprayTransparency, true, false);
    }
}

// Both comparisons are strict, so a level of exactly 0.7 lifts nothing, and neither does a dry
// wind between 2 and 5. A dry wind of 11.5 gives 6.5 / 13 = 0.5, hence a puff in a quarter of the
// frames; a wet wind of 3 gives the same weight.
WindPuff windPuffFor(float w, double level) {
    if (w > kDustWind && level < kWetLevel)
        return {WindPuffKind::Dust, std::clamp((w - kDustWind) / kDustWindRange, 0.0f, 1.0f)};
    if (w > kSprayWind && level > kWetLevel)
        return {WindPuffKind::Spray, std::min((w - kSprayWind) / kSprayWindRange, 1.0f)};
    return {};
}

CWindDebris* windDebris() {
    return currentDebris;
}

void installWindDebrisStep() {
    installRoomStep(RoomStep::WindDebris, &makeWindDebris);
}
