// Bounding volumes of point sets and the frame composition the road loading
// uses: boxes, spheres (centre at the box's midpoint, radius to the farthest
// point) and a frame carried through a 3x3 matrix and a translation.
#pragma once

#include <array>
#include <span>

#include "ai/world/dvector3.h"

struct Box3 {
    dvector3 min;
    dvector3 max;

    Box3() = default;
    Box3(const dvector3& a, const dvector3& b);
    // Holds no point: the minimum at the largest finite double on every
    // axis and the maximum at its negative, so the first `extend` sets both.
    static Box3 empty();
    void extend(const dvector3& p);
};

struct BoundingSphere {
    dvector3 centre;
    double radius = 0.0;
};

// Whether a point of the sphere can be nearer to q than the square root of
// `best` (a running best squared distance): false when the distance from q
// to the centre exceeds the radius plus that root. Decided on squares, so a
// search over many spheres takes no root per sphere.
inline bool sphereMayHoldNearer(const BoundingSphere& sphere, const dvector3& q, double best) {
    // d > r + sqrt(b)  <=>  d^2 - r^2 - b > 2 r sqrt(b), and that side is
    // positive: square both.
    const double r = sphere.radius;
    const double slack = squaredDistance(q, sphere.centre) - r * r - best;
    return !(slack > 0.0 && slack * slack > 4.0 * r * r * best);
}

// The squared distance from q to the nearest point of the box; 0 inside it.
// A box that holds no point (`Box3::empty`) is not to be asked.
inline double boxDistance2(const dvector3& q, const Box3& box) {
    auto gap = [](double v, double lo, double hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0; };
    const double dx = gap(q.x, box.min.x, box.max.x);
    const double dy = gap(q.y, box.min.y, box.max.y);
    const double dz = gap(q.z, box.min.z, box.max.z);
    return dx * dx + dy * dy + dz * dz;
}

// Of at least one point; an empty list gives a zero sphere at the origin.
BoundingSphere boundingSphere(std::span<const dvector3> points);

// A sphere holding every one of the spheres (none: a zero sphere).
BoundingSphere enclosingSphere(std::span<const BoundingSphere> spheres);

// Each of the four rows (three axes and an origin) becomes
// r.x * row 0 + r.y * row 1 + r.z * row 2 of the matrix; the matrix's
// translation (its values 9 to 11) is then added to the origin only.
void composeFrame(std::array<dvector3, 4>& frame, const std::array<double, 12>& matrix);
