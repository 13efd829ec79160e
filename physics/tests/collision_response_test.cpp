/*
 * Checks how a rigid body's linear and angular velocity change when it is hit at one point, for
 * smooth contacts, which act along the normal, and rough ones, which also stop sliding. Each test
 * builds a pose with its inverse, calls one of the two response functions, and judges the outcome
 * by hand-worked velocities or by relations that must hold, such as energy not growing. Linear
 * velocity V is in the world frame, while angular velocity W and the inertia J are in the body
 * frame, so the checks rotate between the two.
 */
#include "physics/collision_response.h"

#include <gtest/gtest.h>

namespace {

// Minv must be the inverse of M, and J holds the inertia about the three body axes. Poses use row
// vectors, with the position in row[3].
struct Body {
    qvMatrix M;
    qvMatrix Minv;
    float m = 100.0f;
    qvVector J{50, 50, 50};
};

Body bodyAt(const qvMatrix& M) {
    Body b;
    b.M = M;
    b.Minv = inverse(M);
    return b;
}

// Velocity of the contact point P (world).
qvVector pointVelocity(const Body& b, const qvVector& P, const qvVector& V, const qvVector& W) {
    // The lever arm is brought into the body frame because W lives there; the cross product is
    // then rotated back before it is added to V.
    qvVector rb = rotate(P - b.M.row[3], b.Minv);
    return V + rotate(cross(W, rb), b.M);
}

void expectNear(const qvVector& a, const qvVector& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(CollisionResponseTest, SmoothContactCases) {
    const qvVector up(0, 0, 1);
    Body ball = bodyAt(translationMatrix(0, 0, 1));
    // The ball's centre is straight above the contact, so the normal impulse has no lever arm and
    // cannot turn it. A drop at 4 with e = 0.5 rebounds at 2, sideways speed 3 is kept, and a body
    // already leaving is untouched. In the last case k = 10 stops the spin of 2 at zero without
    // reversing it.
    struct Case {
        const char* name;
        qvVector V, W;
        float e, k;
        qvVector expectV, expectW;
    } cases[] = {
        {"leaving", {0, 0, 2}, {0, 0, 0}, 0.5f, 0, {0, 0, 2}, {0, 0, 0}},
        {"straight drop", {0, 0, -4}, {0, 0, 0}, 0.5f, 0, {0, 0, 2}, {0, 0, 0}},
        {"drop sliding", {3, 0, -4}, {0, 0, 0}, 0.25f, 0, {3, 0, 1}, {0, 0, 0}},
        {"spin braked away", {0, 0, -4}, {0, 0, 2}, 0.0f, 10, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        qvVector V = c.V, W = c.W;
        // V and W are passed both as inputs and as outputs, so the function must also work when
        // the results overwrite its arguments.
        perform_smooth_collisionM(qvVector(0, 0, 0), up, ball.M, ball.Minv, ball.m, c.e, c.k, V, W, ball.J, V,
                                  W);
        expectNear(V, c.expectV, 1e-4f, c.name);
        expectNear(W, c.expectW, 1e-4f, c.name);
    }
}

TEST(CollisionResponseTest, GeneralHitSplitsWithLeastEnergy) {
    // A box hit at a corner: lever arm far from the normal.
    Body box = bodyAt(multiplyMatrix(rotationZ(0.3f), translationMatrix(0, 0, 1)));
    box.J = qvVector(40, 60, 80);
    // The corner (1, 0.5, -1) lands at world height 0, since the turn about Z leaves z alone and
    // the centre is at height 1.
    const qvVector P = box.M.transformPoint(qvVector(1, 0.5f, -1));
    const qvVector N(0, 0, 1);
    const qvVector V(0.5f, 0, -2), W(0.1f, 0.2f, 0.3f);
    for (float e : {0.0f, 0.5f, 1.0f}) {
        qvVector V1, W1;
        perform_smooth_collisionM(P, N, box.M, box.Minv, box.m, e, 0.0f, V, W, box.J, V1, W1);
        const qvVector u = normalize(P - box.M.row[3]);
        const qvVector ub = rotate(u, box.Minv), nb = rotate(N, box.Minv);
        const qvVector ab = rotate(normalize(cross(N, u)), box.Minv);
        const float rho = length(P - box.M.row[3]);
        const float q = box.m * rho * length(cross(ub, nb));
        const float h = 0.5f * dot(ab, divComponents(ab, box.J));
        const float vn1 = dot(rotate(V1, box.Minv), nb);
        const float axial1 = dot(mulComponents(box.J, W1), ab);
        // After the hit, the normal momentum m * vn1 and the angular momentum about the axis N x u
        // must stand in the fixed ratio 2 * h * q, whatever the restitution e.
        EXPECT_NEAR(box.m * vn1, 2.0f * h * q * axial1, 1e-2f) << e;
        // No energy appears.
        auto energy = [&](const qvVector& v, const qvVector& w) {
            // J is diagonal in the body frame, so the rotational part can be summed by component
            // from the body-frame W.
            return 0.5f * box.m * dot(v, v) + 0.5f * dot(mulComponents(box.J, w), w);
        };
        EXPECT_LE(energy(V1, W1), energy(V, W) * 1.0001f) << e;
    }
}

TEST(CollisionResponseTest, SpinAfterAGeneralHitIsSoftLimited) {
    Body rod = bodyAt(translationMatrix(0, 0, 1));
    // Such a small inertia with a lever arm of about 3 and a speed of 30 would give an enormous
    // spin; the result must stay within 20.
    rod.J = qvVector(0.05f, 0.05f, 0.05f);
    qvVector V(0, 0, -30), W(0, 0, 0), V1, W1;
    perform_smooth_collisionM(qvVector(3, 0, 0.9f), qvVector(0, 0, 1), rod.M, rod.Minv, rod.m, 0.5f, 0.0f, V,
                              W, rod.J, V1, W1);
    EXPECT_LE(length(W1), 20.0001f);
}

TEST(CollisionResponseTest, RoughContactStopsTheSliding) {
    Body box = bodyAt(multiplyMatrix(rotationX(0.2f), translationMatrix(0, 0, 1)));
    box.J = qvVector(30, 40, 50);
    const qvVector P = box.M.transformPoint(qvVector(0.6f, -0.4f, -0.9f));
    const qvVector N(0, 0, 1);
    const qvVector V(2, 1, -1), W(0.5f, -0.3f, 0.2f);
    qvVector V1, W1;
    perform_rough_collisionM(box.M, box.Minv, V, W, box.J, P, N, box.m, 0.3f, 0.0f, V1, W1);
    const qvVector u = normalize(P - box.M.row[3]);
    const qvVector vp = pointVelocity(box, P, V1, W1);
    // What must vanish is the contact point's motion across the line from centre to contact, not
    // across the normal N; motion along that line may remain.
    const qvVector across = vp - u * dot(vp, u);
    EXPECT_LT(length(across), 1e-3f);
}

TEST(CollisionResponseTest, ContactAtTheCentreChangesNothing) {
    Body b = bodyAt(translationMatrix(1, 2, 3));
    const qvVector V(1, 2, -3), W(0.1f, 0.2f, 0.3f);
    qvVector V1, W1;
    // The contact equals the body's position, so the lever arm is zero and has no direction to
    // normalise. Both functions must then copy the input velocities out exactly, hence the
    // tolerance of 0.
    perform_rough_collisionM(b.M, b.Minv, V, W, b.J, qvVector(1, 2, 3), qvVector(0, 0, 1), b.m, 0.5f, 0.5f,
                             V1, W1);
    expectNear(V1, V, 0, "rough V");
    expectNear(W1, W, 0, "rough W");
    perform_smooth_collisionM(qvVector(1, 2, 3), qvVector(0, 0, 1), b.M, b.Minv, b.m, 0.5f, 0.5f, V, W, b.J,
                              V1, W1);
    expectNear(V1, V, 0, "smooth V");
    expectNear(W1, W, 0, "smooth W");
}

}  // namespace
