// Collision response of a rigid body against a fixed surface.
#include "physics/collision_response.h"

#include <cmath>

#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/matrix4d.h"

namespace {

// Brakes the spin across the contact axis by the friction of impulse j.
void spinFriction(qvVector& across, float k, float j) {
    // Friction can stop this momentum but not reverse it: size 10, k 0.5 and j 4 give the factor
    // 0.8. With k not negative, a zero size takes the 0 branch, which avoids a division by zero.
    float size = length(across);
    float f = k * j >= size ? 0.0f : (size - k * j) / size;
    across *= f;
}

}  // namespace

void perform_smooth_collisionM(const qvVector& P, const qvVector& N, const qvMatrix& M, const qvMatrix& Minv,
                               float m, float e, float k, const qvVector& V, const qvVector& W,
                               const qvVector& J, qvVector& Vout, qvVector& Wout) {
    // Copied first so that Vout and Wout may alias V and W; the early returns then leave the
    // motion as it was.
    const qvVector v0 = V, w0 = W;
    Vout = v0;
    Wout = w0;
    const qvVector X = M.row[3];
    const qvVector r = P - X;
    const float rho = length(r);
    if (rho == 0.0f) return;
    const qvVector u = r / rho;
    const qvVector ub = rotate(u, Minv);
    const qvVector nb = rotate(N, Minv);
    const qvVector Vb = rotate(v0, Minv);
    const qvVector Lb = mulComponents(J, w0);
    const qvVector vP = v0 + rotate(cross(w0, ub * rho), M);
    if (dot(vP, N) > 0.0f) return;  // already leaving the surface

    const qvVector a = normalize(cross(N, u));
    const qvVector ab = rotate(a, Minv);
    const qvVector La = ab * dot(Lb, ab);
    qvVector Lacross = Lb - La;
    const qvVector tb = cross(cross(nb, Vb), nb);

    if (length(cross(N, u)) < 0.02f * rho) {
        // Central hit: the lever arm lies nearly along the normal.
        const float vn = dot(v0, N);
        Vout = N * (-e * vn) + cross(cross(N, v0), N);
        const float j = (-e * vn - vn) * m;
        if (j > 0.0f) {
            spinFriction(Lacross, k, j);
            Wout = divComponents(La + Lacross, J);
        } else {
            Wout = w0;
        }
        return;
    }

    const float vn = dot(Vb, nb);
    const float axial = dot(La, ab);
    const float q = m * rho * length(cross(ub, nb));
    // S is kept through the impact: axial1 is chosen below so that vn1 * q + axial1 equals S
    // again.
    const float S = vn * q + axial;
    const float h = 0.5f * dot(ab, divComponents(ab, J));
    // Written negated so that a NaN returns here as well.
    if (!(h > 0.0f)) return;
    const float halfM = m * 0.5f;
    const float E0 = halfM * vn * vn + h * axial * axial;
    const float D = h * q * q + halfM;
    const float kE = D * E0 != 0.0f ? (halfM * h * S * S) / (D * E0) : e;
    if (kE > 1.01f || kE < 0.0f || std::isnan(kE)) fatalDynamicError("perform_smooth_collisionM: k>1||k<0");
    // The normal speed of least energy for this S. With m 2, q 1, h 1, vn -1 and axial 0, S is -1
    // and D is 2, so vn1 and axial1 are both -0.5 and the energy falls from 1 to 0.5.
    const float vn1 = q * S * h / D;
    const float axial1 = S - vn1 * q;
    const float j = (vn1 - vn) * m;
    if (j > 0.0f) spinFriction(Lacross, k, j);
    Vout = rotate(nb * vn1 + tb, M);
    qvVector w1 = divComponents(ab * axial1 + Lacross, J);
    const float E1 = halfM * vn1 * vn1 + h * axial1 * axial1;
    if (E0 > 0.0f && E1 / E0 > 1.01f) fatalDynamicError("perform_smooth_collisionM: t>1");
    Wout = softLimitSpeed(w1);
}

void perform_rough_collisionM(const qvMatrix& M, const qvMatrix& Minv, const qvVector& V, const qvVector& W,
                              const qvVector& J, const qvVector& P, const qvVector& N, float m, float e,
                              float k, qvVector& Vout, qvVector& Wout) {
    (void)Minv;  // the contact frame is built from M directly
    const qvVector v0 = V, w0 = W;
    const qvVector r = P - M.row[3];
    const float rho = length(r);
    if (rho == 0.0f) {
        Vout = v0;
        Wout = w0;
        return;
    }
    const qvVector u = r / rho;
    // N only orients t1; the impact itself acts along the lever arm u. When N is parallel to u the
    // product vanishes, so t1 comes from the x axis, or from the y axis if u lies along x.
    qvVector t1 = normalize(cross(N, u));
    if (nearlyEqual(t1, qvVector())) {
        t1 = normalize(cross(cross(u, qvVector(1, 0, 0)), u));
        if (nearlyEqual(t1, qvVector())) t1 = normalize(cross(cross(u, qvVector(0, 1, 0)), u));
    }
    const qvVector t2 = cross(u, t1);
    const qvMatrix F(t1, t2, u, qvVector());

    const float vu = dot(v0, u);
    // Only a centre moving towards the contact point rebounds: vu 10 with e 0.3 becomes -3, while
    // a negative vu is kept.
    const float vu1 = vu >= 0.0f ? -e * vu : vu;

    const qvMatrix C = multiplyMatrix(M, inverse(F));
    const qvMatrix Cinv = inverse(C);
    const qvMatrix Ic = multiplyMatrix(multiplyMatrix(Cinv, rotationRateMatrix(identityMatrix, J)), C);
    const qvMatrix G = inverse(Ic);

    const qvVector Lc = rotate(mulComponents(J, w0), C);
    const qvVector Vc(dot(v0, t1), dot(v0, t2), vu);
    float Lz = Lc.z - (Vc.z - vu1) * k * m;
    // The momentum about u may stop but not change sign: 2 less 2.6 gives 0.
    if (Lz * Lc.z <= 0.0f) Lz = 0.0f;

    const double rm = static_cast<double>(rho) * m;
    const double rr = rho;
    Vector4d rows[4];
    // The unknowns are Lx, Ly, vx and vy in the contact frame. The first two rows keep the angular
    // momentum about the contact point; the last two demand that this point has no tangential
    // speed, vx + rho * wy = 0 and vy - rho * wx = 0, with the known Lz terms moved into b.
    rows[0].set(1, 0, 0, rm);
    rows[1].set(0, 1, -rm, 0);
    rows[2].set(rr * G.at(0, 1), rr * G.at(1, 1), 1, 0);
    rows[3].set(-rr * G.at(0, 0), -rr * G.at(1, 0), 0, 1);
    Vector4d b;
    b.set(Lc.x + rm * Vc.y, Lc.y - rm * Vc.x, -rr * G.at(2, 1) * Lz, rr * G.at(2, 0) * Lz);
    const Vector4d X = matrixTimesVector(inverse4(Matrix4d(rows[0], rows[1], rows[2], rows[3])), b);

    const qvVector L1(static_cast<float>(X[0]), static_cast<float>(X[1]), Lz);
    Vout = rotate(qvVector(static_cast<float>(X[2]), static_cast<float>(X[3]), vu1), F);
    // Momentum goes back to the body frame before the division, because J is given along the body
    // axes.
    Wout = softLimitSpeed(divComponents(rotate(L1, Cinv), J));
}
