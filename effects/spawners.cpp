// The spawners of the short effects.
#include "effects/spawners.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/effect_event.h"
#include "effects/effect_materials.h"
#include "effects/effect_pools.h"
#include "effects/effect_random.h"
#include "effects/effect_switches.h"
#include "effects/effects_link.h"
#include "effects/room_effects.h"
#include "effects/weather.h"
#include "marine/marine_task.h"
#include "render/world_module.h"

namespace {

// Turns requests for short effects into pieces taken from the effect pools. A typical call passes
// a switch or a random level test, picks a material family and hands position, velocity, size and
// life to piece(), which builds the piece for the current room. Sparks and blows take another way
// out, through the two installed function pointers, and are counted even when none is installed.
// Sparks, car parts and fire bursts can also be announced as an event record, and where that
// happens relative to the switch test differs between them.
SparkEmitter sparkEmitter = nullptr;
long sparkCount = 0;
BlowMaker blowMaker = nullptr;
long blowCount = 0;

constexpr int kMaxSparks = 100;
constexpr float kSparksPerSpeed = 6;
constexpr float kAlongZ = 0.01f;
constexpr float kPuffLife = 1.5f;
constexpr float kBurstLife = 0.75f;
constexpr float kFlameLife = 0.75f;
constexpr float kFlameSize = 0.5f;
constexpr float kBurningStart = 0.4f;
constexpr float kBurningFlames = 0.7f;
// This is 1 / 0.6: it stretches intensities from 0.4 to 1 onto 0 to 1.
constexpr float kBurningScale = 1.6666666f;
constexpr float kFlameRise = 0.8f;
constexpr float kFireBurstScales[5] = {0.5f, 0.8f, 1.0f, 1.2f, 1.5f};
constexpr float kBlastPieceSize = 0.25f;
constexpr float kWetRoad = 0.2f;
constexpr float kVapourTrailSpeed = 5;
constexpr float kDryWeather = 0.7f;
constexpr float kDryRoad = 0.001f;
constexpr float kDustLife = 3.0f;
constexpr float kGroundDustScale = 75;
// Modules where no leaves blow (the first two letters of their names).
constexpr const char* kLeaflessModules[] = {"aa", "tr", "db", "ac"};

NetSystemBase* effectRoom() {
    // Read again for each piece, so nothing here holds on to a room that has been left.
    return roomEffects().room;
}

// Whether a level lets this call through: 1 − level < r + margin.
bool levelPasses(float level, float margin) {
    // A level of 1 lets each call through while the margin is above 0. A level of 0.5 with margin
    // 0.1 needs a draw above 0.4, and level 0 still passes draws above 0.9. Each test uses up one
    // random draw.
    return 1 - level < unitDraw() + margin;
}

// Builds a piece in the pool when the pool exists and has room; the piece
// or null.
template <class T, class... Args>
T* piece(EffectPool<T>* pool, Args&&... args) {
    // A missing pool and a refused piece both come back as null, so callers that set fields
    // afterwards must test the result.
    if (!pool) return nullptr;
    return pool->take(effectRoom(), std::forward<Args>(args)...);
}

void vapourPuff(const qvVector& p, const qvVector& v, float life) {
    const MaterialFamily& f = effectMaterials.vapour;
    piece(vapourPool, p, v, f.materials, f.count, life);
}
void smokePuff(const qvVector& p, const qvVector& v, float life) {
    const MaterialFamily& f = effectMaterials.smoke;
    piece(smokePool, p, v, f.materials, f.count, life);
}
void flame(const qvVector& p, const qvVector& v, float size, float life) {
    const MaterialFamily& f = effectMaterials.fire;
    piece(flamePool, p, v, f.materials, f.count, size, life);
}

qvVector risingSlower(const qvVector& v) {
    // Only the upward part is slowed, so a flame lags below smoke sent off with the same velocity
    // while keeping its sideways drift.
    return {v.x, v.y, v.z * kFlameRise};
}

// The record of the kinds that carry a position and a direction.
void announcePointEffect(EffectEventKind kind, const qvVector& position, const qvVector& direction) {
    EffectEvent e;
    e.kind = kind;
    e.position = position;
    e.direction = direction;
    announceEffect(e);
}

void emitSparks(float switchValue, EffectEventKind kind, const qvVector& position, const qvVector& direction,
                bool send) {
    // Sparks are announced only when their own switch is on, unlike car parts and fire bursts,
    // which are announced before the switch is looked at.
    if (!switchOn(switchValue)) return;
    if (send) announcePointEffect(kind, position, direction);
    const float wanted = kSparksPerSpeed * length(direction);
    // A speed of 10 gives 60 sparks, and 20 would give 120 and is held to 100. The finite test
    // comes first because std::min would turn a NaN or infinite speed into a full 100. Speeds
    // below 1/6 round down to 0, yet the emitter is still called.
    const int n = std::isfinite(wanted) ? static_cast<int>(std::min<float>(kMaxSparks, wanted)) : 0;
    sparkCount += n;
    if (sparkEmitter) sparkEmitter(position, direction, n);
}

// The followed vehicle's module name begins with one of the leafless
// prefixes.
bool leaflessModule(const EffectViewerVehicle& vehicle) {
    const char* name = vehicle.module ? vehicle.module->name() : nullptr;
    // With no module, or a module without a name, the vehicle does not count as leafless and
    // leaves may blow.
    if (!name) return false;
    for (const char* prefix : kLeaflessModules)
        if (std::strncmp(name, prefix, 2) == 0) return true;
    return false;
}

bool worldHasSea() {
    return marineTask && marineTask->hasSea();
}

}  // namespace

void spreadAxes(const qvVector& direction, qvVector& p1, qvVector& p2) {
    // A direction within 0.01 of the z axis would give a near-zero cross product with z, so x is
    // the reference there. For (0, 0, -1) the axes come out as (0, -1, 0) and (1, 0, 0). For any
    // other direction p2 is the axis that leans upward.
    const bool acrossZ = std::fabs(direction.x) > kAlongZ || std::fabs(direction.y) > kAlongZ;
    const qvVector reference = acrossZ ? unitZ : unitX;
    p1 = normalize(cross(direction, reference));
    p2 = normalize(cross(p1, direction));
}

void spawnSparks(const qvVector& position, const qvVector& direction, bool send) {
    emitSparks(effectSwitches.sparksSwitch, kEffectSparks, position, direction, send);
}

void spawnSparks2(const qvVector& position, const qvVector& direction, bool send) {
    emitSparks(effectSwitches.sparks2Switch, kEffectSparks2, position, direction, send);
}

void spawnCarParts(const qvVector& position, const qvVector& direction, const qvVector& baseVelocity,
                   float spreadSpeed, int count, float size, bool send) {
    if (send) {
        EffectEvent e;
        e.kind = kEffectCarParts;
        e.position = position;
        e.direction = direction;
        e.velocity = baseVelocity;
        e.speed = spreadSpeed;
        e.count = count;
        e.size = size;
        announceEffect(e);
    }
    if (!switchOn(effectSwitches.carPartsSwitch)) return;
    const MaterialFamily& f = effectMaterials.carParts;
    // The announcement above has gone out by now, so neither the switch nor an empty family here
    // holds it back.
    if (f.count <= 0) return;
    qvVector p1, p2;
    spreadAxes(direction, p1, p2);
    for (int i = 0; i < count; ++i) {
        const float pieceSize = size * percentFactor(10);
        const float r = unitDraw();
        const float r2 = unitDraw();
        // The spread and the base velocity each get their own percentFactor() call, so the two are
        // scaled separately. A refused piece does not end the loop; the remaining ones are still
        // tried.
        const qvVector v =
            (p2 * r + p1 * r2) * (spreadSpeed * percentFactor(10)) + baseVelocity * percentFactor(10);
        piece(carPartPool, position, v, pieceSize, f.materials, f.count);
    }
}

void spawnBurning(const qvVector& position, const qvVector& direction, float intensity) {
    if (!levelPasses(effectSwitches.burningLevel, 0.2f)) return;
    // The negated test also turns a NaN intensity away.
    if (!(intensity >= kBurningStart)) return;
    const float t = (intensity - kBurningStart) * kBurningScale;
    // The chance of smoke rises with intensity: at 0.4 nearly each puff is vapour, at 0.7 half
    // are, and at 1 practically all are smoke. The flame below comes on top of the puff, not in
    // its place.
    if (unitDraw() > t)
        vapourPuff(position, direction, kPuffLife);
    else
        smokePuff(position, direction, kPuffLife);
    if (intensity > kBurningFlames) flame(position, risingSlower(direction), kFlameSize, kFlameLife);
}

void spawnFireFlames(const qvVector& position, const qvVector& direction, float intensity) {
    // One draw serves the level test, the mix of vapour and smoke, and the choice of flame, so the
    // level also shifts the mix. With fireLevel 0.5 only draws above 0.4 pass; at intensity 0.52
    // smoke needs a draw of at most 0.2, so all that pass become vapour. Separate draws would
    // change the look.
    const float r = unitDraw();
    if (!(1 - effectSwitches.fireLevel < r + 0.1f) || !(intensity >= kBurningStart)) return;
    if (intensity < kBurningFlames) {
        if (r > (intensity - kBurningStart) * kBurningScale)
            vapourPuff(position, direction, kPuffLife);
        else
            smokePuff(position, direction, kPuffLife);
        return;
    }
    const qvVector v = risingSlower(direction);
    // From intensity 0.7 up there is one piece a call, flame or smoke, where spawnBurning() can
    // add a flame to its puff. Both kinds use the slowed rise here.
    if (r > 0.5f)
        flame(position, v, kFlameSize, kFlameLife);
    else
        smokePuff(position, v, kPuffLife);
}

void spawnFireSmoke(const qvVector& position, const qvVector& direction, float intensity) {
    if (!levelPasses(effectSwitches.fireLevel, 0.1f)) return;
    // Intensity is the chance of smoke as it stands: 0.3 gives about three smoke puffs in ten, the
    // rest vapour.
    if (unitDraw() > intensity)
        vapourPuff(position, direction, kPuffLife);
    else
        smokePuff(position, direction, kPuffLife);
}

void spawnSmokePuff(const qvVector& position, const qvVector& velocity) {
    // No switch or level is tested here, so a caller that wants this effect to be optional must
    // decide that itself.
    const MaterialFamily& f = effectMaterials.smoke;
    piece(smokeCloudPool, position, velocity, 1.0f, f.materials, f.count);
}

void spawnVapour(const qvVector& position, float size) {
    if (!switchOn(effectSwitches.vapourSwitch)) return;
    const MaterialFamily& f = effectMaterials.vapour;
    piece(steamPool, position, size, f.materials, f.count);
}

void emitFireBurst(const qvVector& position, const qvVector& velocity) {
    // t runs from 0.1 to 1.1 and drives both choices, so the pieces likelier to be smoke are also
    // those that get a flame. Above t = 0.5 the flame is added, and from t = 1 the puff is smoke.
    const float t = unitDraw() + 0.1f;
    if (unitDraw() > t)
        vapourPuff(position, velocity, kBurstLife);
    else
        smokePuff(position, velocity, kBurstLife);
    if (t > 0.5f) flame(position, velocity, 1.0f, 0.5f);
}

void spawnFireBurst(const qvVector& position, const qvVector& velocity, bool send) {
    // One record covers the whole burst and carries the unscaled velocity; the five scales are
    // applied below, after it.
    if (send) announcePointEffect(kEffectFireBurst, position, velocity);
    if (!switchOn(effectSwitches.fireBurstSwitch)) return;
    // Five pieces leave along the same line at half to one and a half times the velocity, which
    // stretches the burst out. Each makes its own draws, so a call asks the pools for five puffs
    // and up to five flames.
    for (float scale : kFireBurstScales) emitFireBurst(position, velocity * scale);
}

void spawnBlow(const qvVector& position) {
    ++blowCount;
    if (blowMaker) blowMaker(effectRoom(), position);
}

void spawnBlastBurst(const qvVector& position, const qvVector& velocity) {
    if (!levelPasses(effectSwitches.blastLevel, 0.1f)) return;
    const MaterialFamily& fire = effectMaterials.fire;
    const MaterialFamily& smoke = effectMaterials.smoke;
    const MaterialFamily& parts = effectMaterials.carParts;
    const float r = unitDraw();
    // About four calls in ten give a fire piece with a smoke piece beside it, four in ten a smoke
    // piece alone, and two in ten a car part. The count of 1 passed with the materials limits each
    // piece to a single material.
    if (r < 0.4f) {
        if (fire.count > 0) piece(blastPool, position, velocity, kBlastPieceSize, fire.materials, 1);
        if (smoke.count > 0)
            if (BlastPiece* p = piece(blastPool, position, velocity, kBlastPieceSize, smoke.materials, 1))
                p->trail = 0;
    } else if (r < 0.8f) {
        if (smoke.count > 0) piece(blastPool, position, velocity, kBlastPieceSize, smoke.materials, 1);
    } else if (parts.count > 0) {
        // r = 1 would pick one past the family.
        const int entry = std::min(static_cast<int>(r * static_cast<float>(parts.count)), parts.count - 1);
        // r is at least 0.8 in this branch, so the entry comes from the end of the family: with 10
        // materials it is 8 or 9, and r = 1 would give 10 but is held to 9.
        if (BlastPiece* p = piece(blastPool, position, velocity, kBlastPieceSize, parts.materials + entry, 1))
            p->trail = 0;
    }
}

void spawnBlastFire(const qvVector& position, const qvVector& velocity, float startSize, float endSize,
                    float extra, float life, int type) {
    if (!levelPasses(effectSwitches.blastFireLevel, 0.1f)) return;
    const MaterialFamily* f = type == 0   ? &effectMaterials.smoke
                              : type == 1 ? &effectMaterials.vapour
                              : type == 2 ? &effectMaterials.fire
                                          : nullptr;
    // Types other than 0, 1 and 2 make nothing. The three known ones share the smoke pool and
    // differ only in their materials.
    if (!f) return;
    piece(smokePool, position, velocity, startSize, endSize, f->materials, f->count, life, extra);
}

void spawnSmokeTrail(const qvVector& position, const qvVector& velocity, float startSize, float endSize) {
    const MaterialFamily& f = effectMaterials.smoke;
    piece(smokeTrailPool, position, velocity, startSize, endSize, f.materials, f.count);
}

void spawnVapourTrail(const VapourTrailRecord& record) {
    if (!switchOn(effectSwitches.vapourTrailSwitch)) return;
    const weatherandtime* weather = currentWeather();
    // Spray needs a known wet road, so without weather there is none. spawnDust() treats missing
    // weather the other way round, as dry.
    if (!weather || !(weather->roadWetness > kWetRoad)) return;
    if (effectsLink().coverFlag() != 0) return;
    if (!(record.flags & kVapourTrailSprays) || !(length(record.velocity) >= kVapourTrailSpeed)) return;
    const MaterialFamily& f = effectMaterials.vapour;
    // The last material is picked by count - 1 below, so an empty family must leave here.
    if (f.count <= 0) return;
    MaterialRecord* const* last = f.materials + (f.count - 1);
    const float s = record.size;
    // The three size factors stand in the ratio 1 : 3 : 5. For a size of 0.5 the lift is about
    // 0.43, the cloud 1.29 and the puff 2.16.
    const qvVector up = unitZ * (0.862069f * s);
    piece(wheelVapourCloudPool, record.position + up, record.velocity, record.offset, 2.586207f * s, last, 1);
    piece(wheelVapourPuffPool, record.position + record.offset * 0.15f + up, record.velocity, record.offset,
          4.310345f * s, last, 1);
}

void spawnDust(const qvVector& position, const qvVector& velocity, float intensity) {
    // Dust needs dry conditions: bad weather above 0.7 or the slightest road wetness stops it.
    if (const weatherandtime* weather = currentWeather())
        if (weather->badWeatherLevel(0) > kDryWeather || weather->roadWetness > kDryRoad) return;
    if (!(effectSwitches.dustSwitch >= 0.5f)) return;
    if (unitDraw() > 0.8f) return;
    intensity = std::min(intensity, 1.0f);
    NetSystemBase* room = effectRoom();
    const double step = room ? room->frameStep : 0;
    // The cap on live puffs shrinks when frames get slow. At steps of 0.05 s or shorter the rate
    // is held to 20 and the whole dustLimit applies; at 0.1 s the rate is 10 and half of it does.
    // Without a room, or with a zero step, the full limit is used and nothing is divided by zero.
    const double rate = step > 0 ? std::min(20.0, 1 / step) : 20.0;
    const int most = static_cast<int>(roomEffects().dustLimit * rate * 0.05);
    if (DustPuff::liveCount >= most) return;
    // At full intensity f is 1.5, so the first size falls between 3 and 4.5 and the second between
    // 5.25 and 7.875.
    const float f = intensity * 0.5f + 1;
    const float first = (unitDraw() * 0.5f + 1) * f * 2;
    const float second = (unitDraw() * 0.5f + 1) * f * 3.5f;
    const qvVector v = velocity * (unitDraw() * 0.1f + 0.8f);
    const MaterialFamily& dust = effectMaterials.dust;
    piece(dustPool, position, v, first, second, dust.materials, dust.count, 0, kDustLife);
    // This is a static call, so it is not tied to the puff just made, and it runs even when the
    // pool gave none.
    DustPuff::setSharedLife(kDustLife);
}

void spawnWindDust(const qvVector& position, const qvVector& direction, const qvVector& baseVelocity,
                   float spreadSpeed, int count, float size, float value, float secondValue, bool ground,
                   bool leaves) {
    qvVector p1, p2;
    spreadAxes(direction, p1, p2);
    EffectViewerVehicle vehicle;
    const bool followed = effectsLink().followedVehicle(vehicle);
    // Only ground dust gets the followed vehicle's velocity added; leaves fly with v alone.
    const qvVector carried = followed ? vehicle.velocity : qvVector();
    const MaterialFamily& leafFamily = effectMaterials.leaves;
    const MaterialFamily& dust = effectMaterials.dust;
    // Points at the last material but one, or at the first when there are fewer than two. An empty
    // family makes groundDust() return before the pointer is used.
    MaterialRecord* const* groundFrame = dust.materials + std::max(0, dust.count - 2);
    // Worked out once, as none of it changes from piece to piece. The vehicle record is consulted
    // only when a vehicle is in fact followed.
    const bool leavesHere = switchOn(effectSwitches.windLeavesSwitch) && !worldHasSea() &&
                            !(followed && leaflessModule(vehicle)) && leafFamily.count > 0;
    auto groundDust = [&](const qvVector& v, float pieceSize, int flag) {
        // True means carry on: an empty family is no reason to stop the loop. False is kept for a
        // refused piece, on which the callers end the whole call.
        if (dust.count <= 0) return true;
        GroundDust* g =
            piece(groundDustPool, position, v + carried, kGroundDustScale * pieceSize, groundFrame, 1, flag);
        if (!g) return false;
        g->swirlRate = value;
        g->transparency = secondValue;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const float pieceSize = size * percentFactor(10);
        const float r = unitDraw();
        const float r2 = unitDraw();
        const qvVector v =
            (p2 * r + p1 * r2) * (spreadSpeed * percentFactor(150)) + baseVelocity * percentFactor(150);
        if (ground && leaves) {
            if (leavesHere) {
                WindLeaf* leaf =
                    piece(leafPool, position, v, pieceSize, leafFamily.materials, leafFamily.count);
                // Once the pool refuses a leaf, the rest of the count is given up, ground dust
                // included.
                if (!leaf) return;
                leaf->swirlRate = value;
            }
            // A leaf is tried for each step but dust only for about one in four. The switch is
            // tested first, so with it off no random number is drawn.
            if (switchOn(effectSwitches.windDustSwitch) && unitDraw() > 0.75f && !groundDust(v, pieceSize, 1))
                return;
        } else if (ground) {
            if (switchOn(effectSwitches.windLeavesSwitch) && unitDraw() > 0.75f &&
                !groundDust(v, pieceSize, 0))
                return;
        }
    }
}

void installSparkEmitter(SparkEmitter emitter) {
    // There is one emitter at a time, and a new one replaces the last. With null, spark calls
    // still count and announce but throw nothing.
    sparkEmitter = emitter;
}

long sparksEmitted() {
    // Adds up the sparks asked for after the cap of 100, not the records the emitter found free.
    return sparkCount;
}

void installBlowMaker(BlowMaker maker) {
    blowMaker = maker;
}

long explosionsStarted() {
    // Counts each spawnBlow() call, whether or not a maker was there to act on it.
    return blowCount;
}
