// The cockpit head motion: the driver's head leans with the truck's
// acceleration, sways in curves, rises and falls with the wheels and tilts
// with the bumps of single wheels; smoothed by powers of a factor per
// 0.1 s so that it does not depend on the frame rate.
#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/head_motion.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

namespace {

// Radians of tilt per unit of acceleration: 8 units give 0.04, just under the pitch limit, while
// lean may grow to about 17.5 units before its limit cuts in.
constexpr float kAccelShare = 0.005f;
constexpr float kLightShare = 0.3f;
constexpr float kPitchLimit = 0.04363323f;  // 2.5 degrees
constexpr float kLeanLimit = 0.08726646f;   // 5 degrees
constexpr float kLiftShare = 0.3f;
constexpr float kLiftLimit = 0.3f;
constexpr float kTiltReach = 0.7f;
constexpr float kSlowSpeed = 3.0f;
constexpr float kShiftXLimit = 0.2f;
constexpr float kShiftYLimit = 0.087f;

}  // namespace

// Gathers what the step needs, so that the step itself never touches the vehicle. Entries past the
// wheels in use keep a lift of 0 and so add nothing to the tilt.
HeadMotionInputs headMotionInputs(const _Vehicle& vehicle, const _Car_V& m) {
    HeadMotionInputs in;
    in.bodyAccel = m.shownAcceleration;
    in.speed = m.shownSpeed;
    in.forwardSpeed = m.shownVel;
    const int wheels = std::min(kHeadWheels, m.wheelsInUse());
    for (int i = 0; i < wheels; ++i) {
        in.wheelPos[i] = m.restPoint[i];
        in.wheelLift[i] = m.bumpShown[i];
    }
    in.lightClass = m.cmd.lightVehicle;
    in.modeWord = vehicle.modeWord;
    return in;
}

qvMatrix stepHeadMotion(const HeadMotionInputs& in, float dt, HeadMotionState& st) {
    float pitch = in.bodyAccel.y * kAccelShare;
    float lean = in.bodyAccel.x * kAccelShare;
    // Raising to 10 * dt makes the decay independent of step length: one step of 0.1 s keeps 0.8
    // of the old value, and two of 0.05 s keep 0.894 each, again 0.8.
    const float k = std::pow(0.8f, 10.0f * dt);
    const float v = std::fabs(in.speed);
    // The base is 1 at standstill, so lift and tilt then hold their old values; it is 0.95 at
    // speed 5 and nears 0.9 at high speed, where bumps come through faster.
    const float k2 = std::pow(0.9f + 0.1f * (1.0f - v / (v + 5.0f)), 10.0f * dt);
    if (in.lightClass != 0 || in.modeWord == 1) {
        pitch *= kLightShare;
        lean *= kLightShare;
    }
    pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
    lean = std::clamp(lean, -kLeanLimit, kLeanLimit);
    st.motion[0] = (1 - k) * pitch + k * st.motion[0];
    st.motion[1] = k * st.motion[1] + (1 - k) * lean;

    qvVector C;
    float L = 0;
    for (int i = 0; i < kHeadWheels; ++i) {
        const float lift = in.wheelLift[i];
        L += lift;
        const qvVector& p = in.wheelPos[i];
        const float d = std::sqrt(p.x * p.x + p.y * p.y);
        // A wheel on the vertical axis has no lever to tilt the head, and
        // asin's argument is kept within 1.
        if (d < kTinyLength) continue;
        const float r = kTiltReach / d;
        const float s = std::clamp(r * lift, -1.0f, 1.0f);
        // The cross product has length d, so the wheel's distance cancels against one r. With d =
        // 1.4 and lift 0.1, r is 0.5, s is 0.05 and the wheel adds about 0.07. Equal lifts at
        // opposite positions cancel out.
        C += cross(qvVector(0, 0, 1), p) * (2.0f * std::asin(s) * r);
    }
    const float F = std::clamp(L * kLiftShare, -kLiftLimit, kLiftLimit);
    st.roll = k2 * st.roll + (1 - k2) * F;
    if (in.forwardSpeed < kSlowSpeed) C = C * std::fabs(in.forwardSpeed * 0.33333334f);
    C.x = std::clamp(C.x, -kShiftXLimit, kShiftXLimit);
    C.y = std::clamp(C.y, -kShiftYLimit, kShiftYLimit);
    st.shift = st.shift * k2 + C * (1 - k2);
    const float R = -st.motion[0] - st.shift.x;
    const float D = st.motion[1] - st.shift.y;
    // The head shifts with its tilt, and the squared term lowers it whichever way it leans: R =
    // 0.02 alone gives -0.08 along y and -0.0016 in height.
    return multiplyMatrix(multiplyMatrix(rotationX(R), rotationY(0.1f * D)),
                          translationMatrix(4 * D, -4 * R, st.roll - 4 * (D * D + R * R)));
}

void _Viewer::stepHeadMotion() {
    _Vehicle* vehicle = liveVehicle();
    _Car_V* m = vehicle ? vehicle->physicalModel() : nullptr;
    if (!m) {
        head_M = qvMatrix();
        return;
    }
    float* motion = viewerLink().cabHeadMotion();
    HeadMotionState st;
    st.motion[0] = motion[0];
    st.motion[1] = motion[1];
    st.roll = head_roll;
    st.shift = head_shift;
    // The leading :: is required, as the member of the same name hides the free function.
    head_M = ::stepHeadMotion(headMotionInputs(*vehicle, *m), physicsDt(), st);
    motion[0] = st.motion[0];
    motion[1] = st.motion[1];
    head_roll = st.roll;
    head_shift = st.shift;
}

qvMatrix* _Viewer::cockpitHeadMatrix(qvMatrix* out) {
    ViewerLink& link = viewerLink();
    if (link.textureClass() != 0) {
        const SurfaceRect full{0, kViewTopMargin, link.screenWidth(), link.screenHeight()};
        if (!(link.viewRect() == full)) link.setViewRect(full);
    }
    *out = cab_M;
    return out;
}
