// Exhaust smoke, wheel dust, flames and mine steam of a vehicle.
#include "vehicles/visuals/vehicle_effects.h"

#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "platform/crt.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/visuals/vehicle_effect_sink.h"

namespace {

constexpr float kFlameHeightJitter = 0.3f;
constexpr float kFlameSpreadShare = 0.6f;
constexpr float kFlameSpreadBase = 0.4f;
constexpr float kFlameRise = 1.0f;  // above the body box's height

// The cast comes before the division: dividing whole numbers would give 0 for nearly every draw.
float unitRandom() {
    return static_cast<float>(platform::crtRand()) / platform::kCrtRandMax;
}

// Sideways, away from the body on the wheel's side, in the world.
qvVector dustDirection(const qvVector& wheelPoint, const qvMatrix& W) {
    // A direction is turned by W without its translation. A wheel at x = 0 counts as being on the
    // negative side.
    return rotate(qvVector(wheelPoint.x > 0 ? 1.0f : -1.0f, 0, 0), W);
}

}  // namespace

// Scatters the flame point, pushes it off the cab plane, then fits it to the box. The order
// matters: the fit comes last, so the push cannot carry an inside flame out of the box. `draw` is
// called only for a flame pinned to an end, so a flame uses three or four random numbers.
FlamePuff placeFlame(const FlameShape& s, float r1, float r2, float r3, float (*draw)()) {
    const qvVector& Bmax = s.boxMax;
    const qvVector& Bmin = s.boxMin;
    FlamePuff puff;
    qvVector& p = puff.position;
    p = s.point + qvVector((r1 - 0.5f) * s.spread, (r2 - 0.5f) * s.spread, (r3 - 0.5f) * kFlameHeightJitter);
    // Flames born at the cab plane would show through the cab: they start
    // ahead of it and are blown forward.
    const float e = s.cabPlane - p.y;
    // e is taken before the shift, so push lies between 0 and 2 and grows the further behind the
    // plane the flame began. With the plane at y = 1 and a flame at 1.4, e is −0.4, y becomes 3.4
    // and push 0.6.
    if (e > -kCabPlaneBand && e < kCabPlaneBand) {
        p.y += kCabPlanePush;
        puff.push = e + 1;
    }
    if (s.inside) {
        p.x = std::max(std::min(p.x, Bmax.x), Bmin.x);
        p.y = std::max(std::min(p.y, Bmax.y), Bmin.y);
    } else if (p.y > Bmax.y + kFlameRearMargin) {
        p.y = Bmax.y + kFlameRearMargin;
        p.x = (draw() - 0.5f) * Bmax.x;
    } else if (p.y < Bmin.y) {
        p.y = Bmin.y;
        p.x = (draw() - 0.5f) * Bmax.x;
    } else {
        // Between the two ends the flame snaps to the nearer side by its sign: x = 0.2 with Bmax.x
        // = 1.2 gives 1.3. A flame at exactly 0 stays there.
        if (p.x > 0) p.x = Bmax.x + kFlameSideMargin;
        if (p.x < 0) p.x = Bmin.x - kFlameSideMargin;
    }
    p.z = std::max(std::min(p.z, Bmax.z), Bmin.z);
    return puff;
}

// Speed 0.25 gives 4 and 0.4 gives 2; at 2 the quotient truncates to 0 and is raised to 1. The
// negated test also turns a speed that is not a number into 0.
int replayEffectStride(double speed) {
    const double a = std::fabs(speed);
    if (!(a >= kLeastReplaySpeed)) return 0;
    return std::max(1, static_cast<int>(std::trunc(1 / a)));
}

void _Vehicle::updateEffects() {
    if (!(flags & kVehicleFlagLamps)) return;
    VehicleGameLink& link = vehicleGameLink();
    if (link.replaying()) {
        const int stride = replayEffectStride(link.replaySpeed());
        if (stride == 0 || link.frameNumber() % stride != 0) return;
    }
    VehicleEffectSink& sink = vehicleEffectSink();
    const _Car_V_STR& rec = tech();
    // Model frame to body frame, then to the world. Points from the tech record go through W; the
    // replicated corner points are already in the body frame and go through M alone.
    const qvMatrix W = multiplyMatrix(nodeFromBody, M);
    const int32_t signal = netVehIn.signal;

    // Exhaust smoke of a heavy vehicle whose engine pulls.
    if ((flags & kVehicleFlagHeavy) && (signal & _NetVehIn::kSignalExhaust)) {
        const qvVector* pipes[2][2] = {{&rec.smokePosition, &rec.smokeDirection},
                                       {&rec.smokePosition2, &rec.smokeDirection2}};
        for (const auto& pipe : pipes)
            if (std::fabs(pipe[0]->z) < kExhaustHeightLimit)
                sink.smokePuff(W.transformPoint(*pipe[0]), rotate(*pipe[1], W));
    }

    // Wheel dust: at the model's contacts, or on a vehicle without a model
    // at the corners the record says touch the ground (body frame).
    if (model) {
        for (int i = 0; i < physicalWheelCount && i < MAX_W && i < _NetVehIn::kMaxWheels; ++i) {
            const float value = netVehIn.wheelValue[i];
            if (value > kWheelDustThreshold)
                sink.dust(model->wheel[i].point, dustDirection(rec.wheelPoints[i], W), value);
        }
    } else {
        for (int j = 0; j < _NetVehIn::kCorners; ++j) {
            const int w = cornerWheel[j];
            // The wheel number is checked before it indexes wheelValue. Bit j of the mask is
            // corner j: a mask of 5 means corners 0 and 2 touch.
            if (w < 0 || w >= _NetVehIn::kMaxWheels || !((netVehIn.contactMask >> j) & 1)) continue;
            const float value = netVehIn.wheelValue[w];
            if (value > kWheelDustThreshold)
                sink.dust(M.transformPoint(netVehIn.cornerPoints[j]), dustDirection(rec.wheelPoints[w], W),
                          value);
        }
    }

    // Flames while the vehicle burns and for a while after.
    const int fireState = fire.state();
    // Relies on the order of the fire states: everything from smouldering to put out must stay
    // contiguous.
    if (fireState >= kFireSmouldering && fireState <= kFirePutOut) {
        float size = 0, spread = 0;
        const float strength = fire.intensity(&size, &spread);
        const float width = rec.cornerExtent.x;
        // Truncated, so a weak fire makes no flame and reports no blast: strength 0.5 on a width
        // of 2 gives 3 flames, strength 0.1 gives none.
        const int n = static_cast<int>(strength * width * kFlameCountFactor);
        if (n > 0) {
            FlameShape shape;
            shape.point = rec.flamePlace;
            shape.cabPlane = rec.OV.y;
            shape.boxMin = rec.cornerMin;
            shape.boxMax = rec.cornerMax;
            shape.inside = shape.point.y - shape.cabPlane > 0;
            shape.spread = shape.inside ? size * width : size * width * kRearFlameSpread;
            // A spread of 0.6 gives 0.76, which passes the blast level; 0.4 gives 0.64, which does
            // not. The same t is the intensity of each flame.
            const float t = spread * kFlameSpreadShare + kFlameSpreadBase;
            if ((fireState == kFireSmouldering || fireState == kFireBurning) && t > kFlameBlastLevel)
                fire.reportBlast(1);
            // Starts from the vehicle's own velocity so that the flames travel with it, and rises
            // faster on a taller body.
            const qvVector rise = V + qvVector(0, 0, rec.cornerExtent.z + kFlameRise);
            const qvVector forward = M.row[1];
            for (int k = 0; k < n; ++k) {
                // Drawn in separate declarators to fix their order; as arguments of the call they
                // could be evaluated in any order.
                const float r1 = unitRandom(), r2 = unitRandom(), r3 = unitRandom();
                const FlamePuff puff = placeFlame(shape, r1, r2, r3, unitRandom);
                sink.burning(W.transformPoint(puff.position), rise + forward * puff.push, t);
            }
        }
    }

    // Steam where the front wheels meet the mine.
    if (signal & _NetVehIn::kSignalMine)
        for (int i = 0; i < 2; ++i)
            sink.vapour(W.transformPoint(rec.wheelPoints[i] - qvVector(0, 0, rec.rwheel)), kMineSteamSize);
}
