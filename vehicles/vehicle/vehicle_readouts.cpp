// The model's readouts, the tyre noise, and both in the replicated record
// and the instrument block.
#include "vehicles/vehicle/vehicle_readouts.h"

#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "physics/hit_records.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/net_veh_in.h"

namespace {

constexpr float kFullSlipAngle = 0.349f;  // about 20°: a wheel sliding this far squeals fully
// The reciprocal of kFullSlipAngle, so the slip share reaches 1 just where the cap takes over;
// change the two together.
constexpr float kSlipAngleGain = 2.8653295f;
constexpr float kSlideShare = 0.3f;
constexpr float kQuietSpeed = 5.0f;  // forward speeds up to it (and reversing) squeal at 0.3
constexpr float kLoudSpeed = 20.0f;
constexpr float kQuietFactor = 0.3f;
// The rise from 0.3 to 1 spread over the speeds from 5 to 20, 0.7 / 15; it has to follow if any of
// those four values changes.
constexpr float kSpeedFactorSlope = 0.0466667f;
constexpr float kLeastSlideSpeed = 0.5f;  // slides below it in the ground plane are silent
constexpr float kSpinShare = 0.15f;
constexpr float kSoftPitch = 0.7f;
constexpr float kHardPitch = 1.0f;
constexpr int kLargestEngineState = 7;  // the record's three bits
constexpr int kLargestGear = 15;        // the record's nibble

// A ramp held flat at both ends and continuous at the joints: at 12.5 it gives 0.3 + 7.5 ·
// 0.0466667 = 0.65.
float speedFactor(float v) {
    if (v < kQuietSpeed) return kQuietFactor;
    if (v > kLoudSpeed) return 1.0f;
    return kQuietFactor + (v - kQuietSpeed) * kSpeedFactorSlope;
}

// +1 on hard ground, −1 on soft, 0 on any other kind.
int groundHardness(int kind) {
    if (kind == 1 || kind == 5) return 1;
    if (kind == 2 || kind == 6) return -1;
    return 0;
}

}  // namespace

void readoutsFromModel(const _Car_V& m, VehicleReadouts& out) {
    out.speed = m.shownSpeed;
    out.engineSpeed = m.shownTach;
    out.engineSpeedDial = m.shownTachDial;
    out.throttle = m.shownThrottle;
    out.brake = m.shownBrake;
    // Fuel is the one readout asked of a tech system; the rest are copies of the model's shown
    // values.
    out.fuel = m.tech[TS_FUEL].state();
    out.gear = m.shownGear;
    out.engineState = m.shownEngineState;
    out.gearBoxDamage = m.shownGearBoxDamage;
    out.steeringDamage = m.shownSteeringDamage;
    out.playerControl = m.shownPlayerDriven;
}

void packReadouts(const VehicleReadouts& r, float tyreNoise, float tyrePitch, _NetVehIn& n) {
    n.I1 = r.speed;
    n.I2 = r.engineSpeed;
    // Sent as a percentage; unpackReadouts multiplies by 0.01 to undo it.
    n.I3 = 100.0f * r.throttle;
    n.I4 = r.brake;
    n.I5 = r.fuel;
    n.I6 = tyreNoise;
    n.I7 = tyrePitch;
    n.S1 = r.gearBoxDamage ? 1 : 0;
    n.S2 = r.steeringDamage ? 1 : 0;
    n.S3 = r.lampsWorking ? 1 : 0;
    n.S5 = r.playerControl ? 1 : 0;
    // Engine state and gear are clamped to the width of their fields, so an out-of-range value
    // arrives as the nearest limit and a negative gear as 0.
    n.engineState = std::clamp(r.engineState, 0, kLargestEngineState);
    n.gearNibble = static_cast<uint8_t>(std::clamp(r.gear, 0, kLargestGear));
}

void unpackReadouts(const _NetVehIn& n, VehicleReadouts& r, float& tyreNoise, float& tyrePitch) {
    r.speed = n.I1;
    // The dial's own value is not packed, so both readouts come from I2.
    r.engineSpeed = r.engineSpeedDial = n.I2;
    r.throttle = n.I3 * 0.01f;
    r.brake = n.I4;
    r.fuel = n.I5;
    r.gear = n.gearNibble;
    r.engineState = n.engineState;
    r.gearBoxDamage = n.S1;
    r.steeringDamage = n.S2;
    r.lampsWorking = n.S3;
    r.playerControl = n.S5;
    tyreNoise = n.I6;
    tyrePitch = n.I7;
}

// Must run before the first fillInstruments, which leaves the tachometer word and the unnamed
// words as they are set here.
void initInstruments(float block[kInstrumentWords]) {
    std::fill(block, block + kInstrumentWords, 0.0f);
    block[kInstrumentTachWord] = 20.0f;
    block[kInstrumentFuel] = 1.0f;
    block[kInstrumentLampsWorking] = 1.0f;
}

void fillInstruments(const VehicleReadouts& r, float tyreNoise, float tyrePitch,
                     float block[kInstrumentWords]) {
    block[kInstrumentSpeed] = r.speed;
    block[kInstrumentEngineSpeed] = r.engineSpeed;
    block[kInstrumentThrottle] = r.throttle;
    block[kInstrumentBrake] = r.brake;
    block[kInstrumentGear] = static_cast<float>(r.gear);
    block[kInstrumentEngineState] = static_cast<float>(r.engineState);
    block[kInstrumentFuel] = r.fuel;
    block[kInstrumentTyreNoise] = tyreNoise;
    block[kInstrumentTyrePitch] = tyrePitch;
    block[kInstrumentGearBoxDamage] = static_cast<float>(r.gearBoxDamage);
    block[kInstrumentSteeringDamage] = static_cast<float>(r.steeringDamage);
    block[kInstrumentPlayerControl] = static_cast<float>(r.playerControl);
    block[kInstrumentLampsWorking] = static_cast<float>(r.lampsWorking);
}

TyreNoise tyreNoiseOf(const TyreNoiseWheel* wheels, int count, float groundSpeed, float forwardSpeed) {
    TyreNoise out;
    int A[kTechWheelSlots] = {}, B[kTechWheelSlots] = {};
    bool anyA = false, anyB = false;
    // Keeps the indices inside the fixed arrays; slots past the count stay 0 and add nothing to
    // the sums below.
    count = std::clamp(count, 0, kTechWheelSlots);
    for (int i = 0; i < count; ++i) {
        A[i] = wheels[i].counts && wheels[i].sliding ? 1 : 0;
        B[i] = wheels[i].counts && wheels[i].spinning ? 1 : 0;
        anyA = anyA || A[i];
        anyB = anyB || B[i];
    }
    // Slides alone need some ground speed, but one spinning wheel is enough even at a standstill.
    if (!((anyA && groundSpeed > kLeastSlideSpeed) || anyB)) return out;
    float s = 0;
    for (int i = 0; i < count; ++i) {
        const float a = std::fabs(wheels[i].slipAngle);
        const float f = a > kFullSlipAngle ? 1.0f : a * kSlipAngleGain;
        s += static_cast<float>(A[i]) * f * kSlideShare;
    }
    // The slip sum s enters twice, once scaled by speed and once whole. Wheels 0 and 1 add their
    // fixed share only when both slide. Wheel 2 sliding alone at 0.1745 and forward speed 12.5: s
    // = 0.15, total = 0.0975 + 0.9 + 0.15 = 1.1475, level about 0.34.
    const float total = speedFactor(forwardSpeed) * s +
                        3 * (0.06f * static_cast<float>(A[0] * A[1]) + 0.3f * static_cast<float>(A[2]) +
                             0.2f * static_cast<float>(A[3])) +
                        kSpinShare * static_cast<float>(B[0] + B[1] + B[2] + B[3]) + s;
    int sumA = 0, sumB = 0;
    for (int i = 0; i < count; ++i) {
        // From here A holds hardness instead of a 0/1 flag, so this must come after the total,
        // which multiplies by the flags.
        if (A[i]) A[i] = groundHardness(wheels[i].groundKind);
        sumA += A[i];
        sumB += B[i];
    }
    if (sumA == 0 && sumB == 0) return out;
    out.written = true;
    // The sign of the sum lets the majority of sliding wheels choose the pitch; spinning alone
    // leaves it at 0 and gets the hard pitch.
    out.pitch = sumA < 0 ? kSoftPitch : kHardPitch;
    out.level = std::fmin(1.0f, 0.3f * total);
    return out;
}

// Fills only the first n entries and returns n, which is the count to hand to tyreNoiseOf.
int tyreNoiseWheels(const _Car_V& m, int physicalWheels, TyreNoiseWheel out[kTechWheelSlots]) {
    const int n = std::clamp(physicalWheels, 0, std::min(kTechWheelSlots, static_cast<int>(MAX_W)));
    for (int i = 0; i < n; ++i) {
        TyreNoiseWheel& w = out[i];
        const SurfaceRecord ground = surfaceRecordOf(m.wheel[i].query.hitTag);
        // Sliding and spinning are stored unfiltered below; this flag is what makes tyreNoiseOf
        // ignore them.
        w.counts = !m.wheelOff[i] && modelWheelTouches(m, i) && ground.type == 1;
        w.sliding = m.shownWheelSliding[i] != 0;
        w.spinning = m.shownWheelSpin[i] != 0;
        w.slipAngle = m.shownSlipAngle[i];
        w.groundKind = ground.kind;
    }
    return n;
}
