// Engine torque curve and gear analysis.
#include "physics/engine_curve.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831852f;

// The speed formulas divide by gear ratio times axle coefficient, so a zero in either rules the
// gear out.
bool gearUsable(const _Car_V_STR& rec, int gear) {
    return gear >= 0 && gear < kTechGearCount && rec.gears[gear] != 0.0f && rec.rearAxleCoeff != 0.0f;
}

}  // namespace

// Rises from 0 at standstill toward k / 2 at high speed; v = 20 with k = 0.1 gives about 0.028.
float rollingFactor(float v, float k) {
    return k * v / (v + 20.0f) * (v + 6.0f) / (2.0f * (v + 3.0f));
}

// The result is negative for positive t and coefficients, as drag opposes the engine; pedal must
// not be negative because of the root.
float engineDragCurve(float t, float k1, float k2, float pedal) {
    return -t * k1 - std::sqrt(pedal) * t * k2;
}

float torqueCurve(float t, float wm, float c, float d) {
    // The floor of a tenth of wm keeps some torque at standstill: t = 0 is treated as 0.1 wm.
    float h = t > 0.1f * wm ? t : 0.1f * wm;
    float q = std::fabs(h - wm) / wm;
    float torque = std::exp(-(q * q * q * q)) * c / d;
    // Both extra factors are 1 at h = wm, so the two halves of the curve meet without a jump. At
    // 0.5 wm the torque is about 0.69 of c / d; at 2 wm the exponential alone leaves about 0.37.
    if (h < wm) torque *= std::sqrt(std::sin(1.5707963f * h / wm)) * std::pow(h / wm, 0.2f);
    return torque;
}

float throttleBlend(float full, float drag, float throttle) {
    float th = throttle < 0.0f ? 0.0f : (throttle > 1.0f ? 1.0f : throttle);
    return (1.0f - th) * drag + th * full;
}

float wheelForce(const _Car_V_STR& rec, float torque, int gear) {
    return rec.gears[gear] * rec.rearAxleCoeff * torque / rec.rwheel;
}

float roadResistance(const _Car_V_STR& rec, float v, float mass) {
    float press = 0.033f * rec.airPressCoeff * v;
    // The cap means this term can at most double the rolling part.
    if (press > 1.0f) press = 1.0f;
    return rec.airResistCoeff * v * v + 10.0f * mass * rollingFactor(v, 0.1f) * (1.0f + press);
}

float maxSpeedInGear(const _Car_V_STR& rec, int gear, float mass, float* tach) {
    *tach = 0.0f;
    if (!gearUsable(rec, gear)) return 0.0f;
    float wm = rec.tachWithMaxPower;
    // Distance travelled per engine revolution: the wheel circumference divided by the total
    // ratio, whose sign is dropped.
    float perRev = kTwoPi * rec.rwheel / std::fabs(rec.gears[gear] * rec.rearAxleCoeff);
    float best = 0.0f;
    float h = 0.0f;
    int step = 5;
    // Tries 0.5 wm to 2.9 wm in steps of 0.1 wm and stops at the first one where the resistance
    // exceeds the wheel force.
    for (; step < 30; ++step) {
        h = wm * (0.1f * static_cast<float>(step));
        float v = h * perRev;
        float force = std::fabs(wheelForce(rec, torqueCurve(h, wm, rec.maxRotMomentum, 1.0f), gear));
        if (roadResistance(rec, v, mass) > force) break;
        best = v;
    }
    if (step == 5) return 0.0f;  // cannot pull the gear at 60 % of wm
    *tach = step < 30 ? h : wm * 3.0f;
    return best;
}

float topSpeed(const _Car_V_STR& rec, float mass, int* gear, float* tach) {
    float best = 0.0f;
    *gear = 0;
    *tach = 0.0f;
    // Index 2 is gear number 1 in the fuel functions, which subtract 1 from the index.
    for (int n = 2; n <= rec.maxGear && n < kTechGearCount; ++n) {
        float t = 0.0f;
        float v = maxSpeedInGear(rec, n, mass, &t);
        if (v > best) {
            best = v;
            *gear = n;
            *tach = t;
        }
    }
    return best;
}

float economyGear(const _Car_V_STR& rec, float mass, int* gear, float* tach, float* throttle) {
    float wm = rec.tachWithMaxPower;
    if (gearUsable(rec, *gear)) {
        // At wm torqueCurve with d = 1 returns maxRotMomentum itself, so the loop below blends
        // that directly with this closed-pedal drag.
        float drag = engineDragCurve(wm, rec.engineFriction, 0.0f, 0.0f);
        for (int k = *gear; k >= 3; --k) {
            if (k >= kTechGearCount || rec.gears[k] == 0.0f) continue;
            float v = wm * kTwoPi * rec.rwheel / std::fabs(rec.gears[k] * rec.rearAxleCoeff);
            float resistance = roadResistance(rec, v, mass);
            // Takes the first throttle from 0 to 0.95, in steps of 0.05, that beats the
            // resistance; if none does, the next lower gear is tried, down to index 3.
            for (int i = 0; i < 20; ++i) {
                float h = 0.05f * static_cast<float>(i);
                if (std::fabs(wheelForce(rec, throttleBlend(rec.maxRotMomentum, drag, h), k)) > resistance) {
                    *gear = k;
                    *tach = wm;
                    *throttle = h;
                    return v;
                }
            }
        }
    }
    *gear = 0;
    *tach = 0.0f;
    *throttle = 0.0f;
    return 0.0f;
}

float topSpeedFuel(const _Car_V_STR& rec, float mass, int* gear, float* tach, float* speed, float* range) {
    float v = topSpeed(rec, mass, gear, tach);
    *speed = v;
    // On this return *range is left unwritten and *gear stays 0.
    if (!(v > 0.0f)) return 0.0f;
    // The divisor is the distance on one tank, shortened as the engine turns faster than wm. With
    // tank 60, v 50, fuelTime 10000 and tach at wm it is 500, so use is 0.12 and *range 500.
    float use = rec.tank / (v * rec.fuelTime * 0.001f / (*tach / rec.tachWithMaxPower));
    *range = rec.tank / use;
    *gear -= 1;
    return use;
}

float cruiseFuel(const _Car_V_STR& rec, float mass, int* gear, float* tach, float* speed, float* range,
                 float* throttle) {
    float v = economyGear(rec, mass, gear, tach, throttle);
    *speed = v;
    if (!(v > 0.0f)) return 0.0f;
    // Use scales with throttle: half throttle halves it and doubles the range.
    float use = *throttle * rec.tank / (v * rec.fuelTime * 0.001f / (*tach / rec.tachWithMaxPower));
    *range = rec.tank / use;
    *gear -= 1;
    return use;
}
