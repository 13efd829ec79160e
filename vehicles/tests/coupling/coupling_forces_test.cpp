// The three coupling laws on hand-made passes: the spring's knee, the
// damper's doubling, softening and cap, the fast approach, the jack-knife
// limiter, the roll coupling, trouble, settling and pushing apart.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/coupling/coupling_forces.h"

namespace {

void expectNear(const qvVector& a, const qvVector& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Two bodies of mass 2 (mu = 1) with moments (4, 4, 4); the tractor at the
// origin, its coupling point there too; the semitrailer's kingpin at its
// own origin, placed at `semiAt`.
struct Pass {
    CouplingBody t, s;
    Pass(const qvVector& semiAt) {
        for (CouplingBody* b : {&t, &s}) {
            b->mass = 2;
            b->moments = qvVector(4, 4, 4);
        }
        s.H.row[3] = semiAt;
        s.G = inverse(s.H);
    }
    CouplingGeometry geometry() const { return couplingGeometry(t, s); }
};

TEST(CouplingForces, TheGeometryOfAPass) {
    Pass p(qvVector(0, -5, 0));
    p.t.point = qvVector(0, -1.5f, 1);
    p.s.point = qvVector(0, 3, 1);
    p.t.V = qvVector(0, 2, 0);
    p.t.w = qvVector(0, 0, 1);  // turning left about its centre
    p.t.mass = 6000;
    p.s.mass = 3000;
    const CouplingGeometry g = p.geometry();
    expectNear(g.Pt, qvVector(0, -1.5f, 1), 1e-6f, "fifth wheel");
    expectNear(g.Ps, qvVector(0, -2, 1), 1e-6f, "kingpin");
    expectNear(g.n, qvVector(0, 1, 0), 1e-6f, "direction");
    EXPECT_NEAR(g.dist, 0.5f, 1e-6f);
    // The fifth wheel behind the centre swings to the right.
    expectNear(g.u, qvVector(1.5f, 2, 0), 1e-5f, "relative velocity");
    EXPECT_NEAR(g.mu, std::sqrt(2000.0f), 1e-3f);
}

TEST(CouplingForces, SpringAndDamperOfTheCoupledLaw) {
    struct Case {
        const char* what;
        qvVector separation;  // fifth wheel - kingpin
        qvVector tractorV;
        qvVector trailerForceA, trailerForceB;
        int trouble;
    };
    const float knee = std::sqrt(0.2f * 0.3f);
    const float atOne = 5000 * std::sqrt(0.2f);  // the spring 1 apart
    const Case cases[] = {
        // Together: only the unit lift; at rest the damper is 0, and at
        // dist 0 the softening takes it away altogether.
        {"closed", qvVector(), qvVector(1, 0, 0), qvVector(0, 0, 1), qvVector(), 0},
        {"at the knee", qvVector(0, 0.2f, 0), qvVector(), qvVector(0, 1000, 1), qvVector(), 0},
        {"beyond the knee", qvVector(0, 0.3f, 0), qvVector(), qvVector(0, 5000 * knee, 1), qvVector(), 0},
        // Moving apart the damper doubles; together it does not.
        {"apart", qvVector(0, 1, 0), qvVector(0, 0.1f, 0), qvVector(0, atOne, 1), qvVector(0, 200, 0), 0},
        {"together", qvVector(0, 1, 0), qvVector(0, -0.1f, 0), qvVector(0, atOne, 1), qvVector(0, -100, 0),
         0},
        // Near the closed coupling the damper softens with sqrt(5 dist).
        {"soft", qvVector(0, 0.05f, 0), qvVector(0, 0, 0.1f), qvVector(0, 250, 1), qvVector(0, 0, 50), 0},
        // Capped at twice the spring rate.
        {"capped", qvVector(0, 1, 0), qvVector(0, 20, 0), qvVector(0, atOne, 1), qvVector(0, 10000, 0), 0},
        {"within 5", qvVector(0, 4.99f, 0), qvVector(), qvVector(0, 5000 * std::sqrt(0.998f), 1), qvVector(),
         0},
        {"beyond 5", qvVector(0, 5.01f, 0), qvVector(), qvVector(0, 5000 * std::sqrt(1.002f), 1), qvVector(),
         1},
    };
    for (const Case& c : cases) {
        Pass p(-c.separation);
        p.t.V = c.tractorV;
        CouplingSlots slots;
        EXPECT_EQ(coupledLaw(p.t, p.s, p.geometry(), slots), c.trouble) << c.what;
        expectNear(slots.trailerForceA, c.trailerForceA, 0.05f, c.what);
        expectNear(slots.trailerForceB, c.trailerForceB, 0.05f, c.what);
        expectNear(slots.tractorForceA, -c.trailerForceA, 0.05f, c.what);
        expectNear(slots.tractorForceB, -c.trailerForceB, 0.05f, c.what);
    }
}

TEST(CouplingForces, AFastApproachTurnsTheDamperOntoEachBodysLine) {
    // Fifth wheel 2 behind the tractor's centre, kingpin 2 ahead of the
    // semitrailer's: each body's line runs along Y.
    struct Case {
        const char* what;
        qvVector tractorV;
        bool aligned;
    };
    const Case cases[] = {
        {"within 30 degrees", qvVector(0.5f, 3.5f, 0), true},
        {"at 45 degrees", qvVector(3, 3, 0), false},
        {"too slow", qvVector(0.2f, 2.9f, 0), false},
    };
    for (const Case& c : cases) {
        Pass p(qvVector(0, -4.05f, 0));
        p.t.point = qvVector(0, -2, 0);
        p.s.point = qvVector(0, 2, 0);
        p.t.V = c.tractorV;
        const CouplingGeometry g = p.geometry();
        ASSERT_NEAR(g.dist, 0.05f, 1e-5f);
        CouplingSlots slots;
        coupledLaw(p.t, p.s, g, slots);
        // Apart (u · d > 0): doubled, then softened by sqrt(0.25).
        const qvVector D = c.tractorV * 1000.0f;
        const qvVector expected = c.aligned ? qvVector(0, length(D), 0) : D;
        expectNear(slots.trailerForceB, expected, 0.5f, c.what);
        expectNear(slots.tractorForceB, -expected, 0.5f, c.what);
    }
}

TEST(CouplingForces, TheJackKnifeLimiterAndTheRollCoupling) {
    struct Case {
        const char* what;
        float sine;  // of the yaw between the bodies
        float limiter;
    };
    const double threshold = kJackKnifeThreshold;
    const Case cases[] = {
        {"in line", 0, 0},
        {"just below the threshold", 0.534f, 0},
        {"beyond the threshold", 0.6f, static_cast<float>(0.6 * 10 * 0.6 * (0.6 - threshold) * 2)},
        {"far beyond", 0.9f, static_cast<float>(0.9 * 10 * 0.9 * (0.9 - threshold) * 2)},
    };
    for (const Case& c : cases) {
        Pass p{qvVector()};
        const float cosine = std::sqrt(1 - c.sine * c.sine);
        p.s.H.row[0] = qvVector(cosine, c.sine, 0);
        p.s.H.row[1] = qvVector(-c.sine, cosine, 0);
        p.s.G = inverse(p.s.H);
        p.s.w = qvVector(0, 1, 0);  // the semitrailer rolls, the tractor does not
        CouplingSlots slots;
        coupledLaw(p.t, p.s, p.geometry(), slots);
        // Roll: 10 · (1 - 0) · 4 · 4 / 8 = 20 along each body's Y axis.
        expectNear(slots.tractorTorqueA, qvVector(0, 20, c.limiter), 1e-3f, c.what);
        expectNear(slots.trailerTorqueA, qvVector(0, -20, -c.limiter), 1e-3f, c.what);
        expectNear(slots.tractorTorqueB, qvVector(), 0, c.what);
        expectNear(slots.trailerTorqueB, qvVector(), 0, c.what);
    }
}

// Marker values the settling and push-apart laws must leave alone.
CouplingSlots markedSlots() {
    CouplingSlots s;
    s.tractorForceB = qvVector(1, 2, 3);
    s.trailerForceB = qvVector(4, 5, 6);
    s.tractorTorqueA = qvVector(7, 8, 9);
    s.trailerTorqueA = qvVector(10, 11, 12);
    s.tractorTorqueB = qvVector(13, 14, 15);
    s.trailerTorqueB = qvVector(16, 17, 18);
    return s;
}

void expectMarksKept(const CouplingSlots& s, const char* what) {
    const CouplingSlots m = markedSlots();
    expectNear(s.tractorForceB, m.tractorForceB, 0, what);
    expectNear(s.trailerForceB, m.trailerForceB, 0, what);
    expectNear(s.tractorTorqueA, m.tractorTorqueA, 0, what);
    expectNear(s.trailerTorqueA, m.trailerTorqueA, 0, what);
    expectNear(s.tractorTorqueB, m.tractorTorqueB, 0, what);
    expectNear(s.trailerTorqueB, m.trailerTorqueB, 0, what);
}

TEST(CouplingForces, SettlingDrawsTheKingpinOntoTheFifthWheel) {
    const float load = 1000;
    const float pitchSine = 0.2f, pitchCosine = std::sqrt(1 - 0.04f);
    struct Case {
        const char* what;
        qvVector separation;
        bool pitched;
        qvVector tractorV;
        qvVector trailerForceA;
        int settled;
    };
    // K = h (dist + 0.5) c load 1.1 / (dist + 1); F = -K Z_t - 150 mu u - 3 load n.
    const float kPitched = pitchCosine * 1.5f * 0.512f * 1100 / 2;
    const Case cases[] = {
        {"level, 1 away", qvVector(0, 1, 0), false, qvVector(), qvVector(0, 3000, 825), 0},
        {"pitched up, 1 away", qvVector(0, 1, 0), true, qvVector(), qvVector(0, 3000, kPitched), 0},
        {"level, moving", qvVector(0, 1, 0), false, qvVector(0, 2, 0), qvVector(0, 3300, 825), 0},
        {"kingpin below", qvVector(0, 0.6f, 0.8f), false, qvVector(),
         qvVector(0, 1800, 2400 + 1.24f * 1.5f * 1100 / 2), 0},
        {"within 0.5", qvVector(0, 0.4f, 0), false, qvVector(), qvVector(0, 3000, 0.9f * 1100 / 1.4f), 1},
        {"closed", qvVector(), false, qvVector(), qvVector(0, 0, 0.5f * 1100), 1},
    };
    for (const Case& c : cases) {
        Pass p(-c.separation);
        if (c.pitched) {
            p.s.H.row[1] = qvVector(0, pitchCosine, pitchSine);
            p.s.H.row[2] = qvVector(0, -pitchSine, pitchCosine);
            p.s.G = inverse(p.s.H);
        }
        p.t.V = c.tractorV;
        CouplingSlots slots = markedSlots();
        EXPECT_EQ(settlingLaw(p.t, p.s, p.geometry(), load, slots), c.settled) << c.what;
        expectNear(slots.trailerForceA, c.trailerForceA, 0.05f, c.what);
        expectNear(slots.tractorForceA, -c.trailerForceA, 0.05f, c.what);
        expectMarksKept(slots, c.what);
    }
}

TEST(CouplingForces, PushingApartSendsTheTractorForwardAndTheSemitrailerBack) {
    struct Case {
        const char* what;
        qvVector tractorV;
        float scale;  // 1 - w1²
    };
    const Case cases[] = {
        {"at rest", qvVector(), 1},
        {"moving apart at 1", qvVector(0, 1, 0), 0.75f},
    };
    for (const Case& c : cases) {
        Pass p(qvVector(0, -3, 0));
        p.t.V = c.tractorV;
        CouplingSlots slots = markedSlots();
        pushApartLaw(p.t, p.s, p.geometry(), 1000, slots);
        expectNear(slots.tractorForceA, qvVector(0, 1800, -1200) * c.scale, 0.01f, c.what);
        expectNear(slots.trailerForceA, qvVector(0, -1800, 1200) * c.scale, 0.01f, c.what);
        expectMarksKept(slots, c.what);
    }
}

}  // namespace
