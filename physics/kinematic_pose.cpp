// The pose of the single-pass step, built from the wheels' ground contacts
// rather than integrated: resting on all wheels the body follows the
// ground's slope and leans with the acceleration and the cornering; with
// some wheels hanging over an edge it tips toward them.
#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "physics/step_tuning.h"
#include "physics/wheel_figures.h"
#include "platform/crt.h"

float poseBlendBase = 0.5f;
float tipRate = 0.2f;

namespace {

constexpr float kLeanPerAccel = 0.0109f;  // radians per m/s² of felt acceleration
constexpr float kMaxLean = 0.0435f;       // about 2.5°
constexpr float kPitchLeanShare = 0.2f;   // a lorry pitches less than it rolls
constexpr float kTippingDepth = 1.0f;     // hanging wheels this high above ground tip the body
constexpr float kFastTipDepth = 3.0f;
constexpr float kTipSlide = 10.0f;      // how fast the body slides toward the edge
constexpr float kTipSink = 0.6f;        // and sinks on its support, m/s
constexpr float kTipFreeSpeed = 10.0f;  // faster than this the body keeps its own velocity

float clamp01(float x) {
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

}  // namespace

qvMatrix& _Car_V::kinematicPose(qvMatrix& out) {
    const qvMatrix M = pos;
    if (allWheelsOff) {
        out = M;  // free flight
        return out;
    }
    const float dt = physicsDt();
    const qvVector& n = upNormal;
    const qvVector& H = heading;
    const qvVector Xw = M.row[0];

    if (!anyWheelOff || maxContactExt < kTippingDepth) {
        // Resting on all wheels: lean against the acceleration in the ground
        // plane (the slope's pull included), follow the ground.
        const qvVector a = mass > 0.0f ? (wheelForceSum + steeringForce) / mass : qvVector();
        const qvVector Q = (gravity - n * gravity.z) - a;
        const qvVector c = cross(cross(n, Q), n);
        const float cLength = length(c);
        const float tilt = std::fmin(cLength * kLeanPerAccel, kMaxLean);
        const qvVector d = cLength > 0.01f ? c / cLength : H;
        const float pitchLean = dot(H, d) * tilt * kPitchLeanShare;
        const float rollLean = dot(cross(cross(n, Xw), n), d) * tilt;
        const float pitchGround = static_cast<float>(-platform::crtAsin(H.z));
        const float rollGround = static_cast<float>(-platform::crtAsin(cross(H, n).z));
        const float yaw = -std::atan2(forwardAxis.x, forwardAxis.y);
        double x, y, z, ya, pitch, roll;
        matrixToPosAngles(M, x, y, z, ya, pitch, roll);
        const double b = std::pow(static_cast<double>(poseBlendBase), 10.0 * dt);
        const double newPitch = b * pitch + (1.0 - b) * (pitchGround + pitchLean);
        const double newRoll = b * roll + (1.0 - b) * (rollGround + rollLean);
        const qvVector place =
            projectOntoPlane(groundPoint, n,
                             qvVector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z))) +
            n * rideHeight;
        out = matrixFromPosAngles(place, yaw, newPitch, newRoll);
        return out;
    }

    // Tipping over an edge: about the line through the wheels' centre, toward
    // the side that hangs, sliding off the supporting wheels' ground.
    qvVector centre;
    float meanSoft = 0.0f;
    const int count = NUM_W < MAX_W ? NUM_W : MAX_W;
    for (int i = 0; i < count; ++i) {
        centre += T.attach[i] - unitZ * T.rw[i];
        meanSoft += suspSoft[i];
    }
    centre *= 0.25f;
    meanSoft *= 0.25f;
    const qvVector* g[4] = {&wheel[0].normal, &wheel[1].normal, &wheel[2].normal, &wheel[3].normal};
    float lo = 0.0f, hi = 0.0f;
    qvVector support, d;
    auto pair = [&](int a, int b) {
        lo = std::fmin(contactExt[a], contactExt[b]);
        hi = std::fmax(contactExt[a], contactExt[b]);
    };
    if (frontWheelsOff) {
        pair(0, 1);
        support = (*g[2] + *g[3]) * 0.5f;
        d = H;
    } else if (leftWheelsOff) {
        pair(0, 2);
        support = (*g[1] + *g[3]) * 0.5f;
        d = cross(support, H);
    } else if (rightWheelsOff) {
        pair(1, 3);
        support = (*g[0] + *g[2]) * 0.5f;
        d = cross(H, support);
    } else if (rearWheelsOff) {
        pair(2, 3);
        support = (*g[0] + *g[1]) * 0.5f;
        d = -H;
    } else {
        // One wheel hangs: the body tips toward that corner.
        static constexpr int kOthers[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
        const qvVector corner[4] = {H - Xw, H + Xw, -H - Xw, -H + Xw};
        for (int k = 0; k < 4; ++k) {
            if (!wheelOff[k]) continue;
            lo = hi = contactExt[k];
            support = (*g[kOthers[k][0]] + *g[kOthers[k][1]] + *g[kOthers[k][2]]) * 0.33f;
            d = corner[k];
            break;
        }
    }
    const float sLo = clamp01(lo - meanSoft);
    const float sHi = clamp01(hi);
    const qvVector axis = rotate(cross(support, d), invPos);
    qvVector v = d * (kTipSlide * sLo * dt) - support * (kTipSink * dt);
    if (v.z > 0.0f) v.z = 0.0f;
    if (speed < kTipFreeSpeed) V = V0 + v;
    v -= support * (kTipSink * dt);
    const float rate = maxContactExt < kFastTipDepth ? 3.0f * tipRate : tipRate;
    const qvMatrix R = rotationAboutLine(centre, axis, rate * sHi * dt * kPi);
    out = multiplyMatrix(multiplyMatrix(R, M), translationMatrix(v * dt));
    return out;
}
