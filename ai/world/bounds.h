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
    void extend(const dvector3& p);
};

struct BoundingSphere {
    dvector3 centre;
    double radius = 0.0;
};

// Of at least one point; an empty list gives a zero sphere at the origin.
BoundingSphere boundingSphere(std::span<const dvector3> points);

// Each of the four rows (three axes and an origin) becomes
// r.x * row 0 + r.y * row 1 + r.z * row 2 of the matrix; the matrix's
// translation (its values 9 to 11) is then added to the origin only.
void composeFrame(std::array<dvector3, 4>& frame, const std::array<double, 12>& matrix);
