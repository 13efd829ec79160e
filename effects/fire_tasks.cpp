// Fires, small explosions and the fires' shared lamp.
#include "effects/fire_tasks.h"

#include <algorithm>
#include <cmath>

#include "effects/blast_sound.h"
#include "effects/effect_random.h"
#include "effects/effect_switches.h"
#include "effects/effects_link.h"
#include "effects/flicker_tables.h"
#include "effects/spawners.h"
#include "engine/matrix.h"

namespace {

// Runs fires and small explosions as tasks that spawn flames or smoke until their life is over.
// All fires share the one lamp named here: a fire that finds none makes it, each fire's run sets
// its colours, and a fire's end removes it. An explosion starts a burst of short fires at once and
// one more in each of its runs. Both kinds of task must ask for their next run every time, so a
// run ends in either activate or releaseLater.
FireLamp* theLamp = nullptr;

constexpr float kTwoPi = 6.2831853f;
constexpr float kJitterReach = 2.0f;
constexpr float kLampLevel = 0.5f;
constexpr float kLongFireLift = 0.1f;
constexpr float kFireLift = 0.15f;
constexpr float kLeastStrength = 0.75f;
constexpr float kLongFireFlames = 1.0f;
// The short fires of an explosion.
constexpr float kBlowFireRise = 5.0f;
constexpr float kBlowFireLife = 0.1f;
constexpr float kBlowFireLifeSpread = 0.05f;
constexpr float kCarPartsChance = 0.7f;
constexpr float kCarPartsSpeed = 12.0f;
constexpr float kCarPartsSpread = 3.0f;
constexpr int kCarParts = 2;
constexpr float kCarPartSize = 0.3f;
constexpr const char* kBlowSound = "blowkapot3Sound";

const qvVector kFireUp{0, 0, 1};
const qvVector kAxisX{1, 0, 0};
const qvVector kAxisY{0, 1, 0};

// (jx, jy, scale): 2(r2 − r1), 2(r4 − r3), 1 + r5/2.
qvVector jitterTarget() {
    // Drawn into locals because C++ does not fix the order of two calls within one subtraction;
    // this way the sequence of draws is fixed. The offsets lie in −2 … 2 and the scale in 1 … 1.5.
    const float r1 = unitDraw();
    const float r2 = unitDraw();
    const float r3 = unitDraw();
    const float r4 = unitDraw();
    const float r5 = unitDraw();
    return {kJitterReach * (r2 - r1), kJitterReach * (r4 - r3), 1 + r5 / 2};
}

float fireFrameStep(const NetSystemBase* room) {
    return room ? static_cast<float>(room->frameStep) : 0.0f;
}

// One short fire of an explosion at P; with `parts`, sometimes car parts.
void blowFire(NetSystemBase* room, const qvVector& p, bool parts) {
    const qvVector d = randomHorizontalDirection();
    const float s = unitDraw() / 2;
    const qvVector v = d + kFireUp * kBlowFireRise;
    startFire(room, p + d * s, v, kBlowFireLife + kBlowFireLifeSpread * unitDraw());
    // About three in ten of these fires throw parts; when parts is false no draw is used up. At s
    // = 0.5 the third argument is (2.5 d + up) × 12, so 30 outward and 12 up.
    if (parts && unitDraw() > kCarPartsChance)
        spawnCarParts(p, normalize(v), (d * (kBlowFireRise * s) + kFireUp) * kCarPartsSpeed, kCarPartsSpread,
                      kCarParts, kCarPartSize, true);
}

}  // namespace

qvVector horizontalDirection(float angle) {
    return rotate(kAxisX, rotationZ(angle));
}

qvVector randomHorizontalDirection() {
    return horizontalDirection(unitDraw() * kTwoPi);
}

// ---- the lamp ----------------------------------------------------------------------------

FireLamp::FireLamp() : LampNode("ThrowLamp") {
    theLamp = this;
}

FireLamp::~FireLamp() {
    // Whoever deletes the lamp, the shared pointer is cleared, so removeFireLamp does not delete
    // it a second time.
    if (theLamp == this) theLamp = nullptr;
}

FireLamp* fireLamp() {
    return theLamp;
}

void removeFireLamp() {
    if (!theLamp) return;
    FireLamp* lamp = theLamp;
    lamp->detach();
    delete lamp;
}

// ---- fires -------------------------------------------------------------------------------

mnFire::mnFire(NetSystemBase* r, const qvVector& at, const qvVector& v, float lifeSeconds)
    : Task(0, "mnFire"), room(r), position(at), velocity(v), life(lifeSeconds) {
    jitter = jitterTarget();
    previousJitter = jitterTarget();
    makeLight();
    if (room) room->taskManager().add(this);
}

mnFire::~mnFire() {
    // Any fire's end takes the shared lamp away, even while others burn. The next of them to run
    // makes a new one at its own position, as long as fireLevel is above 0.5.
    removeFireLamp();
}

void mnFire::makeLight() {
    if (theLamp || !(effectSwitches.fireLevel > kLampLevel)) return;
    auto* lamp = new FireLamp();
    LampLight& light = lamp->light;
    light.kind = 2;
    light.position = position;
    light.attenuation[0] = 1;
    light.attenuation[1] = 0;
    light.attenuation[2] = kFireLampAttenuation;
    light.intensity = 1.0f;
    light.colour[0] = flickerFull[0];
    light.colour[1] = flickerMid[0];
    light.colour[2] = flickerLow[0];
    lamp->on = 1;
    lamp->global = 1;
    // Without a background the lamp stays unhung and lights nothing.
    if (auto* back = dynamic_cast<qvGroup*>(effectsLink().backgroundNode())) back->pushChild(0, lamp);
}

int mnFire::flickerIndex(float a) {
    return static_cast<int>(std::floor(a / kFireFlickerStep)) % kFireFlickerCycle;
}

float mnFire::lampStrength(float f) {
    // 0.8 stays 0.8, 0.4 gives 0.5 and 0.1 gives 0.35. The pieces meet at 0.5 and 0.25, so the
    // light fades without a jump and ends at 0.25, not in the dark.
    if (f > 0.5f) return f;
    if (f > 0.25f) return 0.5f;
    return f + 0.25f;
}

void mnFire::run() {
    const float dt = fireFrameStep(room);
    age += dt;
    // The share of life left: a life of 2 at age 0.5 gives 0.75. A life of zero counts as burnt
    // out, which avoids dividing by it.
    const float f = life > 0 ? std::clamp((life - age) / life, 0.0f, 1.0f) : 0.0f;
    jitterPhase += dt;
    if (jitterPhase > jitterPeriod) {
        jitterPhase = 0;
        previousJitter = jitter;
        jitter = jitterTarget();
    }
    const float w = std::clamp((jitterPeriod - jitterPhase) / jitterPeriod, 0.0f, 1.0f);
    const qvVector j = previousJitter * (1 - w) + jitter * w;
    const float b = std::max(f, kLeastStrength);
    const float k = longFire ? kLongFireLift : kFireLift;
    // b never falls below 0.75, so a dying fire keeps most of its reach: with j.z = 1 and longFire
    // false the factor goes from 1.15 down to 0.9.
    const qvVector d = (kAxisX * j.x + kAxisY * j.y + velocity) * ((b + k) * j.z);
    if (longFire)
        spawnFireFlames(position, d, kLongFireFlames);
    else
        spawnFireSmoke(position, d, smokeIntensity);
    if (!theLamp) {
        // A lamp made here shows the first flicker entry unscaled; the scaling by remaining life
        // starts with the next run.
        makeLight();
    } else {
        const int n = flickerIndex(age);
        const float o = lampStrength(f);
        theLamp->light.colour[0] = o * flickerFull[n];
        theLamp->light.colour[1] = o * flickerMid[n];
        theLamp->light.colour[2] = o * flickerLow[n];
    }
    if (age > life)
        releaseLater(1);
    else
        activate(1);
}

mnFire* startFire(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float life) {
    // A task outside a room would never run nor be freed.
    if (!room) return nullptr;
    auto* fire = new mnFire(room, position, velocity, life);
    fire->activateDirect(1);
    return fire;
}

// ---- explosions --------------------------------------------------------------------------

_Blow::_Blow(NetSystemBase* r, const qvVector& at) : Task(kBlowPriority, "_Blow"), room(r), position(at) {
    // Only this opening burst can throw car parts. The fires are tasks of their own and may burn
    // on after the explosion is released.
    for (int i = 0; i < kBlowFires; ++i) blowFire(room, position, true);
    playBlastSound(room, kBlowSound, position);
    if (room) room->taskManager().add(this);
}

void _Blow::run() {
    age += fireFrameStep(room);
    blowFire(room, position, false);
    if (age > kBlowLife)
        releaseLater(1);
    else
        activate(1);
}
