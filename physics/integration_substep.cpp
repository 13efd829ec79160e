// One sub-step of the full-dynamics integrator, the corrector of the step:
// semi-implicit Euler. The pose moves first with the velocities the last
// sub-step left (the rotation with the mean of the last two angular
// velocities); then every wheel's spring and damper push against the plane
// it stands on, a hub that reaches the ground is lifted out and hits it
// with an impulse, and weight, wheel forces, air and external contacts are
// summed; damping torques may only slow a rotation; last the velocities
// advance (left to the coupled step for a body of a coupled pair).
#include <cmath>

#include "physics/car_v.h"
#include "physics/collision_response.h"
#include "physics/geometry.h"
#include "physics/suspension_law.h"

namespace {

constexpr float kHangingDepth = 10.0f;  // a wheel without a plane hangs this many travels deep
constexpr float kPullTravels = 2.0f;    // a soft wheel still pulls within this many travels
constexpr float kPullPreload = 0.3f;    // the pulling spring's preload, in travels
constexpr float kDamperHold = 0.95f;    // share of the spring the damper may add
constexpr float kHitRestitution = 0.5f;
constexpr float kSlopeSine = 0.000001f;

}  // namespace

_Car_V::WheelGround _Car_V::groundUnderWheel(int i) const {
    const IntegrationState& s = integ;
    const qvVector Zb = s.integrationFrame.row[2];
    const qvVector hub = s.integrationFrame.transformPoint(T.attach[i] - unitZ * T.rw[i]);
    WheelGround g;
    g.contacts = wheel[i].onGround && wheelPrev[i].onGround;
    g.onPlane = g.contacts && wheelGroundPlane(g.point, g.normal, s.integrationFrame,
                                               s.wheelPointStartLocal[i], s.wheelPointPredLocal[i], i);
    if (g.onPlane) {
        g.d = length(hub - g.point);
        if (dot(hub - g.point, Zb) < 0.0f) g.d = -g.d;
    } else {
        // No plane: the wheel hangs far below its travel.
        g.d = kHangingDepth * susp[i];
        g.point = hub - Zb * g.d;
        g.normal = qvVector();
    }
    return g;
}

int _Car_V::integrateSubstep(int) {
    IntegrationState& s = integ;
    const float h = s.substepSecondsLinear;
    const float hr = s.substepSeconds;
    const qvVector& n = upNormal;
    const int count = wheelsInUse();
    const bool light = cmd.lightVehicle != 0;
    const bool softTyres = light || tyreUpgradeLevel() == 1;

    // A. The wheel forces at the state the last sub-step left; the first
    // sub-step takes the prediction's.
    if (s.substepIndex > 1) {
        const qvVector gv = projectOntoPlane(qvVector(), n, s.sV);
        const qvVector hs = normalize(projectOntoPlane(qvVector(), n, s.integrationFrame.row[1]));
        wheelFrames(steerMatrix, s.integrationFrame, s.integrationInverse, gv, s.sL, dot(gv, hs), hs);
        kinematicTurn();
        float loads[MAX_W] = {};
        for (int i = 0; i < count; ++i) loads[i] = softTyres ? std::fabs(s.springForce[i]) : s.springForce[i];
        make_frs(loads);
        wheelLongitudinalForces(loads);
        for (int i = 0; i < count; ++i) {
            rollingForce[i] = qvVector();
            rollingForceValue[i] = 0.0f;
            if (wheel[i].onGround && !wheelOff[i]) rollingResistance(wheelQuery[i], i, 0, loads[i]);
        }
        qvVector F, Tq, ground = gv;
        sumWheelForces(F, Tq);
        limitStepForces(F, Tq, ground, s.sL, hr);
        frictionForce = F;
        frictionTorque = Tq;
        sumTraction();
        s.wheelForcePart = wheelForceSum;
        s.wheelTorquePart = torqueSum;
    }

    // B. The pose.
    s.elapsed += h;
    s.integrationFramePrev = s.integrationFrame;
    poseFromPrevious(h, s.sV + platformVelocity);

    // C. The suspension. First every wheel's ground and the depth d of its
    // hub above it (negative below).
    WheelGround ground[MAX_W];
    for (int i = 0; i < count; ++i) ground[i] = groundUnderWheel(i);

    // Hubs below the ground are hard hits. The body is lifted out by the
    // deepest of them, and they all count, whatever the order of the wheels:
    // a body landing flat on an axle must not roll because one of its
    // wheels was looked at first.
    bool hit[MAX_W] = {};
    float lift = 0.0f;
    for (int i = 0; i < count; ++i) {
        const WheelGround& g = ground[i];
        if (!g.onPlane || g.d > susp[i] || !(light ? g.d < -susp[i] : g.d < 0.0f)) continue;
        hit[i] = true;
        lift = std::fmax(lift, -g.d);
    }
    if (lift > 0.0f) {
        s.integrationFrame = multiplyMatrix(s.integrationFrame, translationMatrix(0.0f, 0.0f, lift));
        s.integrationInverse = inverse(s.integrationFrame);
        for (int i = 0; i < count; ++i)
            if (!hit[i]) ground[i] = groundUnderWheel(i);
    }

    float along[MAX_W] = {};    // spring force along the ground normal
    float damping[MAX_W] = {};  // damper force along it
    const qvVector Zb = s.integrationFrame.row[2];
    for (int i = 0; i < count; ++i) {
        s.suspensionCompressionPrev[i] = s.suspensionCompression[i];
        s.springForce[i] = 0.0f;
        float damper = 0.0f;
        const WheelGround& g = ground[i];
        const float d = g.d;
        s.wheelGroundPoint[i] = g.point;
        const float c = dot(g.normal, Zb);
        const float sine = std::sqrt(std::fmax(0.0f, 1.0f - c * c));

        if (hit[i]) {
            // The hub stands on the ground with the spring fully
            // compressed; the impulse follows below.
            if (i == 0) steerKick = static_cast<int>(static_cast<float>(steerKick) + 100.0f * d);
            if (i == 1) steerKick = static_cast<int>(static_cast<float>(steerKick) - 100.0f * d);
            s.suspensionCompression[i] = 0.0f;
            lastHitSubstep = s.substepIndex;
            s.springForce[i] = progressiveSpringForce(ks[i], suspSoft[i], 0.0f);
            wheelOff[i] = 0;
        } else if (d > susp[i] || !g.contacts) {
            // Hanging; a soft wheel near its ground still pulls toward it.
            wheelOff[i] = 1;
            if (softTyres && d < kPullTravels * susp[i] && g.contacts) {
                const float spring = light ? -2.0f * d * std::fabs(d) * ks[i] / susp[i]
                                           : 2.0f * ((susp[i] - d) - kPullPreload * susp[i]) * ks[i];
                s.springForce[i] = spring;
                const qvVector& P = T.attach[i];
                const float v = s.sWb.x * P.y - s.sWb.y * P.x + s.sV.z;
                damper = damperForce(v, T.restLoad[i], kDamperHold * std::fabs(spring), -std::fabs(spring));
                wheelOff[i] = 0;
            }
            s.suspensionCompression[i] = susp[i];
        } else {
            // On the ground: a progressive spring and a damper.
            wheelOff[i] = 0;
            s.suspensionCompression[i] = d;
            const float spring = progressiveSpringForce(ks[i], suspSoft[i], d);
            s.springForce[i] = spring;
            const float v = (s.suspensionCompression[i] - s.suspensionCompressionPrev[i]) / h;
            damper = damperForce(v, T.restLoad[i], kDamperHold * spring, -spring);
        }

        float normalForce = s.springForce[i] + damper;
        if (!light && tyreUpgradeLevel() == 0 && normalForce < 0.0f) normalForce = 0.0f;
        along[i] = c * s.springForce[i];
        damping[i] = c * damper;
        // A plane too steep for the surface's friction lets the wheel slide.
        if (std::fabs(sine) > kSlopeSine && (along[i] + damping[i]) * surfaceGrip[i] < normalForce * sine)
            wheelSliding[i] = 1;
    }

    // The hits strike together, as one impulse against their mean normal
    // at the point of their footprint nearest below the centre of mass:
    // a single hub is struck where it stands, an axle at the point of the
    // axle abeam the centre, a landing on every wheel straight below the
    // centre. So a flat landing stops the fall without a roll or a pitch
    // that taking the wheels one by one in their order would give it.
    if (lift > 0.0f) {
        qvVector low(1e30f, 1e30f, 0.0f), high(-1e30f, -1e30f, 0.0f), normal;
        float depthSum = 0.0f;
        int hits = 0;
        for (int i = 0; i < count; ++i) {
            if (!hit[i]) continue;
            const qvVector b = s.integrationInverse.transformPoint(ground[i].point);
            low = qvVector(std::fmin(low.x, b.x), std::fmin(low.y, b.y), 0.0f);
            high = qvVector(std::fmax(high.x, b.x), std::fmax(high.y, b.y), 0.0f);
            depthSum += b.z;
            normal += ground[i].normal;
            ++hits;
        }
        const qvVector footprint(std::fmin(std::fmax(0.0f, low.x), high.x),
                                 std::fmin(std::fmax(0.0f, low.y), high.y),
                                 depthSum / static_cast<float>(hits));
        const qvVector point = s.integrationFrame.transformPoint(footprint);
        normal = normalize(normal);
        const qvVector before = s.sV;
        perform_smooth_collisionM(point, normal, s.integrationFrame, s.integrationInverse, mass,
                                  kHitRestitution, 0.0f, before, s.sWb, I, s.sV, s.sWb);
        const float share = mass * dot(s.sV - before, normal) / static_cast<float>(hits);
        for (int i = 0; i < count; ++i)
            if (hit[i]) hardHitImpulse[i] = static_cast<int>(static_cast<float>(hardHitImpulse[i]) + share);
        s.sLb = mulComponents(s.sWb, I);
        s.sL = rotate(s.sLb, s.integrationFrame);
    }

    // D. The forces.
    bool any = false, all = count > 0;
    for (int i = 0; i < count; ++i) {
        any = any || wheelOff[i] != 0;
        all = all && wheelOff[i] != 0;
    }
    anyWheelOff = any;
    allWheelsOff = all;
    qvVector suspension;
    for (int i = 0; i < count; ++i) suspension += ground[i].normal * (along[i] + damping[i]);
    s.wheelForcePart = rotate(s.wheelForcePart, s.substepRotation);
    s.forceTotal = suspension + s.weightS + s.wheelForcePart + s.aeroForce;

    qvVector contactForce, Tc, Td;
    for (int k = 0; k < cmd.contactCount && k < kMaxCarContacts; ++k) {
        contactForce += cmd.contactForce[k] + cmd.contactThird[k];
        Tc += cross(cmd.contactPoint[k], rotate(cmd.contactForce[k], s.integrationInverse));
        Td += cross(cmd.contactPoint[k], rotate(cmd.contactThird[k], s.integrationInverse));
    }
    for (int j = 0; j < cmd.pairCount && j < kMaxCarContacts; ++j) {
        Tc += cmd.pairA[j];
        Td += cmd.pairB[j];
    }
    s.contactForcePart = contactForce;
    s.forceTotal += contactForce;
    s.forceTotalCopy = s.forceTotal;

    // E. The torques, body axes.
    qvVector Ts, Tk;
    for (int i = 0; i < count; ++i) {
        const qvVector g = s.integrationInverse.transformPoint(s.wheelGroundPoint[i]);
        Ts += cross(g, rotate(ground[i].normal * along[i], s.integrationInverse));
        Tk += cross(T.attach[i], unitZ * damping[i]);
    }
    Tk = dampingOnly(Tk, s.sLb, hr);
    qvVector Tx = dampingOnly(s.aeroTorque + Tk + Td, s.sLb, hr);
    Tx += s.wheelTorquePart;
    s.suspensionTorquePart = Ts;
    s.contactTorquePart = Tc;
    s.torqueTotal = Ts + Tc + Tx;

    // F. The velocities, unless the coupled step advances them.
    if (cmd.couplingRole == 0 && mass > 0.0f)
        advanceVelocities(s.forceTotal / mass, mulComponents(s.torqueTotal, invI));

    ++s.substepIndex;
    return s.substepIndex <= s.substepCount ? 1 : 0;
}

void _Car_V::poseFromPrevious(float h, const qvVector& velocity) {
    IntegrationState& s = integ;
    // The rotation with the mean of the angular velocities before and after
    // the last velocity advance.
    const qvVector theta = (s.sWb - s.sDeltaW * 0.5f) * h;
    s.substepRotation = rotationAboutLine(qvVector(), theta, length(theta));
    s.integrationFrame = multiplyMatrix(multiplyMatrix(s.substepRotation, s.integrationFramePrev),
                                        translationMatrix(velocity * h));
    s.integrationInverse = inverse(s.integrationFrame);
    s.upNormalBodyS = rotate(upNormal, s.integrationInverse);
    s.sLb = rotate(s.sL, s.integrationInverse);
    s.sWb = mulComponents(s.sLb, invI);
}

void _Car_V::advanceVelocities(const qvVector& a, const qvVector& alpha) {
    IntegrationState& s = integ;
    const qvVector& n = upNormal;
    s.sV += a * s.substepSecondsLinear;
    groundSpeed = length(projectOntoPlane(qvVector(), n, s.sV));
    // The brakes hold a slow body still along the ground.
    if (groundSpeed < 5.0f * s.stepLength && braking && !anyWheelOff) s.sV = n * dot(n, s.sV);
    s.sSpeed = length(s.sV);
    s.sLb += mulComponents(alpha * s.substepSeconds, I);
    const qvVector omega = mulComponents(s.sLb, invI);
    s.sDeltaW = omega - s.sWb;
    s.sWb = omega;
    s.sL = rotate(s.sLb, s.integrationFrame);
}
