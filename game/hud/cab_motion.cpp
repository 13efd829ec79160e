// The motion inside the driver's cab.
#include "game/hud/cab_motion.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out where the driver's head points and how the cab moves, from viewer and truck values
// passed in for each step. makeWz turns the head toward a target and stores the angle; chan then
// builds the camera and wheel matrices from it. chan also notes the look times that the next
// makeWz reads, so the two must keep running in step. Filters smooth the seat, tilt and curve
// motion between frames, and outsideView feeds them zeros while the cab is not seen.
constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = 0.01745329f;
// A look aside takes 0.6 s, the way back 0.3 s.
constexpr float kLookRate = 1.6666666f;
// Both rates are one over the time: 1 / 0.6 and 1 / 0.3.
constexpr float kReturnRate = 3.3333333f;
// Turning into curves: a 7.5° dead band, at most 54°.
constexpr float kCurveDeadBand = 0.1308997f;
constexpr float kCurveGain = 0.03f;
constexpr float kCurveLimit = 0.9424778f;
// The side tilt stays within 15 degrees either way; the pitch runs from -7.5 degrees to about 4.6.
constexpr float kTiltLimit = 0.2617994f;
constexpr float kPitchDown = -0.1308997f;
constexpr float kPitchUp = 0.08f;
constexpr float kSeatGain = 0.06f;
constexpr float kSeatLimit = 0.2f;
constexpr float kShiftLimit = 0.1f;
constexpr float kGravity = 9.8f;
// Pi / 24, so that 24 hours make half a turn of the sine.
constexpr double kHourAngle = 0.1308997;

// Eases a share from 0 to 1 along half a sine wave: 0 gives 0, 0.5 gives 0.5, 1 gives 1, with no
// jump in speed at the ends. Beyond that range the curve turns back, so callers pass shares below
// 1.
float smooth(float s) {
    return (std::sin((s - 0.5f) * kPi) + 1.0f) * 0.5f;
}

// Rounding can push a unit axis component just past 1, where asin would give NaN.
float safeAsin(float v) {
    return std::asin(std::clamp(v, -1.0f, 1.0f));
}

// The seat's give from one acceleration: squared with its sign, limited.
float seatGive(float s) {
    // Small pushes fade and large ones saturate: 0.3 gives 0.09, -0.3 gives -0.09, and 0.5 would
    // give 0.25 but stops at 0.2.
    return std::clamp(s * std::abs(s), -kSeatLimit, kSeatLimit);
}

}  // namespace

// At x = 0.5 the weight is 0.8 * 0.75 = 0.6. The min keeps it from going negative when |x| exceeds
// 1.
float cabTiltWeightX(float x) {
    return 0.8f * (1.0f - std::min(x * x, 1.0f));
}

float cabTiltWeightY(float y) {
    return 0.5f * (1.0f - std::min(y * y, 1.0f));
}

// Squaring the sine makes morning and evening alike: hours 6 and 18 both give 0.75.
float cabAmbientLevel(double hour) {
    const double s = std::sin(hour * kHourAngle);
    return static_cast<float>(0.5 + 0.5 * s * s);
}

CabMotion::CabMotion()
    : tiltFilter(filterWeightLinear, 0.3f),
      seatFilterZ(filterWeightLinear, 1.0f, filterWeightLinear),
      seatFilterY(filterWeightLinear, 0.5f, filterWeightLinear),
      curveFilter(filterWeightLinear, 0.6f) {}

void CabMotion::reset() {
    headMotion_[0] = headMotion_[1] = 0;
    lookStart = 0;
    // Times this far back put both return shares well past 1, so makeWz takes the head as already
    // straight.
    negLookTime = posLookTime = -1000.0f;
    negLookSpan = posLookSpan = 0;
    curveFilter.fill(0, 0);
}

void CabMotion::settle(float now) {
    tiltFilter.fill(now, 0);
    seatFilterZ.fill(now, 0);
    seatFilterY.fill(now, 0);
    curveFilter.fill(0, 0);
}

// Exactly seven values are read. The first must not be below the last, because makeWz uses them as
// the upper and lower bounds of a clamp.
void CabMotion::setNeckAngles(const float angles[7]) {
    std::copy(angles, angles + 7, neckAngles);
}

float CabMotion::makeWz(float t, float dt, const CabViewerState& viewer, const CabVehicleState* curve) {
    if (!viewer.hasVehicle) return 0;
    // k is half a turn per second over this frame. A look aside moves its target at least k / 2
    // past the present angle, and the head itself turns by at most 2 * k, a full turn per second.
    const float k = kPi * dt;
    const float a0 = neckAngles[0], a3 = neckAngles[3], a6 = neckAngles[6];
    const float s = (t - lookStart) * kLookRate;
    const float u = s < 1 ? smooth(s) : 1;
    float target;
    if (viewer.lookStep < 0) {
        target = std::max(kDegree * (a3 + (a0 - a3) * u), headTurn_ + k / 2);
    } else if (viewer.lookStep > 0) {
        target = std::min(kDegree * (a3 + (a6 - a3) * u), headTurn_ - k / 2);
    } else {
        // The way back starts where the look had got to. After a look of 0.3 s, a is 0.5, so p
        // starts at 0.5 and reaches 1 in 0.15 s; after 0.6 s or more it starts at 0 and takes the
        // full 0.3 s.
        const float a = std::min(posLookSpan * kLookRate, 1.0f);
        const float b = std::min(negLookSpan * kLookRate, 1.0f);
        const float p = (t - posLookTime) * kReturnRate + 1 - a;
        const float q = (t - negLookTime) * kReturnRate + 1 - b;
        if (p > 1 && q > 1)
            target = kDegree * a3;
        else if (p < 1)
            target = kDegree * (a6 + (a3 - a6) * smooth(p));
        else
            target = kDegree * (a0 + (a3 - a0) * smooth(q));
    }
    if (curve) {
        // Subtracting the dead band, rather than just testing it, lets the turn grow from zero at
        // its edge. Steering of 0.3 gives c = -0.169, which at speed 10 settles to about -0.05
        // radians.
        float c = -curve->steeringAngle;
        if (c > kCurveDeadBand)
            c -= kCurveDeadBand;
        else if (c < -kCurveDeadBand)
            c += kCurveDeadBand;
        else
            c = 0;
        curveFilter.addval(c, "makeWz");
        target += std::clamp(curveFilter.value() * curve->speed * kCurveGain, -kCurveLimit, kCurveLimit);
    }
    // The curve's share was added after the look, so the sum is held to the neck's range before
    // the head moves.
    target = std::clamp(target, kDegree * a6, kDegree * a0);
    headTurn_ += std::clamp(target - headTurn_, -2 * k, 2 * k);
    return headTurn_;
}

// While the look is straight, lookStart keeps moving to now, so it marks the last straight moment
// once a look begins. The span then grows with each step until the look ends.
void CabMotion::noteLook(float t, int lookStep) {
    if (lookStep < 0) {
        negLookTime = t;
        negLookSpan = t - lookStart;
    } else if (lookStep > 0) {
        posLookTime = t;
        posLookSpan = t - lookStart;
    } else {
        lookStart = t;
    }
}

qvMatrix CabMotion::viewMatrix(bool accelerator, bool forMotion, const CabViewerState& viewer,
                               float dashValue) const {
    if (!viewer.hasVehicle) return qvMatrix();
    const qvMatrix z = translationMatrix(0, 0, dashValue);
    if (accelerator) {
        const float a = -headTurn_;
        qvMatrix r;
        // The view's tilt fades out as the head turns aside.
        if (!forMotion) r = rotationX(viewer.viewTilt * (std::abs(a) > kPi / 2 ? 0.0f : std::cos(a)));
        return multiplyMatrix(viewer.headM, multiplyMatrix(multiplyMatrix(r, rotationZ(a)), z));
    }
    // Without an accelerator the head does not glide: the five look steps map to fixed turns of
    // -90, -42, 0, 30 and 90 degrees. The clamp keeps the index within 0 to 4.
    static constexpr float kTurns[5] = {-kPi / 2, -0.7330383f, 0.0f, 0.5235988f, kPi / 2};
    const float theta = kTurns[std::clamp(viewer.lookStep, -2, 2) + 2];
    const qvMatrix inner = multiplyMatrix(
        multiplyMatrix(multiplyMatrix(viewer.tiltM, rotationX(-0.25f * dashValue)), rotationZ(theta)), z);
    return multiplyMatrix(viewer.headM, inner);
}

CabMotion::Step CabMotion::chan(float t, const CabViewerState& viewer, const CabVehicleState& v,
                                const qvMatrix& wheelRest) {
    Step out;
    out.wheel = wheelRest;
    if (v.physical) out.wheel = multiplyMatrix(rotationZ(v.wheelValue * kPi / 2), wheelRest);
    noteLook(t, viewer.lookStep);
    // The motion form leaves out the view tilt, which would otherwise be part of the cab camera's
    // matrix.
    qvMatrix c = viewMatrix(true, true, viewer, v.dashValue);
    if (v.physical) {
        const qvVector p = v.placement.transformPoint(viewer.eye);
        const qvVector& w = v.acceleration;
        const qvVector& av = v.angularVelocity;
        const float l = std::sqrt(av.x * av.x + av.y * av.y + av.z * av.z);
        seatFilterZ.addval(seatGive((l * p.z + w.z + kGravity) * kSeatGain), "CabChan.seetAmmortisator#3");
        c.row[3].z += seatFilterZ.value();
        seatFilterY.addval(seatGive((l * p.y + w.y) * kSeatGain * 0.8f), "CabChan.seetAmmortisator#3");
        c.row[3].y += std::clamp(seatFilterY.value(), -kSeatLimit, kSeatLimit);
    }
    if (viewer.options & kCabTiltOption) {
        const float ch = std::abs(std::cos(headTurn_));
        const float x = v.placement.row[0].z, y = v.placement.row[1].z;
        // A side slope x of 0.1 with the head straight gives 0.8 * 0.1002 * 0.792, about 0.063
        // radians. Turning the head aside shrinks it by the cosine.
        const float tilt = std::clamp(0.8f * ch * safeAsin(x) * cabTiltWeightX(x), -kTiltLimit, kTiltLimit);
        tiltFilter.addval(tilt, "CabChan.tilt#2");
        const float ft = tiltFilter.value();
        const float pitch = std::clamp(-(ch * safeAsin(y) * cabTiltWeightY(y)), kPitchDown, kPitchUp);
        // The shifts follow from the angles: with ft at 0.063, sx would be 0.25 and stops at 0.1.
        // sz is zero or negative, since both squares are subtracted.
        const float sx = std::clamp(4 * ft, -kShiftLimit, kShiftLimit);
        const float sy = -4 * pitch;
        const float sz = std::clamp(-4 * (pitch * pitch + ft * ft), -kShiftLimit, kShiftLimit);
        c = multiplyMatrix(multiplyMatrix(multiplyMatrix(rotationX(pitch), rotationY(ft)), c),
                           translationMatrix(sx, sy, sz));
    }
    out.camera = c;
    return out;
}

// Adding zeros instead of refilling lets the seat and tilt fade through their filters.
void CabMotion::outsideView() {
    headMotion_[0] = headMotion_[1] = 0;
    tiltFilter.addval(0, "CabChan.tilt#1");
    seatFilterZ.addval(0, "CabChan.seetAmmortisator#1");
    seatFilterY.addval(0, "CabChan.seetAmmortisator#2");
}
