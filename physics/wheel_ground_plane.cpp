// The plane a wheel stands on during the integration sub-steps. The ground
// is probed only at the frame's start and at the predicted pose, so the
// plane is rebuilt from those two contacts: it holds the path the point
// under the tyre takes over the frame and leans like the start-of-frame
// ground; where the body's vertical line meets it outside that path, the
// plane of one of the two contacts takes over. All points are in the
// integrator's local axes.
#include <cmath>

#include "physics/car_v.h"

namespace {

constexpr float kTolerance = 0.001f;

// 1 when the plane's normal faces the body (against its downward axis u).
int carries(const qvVector& u, const qvVector& n) {
    return dot(u, n) < 0.0f ? 1 : 0;
}

}  // namespace

int _Car_V::wheelGroundPlane(qvVector& G, qvVector& n, const qvMatrix& Fr, const qvVector& S,
                             const qvVector& R, int i) const {
    const qvVector P = Fr.transformPoint(T.attach[i]);
    const qvVector u = normalize(rotate(-unitZ, Fr));  // the body's downward axis
    const qvVector& ns = wheelPrev[i].normal;
    const qvVector& np = wheel[i].normal;
    const qvVector meanNormal = (ns + np) * 0.5f;
    const qvVector m = R - S;
    const float len = length(m);

    // The candidate plane: with the point under the tyre moving, the start
    // normal with its part along the path removed.
    qvVector e, N;
    if (len < kTolerance) {
        e = normalize(wheel[i].point - wheelPrev[i].point);
        N = meanNormal;
    } else {
        e = m / len;
        N = normalize(cross(cross(e, ns), e));
    }

    // The vertical line runs along the plane (or there is no plane).
    if (std::fabs(dot(u, N)) < kTolerance) {
        if (lengthSquared(N) >= kTolerance) {
            G = S;
            n = N;
        } else if (len < kTolerance) {
            G = S;
            n = meanNormal;
        } else {
            const bool between = dot(P - S, e) >= 0.0f && dot(P - R, e) <= 0.0f;
            G = between ? P : R;
            n = meanNormal;
        }
        return 1;
    }

    n = N;
    G = P + u * (dot(N, R - P) / dot(N, u));
    const float k = dot(e, R - G);  // how far G lies behind R along the path
    if (k >= 0.0f && k <= len) return carries(u, n);

    // Beyond R the start contact's plane through R; behind S the predicted
    // contact's plane through S.
    const qvVector& X = k < 0.0f ? R : S;
    n = k < 0.0f ? ns : np;
    if (std::fabs(dot(n, u)) < kTolerance) {
        G = P;
        return 1;
    }
    G = P + u * (dot(n, X - P) / dot(n, u));
    return carries(u, n);
}
