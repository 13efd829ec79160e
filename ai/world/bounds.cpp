// Boxes, spheres and frame composition.
#include "ai/world/bounds.h"

#include <algorithm>
#include <cfloat>

// Takes any two opposite corners; sorting each axis keeps min at or below max.
Box3::Box3(const dvector3& a, const dvector3& b)
    : min(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
      max(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) {}

Box3 Box3::empty() {
    Box3 box;
    box.min = {DBL_MAX, DBL_MAX, DBL_MAX};
    box.max = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    return box;
}

void Box3::extend(const dvector3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

// The centre is the box's midpoint, so the sphere holds the points but need not be the smallest
// one. Points (0,0,0), (4,0,0) and (2,3,0) give centre (2,1.5,0) and radius 2.5.
BoundingSphere boundingSphere(std::span<const dvector3> points) {
    BoundingSphere s;
    if (points.empty()) return s;
    Box3 box(points[0], points[0]);
    for (const dvector3& p : points) box.extend(p);
    s.centre = (box.min + box.max) * 0.5;
    double r2 = 0.0;
    for (const dvector3& p : points) r2 = std::max(r2, squaredDistance(p, s.centre));
    s.radius = std::sqrt(r2);
    return s;
}

// The box spans whole spheres, not just their centres. Radius 1 at x = 0 and radius 3 at x = 10
// span -1 to 13, so the centre is 6 and the radius is 7, the larger of 6 + 1 and 4 + 3.
BoundingSphere enclosingSphere(std::span<const BoundingSphere> spheres) {
    BoundingSphere s;
    if (spheres.empty()) return s;
    const dvector3 first = spheres[0].centre;
    Box3 box(first, first);
    for (const BoundingSphere& b : spheres) {
        const dvector3 r(b.radius, b.radius, b.radius);
        box.extend(b.centre - r);
        box.extend(b.centre + r);
    }
    s.centre = (box.min + box.max) * 0.5;
    for (const BoundingSphere& b : spheres)
        s.radius = std::max(s.radius, distance(b.centre, s.centre) + b.radius);
    return s;
}

void composeFrame(std::array<dvector3, 4>& frame, const std::array<double, 12>& m) {
    const dvector3 row0(m[0], m[1], m[2]), row1(m[3], m[4], m[5]), row2(m[6], m[7], m[8]);
    for (dvector3& r : frame) r = row0 * r.x + row1 * r.y + row2 * r.z;
    // The three axes are directions, so only the origin is moved.
    frame[3] += dvector3(m[9], m[10], m[11]);
}
