// What the surface under a wheel does to it: grip and rolling coefficient
// from the tables or the surface's own parameters, random bumps that move
// the wheel's ground point, the push of a pushing surface, spike strips,
// water and ruts, and the rolling resistance that follows.
#include <algorithm>
#include <cmath>

#include "physics/car_settings.h"
#include "physics/car_v.h"
#include "physics/engine_curve.h"
#include "physics/physics_clock.h"
#include "physics/surface.h"
#include "platform/crt.h"
#include "render/collision_shape.h"

namespace {

// Friction by tyre upgrade level (rows) and surface kind (columns).
constexpr float kFriction[kSurfaceTyreLevels][kSurfaceKinds] = {
    {0, 0.6f, 0.55f, 0.3f, 0.3f, 0.45f, 0.45f, 0.3f, 0.45f, 0.2f, 0.6f, 0.45f, 0, 0},
    {0, 0.8f, 0.6f, 0.2f, 0.3f, 0.8f, 0.45f, 0.3f, 0.45f, 0.2f, 0.7f, 0.7f, 0, 0},
    {0, 0.6f, 0.8f, 0.4f, 0.3f, 0.5f, 0.5f, 0.3f, 0.45f, 0.2f, 0.5f, 0.8f, 0, 0},
};
// Rolling-resistance weights on the rolling cosine and on the slip sine.
constexpr float kRollA[kSurfaceKinds] = {0,    0.1f, 0.2f, 0.3f, 0.3f, 0.1f, 0.2f,
                                         0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 5,    5};
constexpr float kRollB[kSurfaceKinds] = {0, 0.05f, 1.5f, 3, 0.6f, 0.05f, 1, 0.6f, 0.6f, 1, 0.05f, 1.5f, 5, 5};

constexpr float kRandScale = 3.0518509e-05f;  // rand() into [0, 1)
constexpr float kSurfaceSpeedCap = 10.0f;     // wheel speeds above this count as 10
constexpr float kPushForce = 4000.0f;         // a pushing surface's force without parameters
constexpr float kPushMassScale = 0.0004f;
constexpr float kPushNearDistance = 15.0f;  // the push of a vehicle nobody drives thins out nearer
constexpr float kRimRampSeconds = 2.0f;     // a spike strip wrecks a rim over this time
constexpr float kWadingDrag = 15000.0f;

bool knownKind(int kind) {
    return kind >= 0 && kind < kSurfaceKinds;
}

// How a surface kind moves the wheel's ground point.
struct BumpRule {
    float scale;      // H: the bump's reach
    float rateLimit;  // L: the largest rate
    float force;      // F: how hard the randomness pulls
    float limit;      // the bump stays within ±limit
    bool squareRoot;  // the pull's shape: √(|b|/H) or |b|/H
};

// Picks one of three values by the light-vehicle class: 2 (the fast car), 1
// (under 2000 kg), anything else a heavy vehicle.
float byLightClass(int light, float fast, float lightValue, float heavy) {
    return light == 2 ? fast : (light == 1 ? lightValue : heavy);
}

// Surface parameters as grip and rolling coefficient: with at least two,
// the first two; a pushing surface takes them only from exactly four.
void applyParameters(const SurfaceRecord& rec, float& grip, float& roll) {
    if (rec.paramCount() >= 2) {
        grip = rec.param(0);
        roll = rec.param(1);
    }
}

float cross2(const qvVector& o, const qvVector& a, const qvVector& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool insideRect(const qvVector r[4], const qvVector& p) {
    // Inside when on the same side of all four edges, whichever way round
    // the corners run.
    bool left = true, right = true;
    for (int k = 0; k < 4; ++k) {
        const float c = cross2(r[k], r[(k + 1) % 4], p);
        left = left && c >= 0.0f;
        right = right && c <= 0.0f;
    }
    return left || right;
}

bool segmentsCross(const qvVector& a, const qvVector& b, const qvVector& c, const qvVector& d) {
    const float d1 = cross2(c, d, a), d2 = cross2(c, d, b);
    const float d3 = cross2(a, b, c), d4 = cross2(a, b, d);
    return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
           ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

}  // namespace

float surfaceFriction(int level, int kind) {
    if (level < 0 || level >= kSurfaceTyreLevels || !knownKind(kind)) return 0.0f;
    return kFriction[level][kind];
}

float surfaceRollWeightA(int kind) {
    return knownKind(kind) ? kRollA[kind] : 0.0f;
}

float surfaceRollWeightB(int kind) {
    return knownKind(kind) ? kRollB[kind] : 0.0f;
}

bool surfaceOfQuery(const NodeQuery& query, SurfaceRecord& record) {
    if (!query.hitTag) return false;
    record = surfaceRecordOf(query.hitTag);
    return knownKind(record.kind);
}

TagRecord* defaultWallRecord() {
    static TagRecord wall = [] {
        TagRecord t;
        t.code = 1;
        t.value = kSurfaceWall;
        return t;
    }();
    return &wall;
}

int segmentTouchesRect(const qvVector r[4], const qvVector& a, const qvVector& b) {
    if (insideRect(r, a) || insideRect(r, b)) return 1;
    for (int k = 0; k < 4; ++k)
        if (segmentsCross(a, b, r[k], r[(k + 1) % 4])) return 1;
    return 0;
}

int _Car_V::surfaceResponse(NodeQuery& q, int i) {
    rollingForce[i] = qvVector();
    rollingForceValue[i] = 0.0f;
    contactHeight[i] = 0.0f;
    SurfaceRecord rec;
    if (!surfaceOfQuery(q, rec)) return 0;

    const float dt = physicsDt();
    const float s = std::fmin(wheelSpeed[i], kSurfaceSpeedCap);
    surfaceRoll[i] = 0.01f;
    surfaceGrip[i] = 0.5f;
    int effective = rec.kind;

    // A wheel that ran over a spike strip since the step's start.
    if (wheelPrev[i].onGround) {
        const int areas = cmd.eventAreaCount < 0 ? 0 : std::min(cmd.eventAreaCount, kMaxEventAreas);
        for (int k = 0; k < areas; ++k)
            if (segmentTouchesRect(cmd.eventArea[k], wheelPrev[i].point, q.hitPoint))
                effective = kSurfaceSpikes;
    }

    const int kind = rec.kind;
    const int light = cmd.lightVehicle;
    bool bumps = false;
    BumpRule rule{};
    if (rec.type == 1 && effective >= 1 && effective <= kSurfaceSpikes) {
        surfaceRoll[i] = std::fabs(rollCos[i]) * kRollA[kind] + std::fabs(slipSine[i]) * kRollB[kind];
        int level = tyreUpgradeLevel();
        level = level < 0 ? 0 : (level >= kSurfaceTyreLevels ? kSurfaceTyreLevels - 1 : level);
        surfaceGrip[i] = kFriction[level][kind];
        const float pace = s / (s + 10.0f);
        switch (kind) {
            case 8: {
                qvVector camera;
                bool pushed = wheelOff[i] == 0 && cmd.playerDriven != 0;
                if (wheelOff[i] == 0 && !pushed && currentCameraPosition(camera)) {
                    const float d = length(pos.row[3] - camera);
                    pushed =
                        static_cast<float>(platform::crtRand()) * kRandScale > kPushNearDistance / (d + 0.1f);
                }
                if (pushed) {
                    const int n = rec.paramCount();
                    surfacePushEvent = n > 0 ? (rec.param(0) != 0.0f) : 1;
                    surfacePushForce =
                        q.hitNormal * (n >= 2 ? rec.param(1) : kPushForce) * (mass * kPushMassScale);
                    surfacePushPoint = q.hitPoint;
                    // A step of no length has nothing to push through.
                    if (dt > 0.0f)
                        addContact(invPos.transformPoint(q.hitPoint), surfacePushForce / dt, qvVector());
                }
                if (rec.paramCount() == 4) {
                    surfaceGrip[i] = rec.param(2);
                    surfaceRoll[i] = rec.param(3);
                }
                rule = {susp[i] * byLightClass(light, 0.08f, 0.1f, 0.2f),
                        s * byLightClass(light, 0.02f, 0.03f, 1.0f), 0.1f / (dt + 0.01f) * pace, 0.02f, true};
                bumps = true;
                break;
            }
            case 1:
            case 5:
                applyParameters(rec, surfaceGrip[i], surfaceRoll[i]);
                rule = {susp[i] * byLightClass(light, 0.08f, 0.1f, 0.2f),
                        s * byLightClass(light, 0.02f, 0.03f, 1.0f), 0.1f / (dt + 0.01f) * pace, 0.02f, true};
                bumps = true;
                break;
            case 2:
                applyParameters(rec, surfaceGrip[i], surfaceRoll[i]);
                rule = {susp[i] * byLightClass(light, 0.05f, 0.2f, 0.5f),
                        s * byLightClass(light, 0.05f, 0.1f, 0.5f), 2.0f * 0.1f / (dt + 0.01f) * pace, 0.1f,
                        true};
                bumps = true;
                break;
            case 3:
                applyParameters(rec, surfaceGrip[i], surfaceRoll[i]);
                break;
            case 4:
            case 7:
            case 9: {
                applyParameters(rec, surfaceGrip[i], surfaceRoll[i]);
                const float h = kind == 9 ? 0.05f : 0.3f;
                rule = {h, kind == 9 ? 2.0f : 10.0f, 5.0f * pace, h, false};
                bumps = true;
                break;
            }
            case 6:
            case 10:
            case 11:
                applyParameters(rec, surfaceGrip[i], surfaceRoll[i]);
                rule = {0.2f, 10.0f, pace, 0.3f, true};
                bumps = true;
                break;
            default:  // 0, walls and spike strips: the tables only
                break;
        }
    }

    // The ground point wanders within ±H, pulled back the further it is out.
    if (bumps && wheelOff[i] == 0 && rule.scale > 0.0f) {
        const float b = bump[i];
        const float reach = std::fabs(b) / rule.scale;
        bumpRate[i] *= 1.0f - reach;
        const float g = (rule.squareRoot ? std::sqrt(reach) : reach) * 0.9f + 0.1f;
        const float draw = static_cast<float>(platform::crtRand()) * kRandScale;
        bumpRate[i] += rule.force * g * (draw - (b + rule.scale) / (2.0f * rule.scale));
        bumpRate[i] = std::fmax(-rule.rateLimit, std::fmin(rule.rateLimit, bumpRate[i]));
        bump[i] = std::fmax(-rule.limit, std::fmin(rule.limit, bump[i] + dt * bumpRate[i]));
    }

    surfaceGrip[i] *= tech[TS_TYRES].value() * carSettings().gripFactor;
    if (light == 2 && (kind == 1 || kind == 5))
        surfaceGrip[i] = surfaceGrip[i] * 1.5f + 0.3f;
    else if (light != 0)
        surfaceGrip[i] = surfaceGrip[i] * 1.1f + 0.1f;
    bumpShown[i] = bump[i];
    return effective;
}

void _Car_V::rollingResistance(const NodeQuery& q, int i, int kindGiven, float N) {
    rollingForceValue[i] = 0.0f;
    rollingForce[i] = qvVector();
    SurfaceRecord rec;
    if (!surfaceOfQuery(q, rec)) return;

    const float dt = physicsDt();
    const float s = std::fmin(wheelSpeed[i], kSurfaceSpeedCap);
    const float v = rollSpeed[i];
    const float c = surfaceRoll[i];
    const int kind = kindGiven != 0 ? kindGiven : rec.kind;
    float R = 0.0f;
    if (wheelOff[i] == 0 && kind != 5 && kind >= 1 && kind <= kSurfaceSpikes) {
        float R0 = 0.0f;
        bool fades = true;
        switch (kind) {
            case 1:
            case 8:
                R = rollingFactor(v, c) * N;
                fades = false;
                break;
            case 2:
                R0 = v / (v + 10.0f) * c * N;
                break;
            case 3:
                R0 = (s + 5.0f) * c * N * 0.2f;
                break;
            case 6:
            case 10:
            case 11:
                R0 = v / (v + 20.0f) * c * N;
                break;
            case 4:
            case 7:
            case 9:
                R0 = std::fmin(v / (v + 20.0f) * c, surfaceGrip[i]) * N;
                break;
            default: {  // walls and spike strips
                R = c * N * std::sqrt(s);
                fades = false;
                DamageChannel& rim = damage[DC_RIM + i];
                if (kind == kSurfaceSpikes && !rimRampActive[i] && rim.level < rim.maxLevel) {
                    spikeStripEvent = 1;
                    rimRampActive[i] = 1;
                    rimRampStart[i] = physicsTime() - kRimRampSeconds * rim.value;
                }
                break;
            }
        }
        if (fades) {
            // At a standstill soft ground holds the wheel instead of pushing
            // it back: the resistance fades in over the speed one step of it
            // would take away.
            float l = mass > 0.0f ? dt * R0 * 32.0f / mass : 0.0f;
            if (kind != 3) l += 0.01f;
            R = s <= l ? (l > 0.0f ? R0 * (s / l) * (s / l) : 0.0f) : R0;
        }
        if (kind == 4 || kind == 7 || kind == 9) {
            const float depth = rec.paramCount() > 2 ? (rec.param(2) - q.hitPoint.z) * 0.5f : 0.5f;
            R += v * v / (v + 20.0f) * T.rwheel * depth * kWadingDrag;
        }
    }
    rollingForceValue[i] = -R;
    rollingForce[i] = contactDir[i] * -R;
    const DamageChannel& rim = damage[DC_RIM + i];
    if (rim.level != 0 && T.rw[i] > 0.0f && rim.maxLevel != 0) {
        const float share = static_cast<float>(rim.level) / static_cast<float>(rim.maxLevel);
        rollingForce[i] -= contactDir[i] * (share * N * v * 5.0f / (v + 5.0f));
    }
}
