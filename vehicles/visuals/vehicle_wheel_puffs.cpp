// What the wheels throw up: dust puffs where a driven wheel of a vehicle
// on the move stands on loose ground (thrown away from the way it rolls),
// and spray from the wheels of a fully stepped model (the player's vehicle
// feeds the splash sound; the effects decide by the road's wetness whether
// anything shows).
#include <cmath>

#include "effects/effect_switches.h"
#include "effects/spawners.h"
#include "physics/car_v.h"
#include "physics/hit_records.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr int kFullStepping = 3;
constexpr uint32_t kSprayPlayer = 2;  // the player's vehicle (the effects show these)
constexpr uint32_t kSprayPuddle = 1;  // a road surface of the wet kinds
constexpr float kSplashLeastSpeed = 5;
constexpr float kSplashGain = 0.05f * 0.05f;
constexpr float kSplashKeep = 0.95f;

bool wetKind(int kind) {
    return kind == 4 || kind == 7 || kind == 9;
}

constexpr float kDustGrowth = 0.8f;  // s until a puff has its full size
constexpr float kDustGrowthGain = 1.25f;
constexpr float kDustRise = 0.3f;
constexpr float kHalfTurn = 3.14159265358979f;
constexpr float kDustLeastGroundSpeed = 1.0f;  // m/s, as for the wheels' dust values

bool dustKind(int kind) {
    return kind == 2 || kind == 6;
}

}  // namespace

float wheelDustSize(float sinceStart) {
    const float a =
        sinceStart > kDustGrowth ? 1.0f : std::sqrt(kDustGrowthGain * std::fmax(sinceStart, 0.0f));
    return 2 * a + 0.2f;
}

int wheelDustSide(bool driven, float groundSpeed, float forwardSpeed) {
    if (!driven || !(groundSpeed > kDustLeastGroundSpeed)) return 0;
    return forwardSpeed < 0 ? -1 : 1;
}

void _Vehicle::dustFromWheels() {
    if (!model || vehinMode != kVehinPhysics || modelOverturned(*model) || !(flags & kVehicleFlagLamps) ||
        !(effectSwitches.dustSwitch >= 0.5f))
        return;
    const _Car_V& m = *model;
    const float now = physicsTime();
    const _Car_V_STR& t = tech();
    for (int i = 0; i < physicalWheelCount && i < MAX_W; ++i) {
        // The driven wheels throw the dust, away from the way they roll.
        dustSide[i] = wheelDustSide(t.drivingWheels[i] != 0, m.shownGroundSpeed, m.shownVel);
        const SurfaceRecord ground = surfaceRecordOf(m.wheel[i].query.hitTag);
        if (dustSide[i] == 0 || !m.wheel[i].query.hitTag || ground.type != 1 || !dustKind(ground.kind)) {
            dustSurface[i] = -1;
            continue;
        }
        qvMatrix M0 = M;
        M0.row[3] = m.wheel[i].point;
        if (i < 2) M0 = multiplyMatrix(rotationZ(m.shownSteerAngle), M0);
        if (ground.kind != dustSurface[i] && dustSurface[i] != -1) dustSurface[i] = -1;
        if (dustSurface[i] == -1) {
            dustStart[i] = now;
            dustSurface[i] = ground.kind;
        }
        const float size = wheelDustSize(now - dustStart[i]);
        if (dustSide[i] != -1) M0 = multiplyMatrix(rotationZ(kHalfTurn), M0);
        const qvVector direction = M0.row[1] + qvVector(0, 0, kDustRise);
        vehicleGameLink().spawnZeroParticles(m.wheel[i].point, direction, size, ground.kind != 2);
    }
}

float splashSoundLevel(float level, uint32_t flags, float speed) {
    if ((flags & (kSprayPlayer | kSprayPuddle)) != (kSprayPlayer | kSprayPuddle) ||
        !(speed > kSplashLeastSpeed))
        return level;
    return speed * kSplashGain + kSplashKeep * level;
}

void _Vehicle::sprayFromWheels() {
    if (!model || model->stepMode != kFullStepping || modelOverturned(*model)) return;
    const _Car_V& m = *model;
    const qvVector xw = m.shownPos.row[0];
    const qvVector Z(0, 0, 1);
    for (int i = 0; i < physicalWheelCount && i < MAX_W; ++i) {
        if (!modelWheelTouches(m, i) || m.wheelOff[i]) continue;
        const qvVector point = m.shownInvPos.transformPoint(m.wheel[i].point);
        const qvVector vw = rotate(cross(m.shownW, point), m.shownPos) + V;
        const float speed = length(vw);
        const qvVector direction = normalize(point.x >= 0 ? Z + xw : Z - xw);
        const SurfaceRecord ground = surfaceRecordOf(m.wheel[i].query.hitTag);
        uint32_t flags = isVip() ? kSprayPlayer : 0;
        if (ground.type == 1 && wetKind(ground.kind)) flags |= kSprayPuddle;
        splashLevel = splashSoundLevel(splashLevel, flags, speed);
        VapourTrailRecord r;
        r.position = m.wheel[i].point;
        r.velocity = V;
        r.offset = direction;
        r.flags = flags;
        r.size = sprayScale;
        spawnVapourTrail(r);
    }
}
