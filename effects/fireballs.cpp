// The fireballs of the tanker and the petrol pumps.
#include "effects/fireballs.h"

#include <algorithm>

#include "effects/effect_random.h"
#include "effects/fire_tasks.h"
#include "effects/spawners.h"

namespace {

// Every fireball throws through this one set, and reads it at each throw, so a change made through
// fireballSpawners() also reaches fireballs already running.
FireballSpawners spawners{&spawnBlastBurst, &spawnBlastFire};

constexpr float kRise = 2.0f;
constexpr float kPumpSmokeRise = 4.0f / 3.0f;
constexpr float kBurstDrift = 4.0f;
constexpr float kBurstRise = 2.0f;
constexpr float kLookAhead = 0.75f;
constexpr float kSmokeDrift = 0.5f;
constexpr float kFirstPieceSpeed = 1.5f;
// Smoke or vapour pieces, and the fire pieces that grow rarer with age.
constexpr float kPieceLife = 0.75f;
constexpr float kFirePieceLife = 0.5f;
constexpr float kFirePieceEndSize = 4.5f;
constexpr float kPieceBraking = 3.0f;
constexpr float kSmokeStartSize = 1.0f;
constexpr float kSmokeLife = 3.0f;
constexpr int kSmoke = 0, kVapour = 1, kFire = 2;
// The long fires a pump leaves.
constexpr float kLongFireLife = 60, kLongFireLifeSpread = 30;
constexpr float kSmokeFireLife = 30, kSmokeFireLifeSpread = 15;
constexpr float kPumpFireRise = 4.0f;
constexpr float kPumpFireSmoke = 0.7f;

const qvVector kBallUp{0, 0, 1};
const qvVector kBallAxisX{1, 0, 0};
const qvVector kBallAxisY{0, 1, 0};

// a(r2 − r1)·Y + a(r4 − r3)·X from four fresh draws.
qvVector driftDraw(float a) {
    // Four separate statements fix the order of the draws; inside one expression the compiler
    // could evaluate them in another order.
    const float r1 = unitDraw();
    const float r2 = unitDraw();
    const float r3 = unitDraw();
    const float r4 = unitDraw();
    return kBallAxisY * (a * (r2 - r1)) + kBallAxisX * (a * (r4 - r3));
}

// With draws 0.2, 0.7, 0.5, 0.25 and then 0.5 the drift is 2 along Y and −1 along X, and the rise
// is 3. The rise stays within 2 … 4, so no burst starts downwards.
qvVector burstVelocity() {
    const qvVector drift = driftDraw(kBurstDrift);
    return drift + kBallUp * (kBurstRise + kBurstRise * unitDraw());
}

int smokeOrVapour() {
    return unitDraw() > 0.5f ? kVapour : kSmoke;
}

// Without a room the step is 0: a new fireball then stays at age 0, throws nothing in run() and
// does not reach its end.
float ballFrameStep(const NetSystemBase* room) {
    return room ? static_cast<float>(room->frameStep) : 0.0f;
}

}  // namespace

FireballSpawners& fireballSpawners() {
    return spawners;
}

void resetFireballSpawners() {
    spawners = {&spawnBlastBurst, &spawnBlastFire};
}

bool flattenUnderCanopy(qvVector& point, qvVector& velocity) {
    const qvVector ahead = point + velocity * kLookAhead;
    // The negated test also turns away a height that is not a number. A point at z 2.5 rising at 2
    // reaches 2.5 + 1.5 = 4 and counts; one at 2.4 does not.
    if (!(ahead.z >= kCanopyHeight)) return false;
    if (ahead.x < kCanopyLeft || ahead.x > kCanopyRight || ahead.y < kCanopyFront || ahead.y > kCanopyBack)
        return false;
    // Only the height changes, x and y stay. A point still well below the canopy jumps up to it,
    // and one already above it is pulled down.
    point.z = kCanopyHeight;
    velocity.z = 0;
    return true;
}

// ---- the tanker's fireball ---------------------------------------------------------------

mnBlow2::mnBlow2(NetSystemBase* r, const qvVector& at) : mnBlow2(r, at, "mnBlow2", kTankerFireballPieces) {
    for (int i = 0; i < kTankerFireballBursts; ++i) spawners.burst(at, burstVelocity());
}

// Throws no bursts itself, because mnBlow3 must first bring its local position into the world.
// `at` is in whichever frame the derived class works in.
mnBlow2::mnBlow2(NetSystemBase* r, const qvVector& at, const char* name, int pieces)
    : Task(0, name), room(r), position(at), velocity(kBallUp * kRise), startPosition(at), pieces_(pieces) {
    if (room) room->taskManager().add(this);
}

void mnBlow2::run() {
    const float dt = ballFrameStep(room);
    age += dt;
    position += velocity * dt;
    // With the default sizes this is 4, which gives each piece a sideways drift of up to 1.5 and a
    // start on a ring of radius 2.
    const float reach = std::max(spreadSize, baseSize);
    if (age > 0) {
        // The count is per run, not per second, so a higher frame rate throws more pieces.
        for (int i = 0; i < pieces_; ++i) {
            const qvVector u = velocity + driftDraw(reach * 0.375f);
            const qvVector c = position - kBallUp * baseSize + randomHorizontalDirection() * (reach * 0.5f);
            throwPiece(c, u);
        }
        for (int i = 0; i < pieces_; ++i) throwSmoke(randomHorizontalDirection() * kSmokeDrift);
    }
    // The run that passes the end still throws its pieces first. finish() comes before the release
    // because it reads this task's fields, and this branch does not re-arm.
    if (age > endTime) {
        finish();
        releaseLater(1);
    } else {
        activate(1);
    }
}

void mnBlow2::throwPiece(qvVector c, qvVector u) {
    spawners.fire(c, u * kFirstPieceSpeed, 6 * baseSize, 12 * baseSize, kPieceBraking, kPieceLife,
                  smokeOrVapour());
    // The chance of a fire piece falls evenly with age: at 0.5 s of 2 the ratio is 0.25, so about
    // three in four get one. Past the end the ratio exceeds 1 and none do.
    if (unitDraw() > age / endTime)
        spawners.fire(c, u, 6 * baseSize, kFirePieceEndSize, kPieceBraking, kFirePieceLife, kFire);
}

// Smoke leaves from the fixed start position, not from the risen ball, so it forms a column over
// the blast.
void mnBlow2::throwSmoke(const qvVector& drift) {
    spawners.fire(startPosition, velocity + drift, kSmokeStartSize, 6 * baseSize, 0, kSmokeLife,
                  smokeOrVapour());
}

// ---- a pump's fireball -------------------------------------------------------------------

mnBlow3::mnBlow3(NetSystemBase* r, const qvMatrix& m, const qvVector& local)
    : mnBlow2(r, local, "mnBlow3", kPumpFireballPieces), placement(m) {
    // The stored positions stay in the station's frame; each is transformed only when something is
    // thrown. Points take the whole placement, velocities only its rotation.
    const qvVector from = placement.transformPoint(startPosition);
    for (int i = 0; i < kPumpFireballBursts; ++i) spawners.burst(from, rotate(burstVelocity(), placement));
}

void mnBlow3::throwPiece(qvVector c, qvVector u) {
    // This must come before the transform, since the canopy's limits are in the station's frame.
    flattenUnderCanopy(c, u);
    mnBlow2::throwPiece(placement.transformPoint(c), rotate(u, placement));
}

// Replaces the ball's own speed with a slower rise: 4/3 a second over the smoke's 3 s is 4 units.
// These pieces skip the canopy test.
void mnBlow3::throwSmoke(const qvVector& drift) {
    spawners.fire(placement.transformPoint(startPosition), rotate(kBallUp * kPumpSmokeRise + drift, placement),
                  kSmokeStartSize, 6 * baseSize, 0, kSmokeLife, smokeOrVapour());
}

void mnBlow3::finish() {
    // startFire() returns null only without a room, so this check also covers the uses of both
    // fires below.
    if (!room) return;
    const qvVector at = placement.transformPoint(startPosition - kBallUp);
    const qvVector v = rotate(kBallUp * kPumpFireRise, placement);
    mnFire* flames = startFire(room, at, v, kLongFireLife + kLongFireLifeSpread * unitDraw());
    flames->longFire = 1;
    flames->smokeIntensity = kPumpFireSmoke;
    mnFire* smoke = startFire(room, at, v, kSmokeFireLife + kSmokeFireLifeSpread * unitDraw());
    smoke->smokeIntensity = kPumpFireSmoke;
    // The creator must have set pump, callback and station by now. With the present constants the
    // flames (at least 60 s) always outlast the smoke (at most 45 s); the maximum keeps the notice
    // right if those change.
    new BenzoNotify(room, pump, callback, station, std::max(flames->life, smoke->life));
}
