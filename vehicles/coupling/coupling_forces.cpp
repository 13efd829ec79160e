#include "vehicles/coupling/coupling_forces.h"

#include <cmath>

namespace {

const qvVector kCouplingUp{0, 0, 1};
const qvVector kForward{0, 1, 0};

// The harmonic product a · b / (a + b) of two moments (0 when both are 0).
float reducedMoment(float a, float b) {
    const float sum = a + b;
    return sum != 0 ? a * b / sum : 0.0f;
}

// A damper copy near a closed coupling and fast: within 30 degrees of the
// line from the coupling point to the body's reference point it is turned
// onto that line, keeping its length and its sense along it.
void alignWithBodyLine(qvVector& D, const qvVector& reference, const qvVector& point) {
    const float len = length(D);
    if (len == 0) return;
    const qvVector b = normalize(reference - point);
    if (lengthSquared(cross(b, D / len)) < 0.25f) D = dot(b, D) > 0 ? b * len : -b * len;
}

// The settling law's c: 1 for a level semitrailer, falling off with the
// cube of one minus the vertical component of its Y axis as it pitches up.
float pitchFactor(const CouplingBody& semitrailer) {
    float c = 1 - semitrailer.H.row[1].z;
    if (c < 1) c = c * c * c;
    return c;
}

float approachWeight(const CouplingGeometry& g) {
    const float speed = length(g.u);
    return speed / (speed + 1);
}

}  // namespace

CouplingGeometry couplingGeometry(const CouplingBody& t, const CouplingBody& s) {
    CouplingGeometry g;
    g.rt = rotate(t.point, t.H);
    g.rs = rotate(s.point, s.H);
    g.Pt = g.rt + t.H.row[3];
    g.Ps = g.rs + s.H.row[3];
    g.d = g.Pt - g.Ps;
    g.dist = length(g.d);
    g.n = g.dist > 0 ? g.d / g.dist : g.d;
    g.ut = t.V + cross(rotate(t.w, t.H), g.rt);
    g.us = s.V + cross(rotate(s.w, s.H), g.rs);
    g.u = g.ut - g.us;
    const float total = t.mass + s.mass;
    g.mu = total > 0 ? std::sqrt(t.mass * s.mass / total) : 0.0f;
    return g;
}

int coupledLaw(const CouplingBody& t, const CouplingBody& s, const CouplingGeometry& g,
               CouplingSlots& slots) {
    // Spring: linear up to the knee, then only as the square root.
    const float k = kCouplingSpringRate * g.mu;
    const float stretch = g.dist <= kCouplingSpringKnee ? g.dist : std::sqrt(kCouplingSpringKnee * g.dist);
    const qvVector spring = g.n * (k * stretch);

    // Damper: twice as hard apart as together, soft near a closed coupling
    // and never beyond twice the spring rate.
    qvVector D = g.u * (kCouplingDamperRate * g.mu);
    if (dot(g.u, g.d) > 0) D = D * 2.0f;
    if (g.dist < kCouplingSpringKnee) D = D * std::sqrt(5 * g.dist);
    const float len = length(D);
    if (len > 2 * k) D = D * (2 * k / len);
    qvVector Dt = D, Ds = D;
    if (g.dist < kCouplingFastApproachDist && lengthSquared(g.u) > kCouplingFastApproachSpeed2) {
        alignWithBodyLine(Dt, t.H.row[3], g.Pt);
        alignWithBodyLine(Ds, s.H.row[3], g.Ps);
    }

    // Jack-knife limiter: the sine of the angle between the Y axes beyond
    // the threshold turns the bodies back toward each other.
    const qvVector c = cross(t.H.row[1], s.H.row[1]);
    const float sine = length(c);
    qvVector q;
    if (sine > kJackKnifeThreshold)
        q = c * static_cast<float>(10 * sine * (sine - kJackKnifeThreshold) *
                                   reducedMoment(t.moments.z, s.moments.z));

    // Roll coupling: the bodies' roll rates are pulled together.
    const float R = 10 * (s.w.y - t.w.y) * reducedMoment(t.moments.y, s.moments.y);

    slots.tractorForceA = -(kCouplingUp + spring);
    slots.tractorForceB = -Dt;
    slots.trailerForceA = kCouplingUp + spring;
    slots.trailerForceB = Ds;
    slots.tractorTorqueA = rotate(q, t.G) + kForward * R;
    slots.trailerTorqueA = rotate(-q, s.G) - kForward * R;
    slots.tractorTorqueB = qvVector();
    slots.trailerTorqueB = qvVector();
    return g.dist > kCouplingTroubleDist ? 1 : 0;
}

int settlingLaw(const CouplingBody& t, const CouplingBody& s, const CouplingGeometry& g, float load,
                CouplingSlots& slots) {
    const float c = pitchFactor(s);
    float h = s.H.row[2].z;
    if (!(h > 0)) h = 0;
    if (g.dist > 0) h *= 0.3f * g.d.z / g.dist + 1;
    const float K = h * (g.dist + 0.5f) * c * load * 1.1f / (g.dist + 1);
    // The tractor is pressed down along its own up axis, the kingpin drawn
    // onto the fifth wheel, the relative motion damped.
    const qvVector F = -(t.H.row[2] * K) - g.u * (150 * g.mu) - g.n * (3 * load);
    slots.tractorForceA = F;
    slots.trailerForceA = -F;
    return g.dist < kCouplingSettledDist ? 1 : 0;
}

void pushApartLaw(const CouplingBody& t, const CouplingBody& s, const CouplingGeometry& g, float load,
                  CouplingSlots& slots) {
    const float w1 = approachWeight(g);
    const float c = pitchFactor(s);
    const qvVector F = (t.H.row[1] * 1.5f - t.H.row[2] * c) * ((1 - w1 * w1) * 1.2f * load);
    slots.tractorForceA = F;
    slots.trailerForceA = -F;
}
