// One polynomial piece of a spline road curve, parameter 0 to 1: its
// position, derivative, squared speed, a fitted arc length and a bounding
// sphere, with the nearest-point search and the stepping along it.
#pragma once

#include <span>
#include <vector>

#include "ai/world/bounds.h"
#include "ai/world/polynomial.h"

class CurveSegment {
public:
    explicit CurveSegment(const VectorPolynomial& position);

    const VectorPolynomial& position() const { return position_; }
    const VectorPolynomial& derivativePolynomial() const { return derivative_; }
    const ScalarPolynomial& arcLength() const { return arcLength_; }
    const BoundingSphere& sphere() const { return sphere_; }

    dvector3 point(double t) const { return position_(t); }
    dvector3 tangent(double t) const { return derivative_(t); }
    // |L(b) - L(a)|
    double lengthBetween(double a, double b) const;
    double length() const { return lengthBetween(0.0, 1.0); }
    // The same piece run from its end to its start.
    CurveSegment reversed() const;

    // Improves `best` (a squared distance shared over many searches) and
    // sets t when a point of [a, b] is nearer to q; returns whether it did.
    bool nearestPoint(const dvector3& q, double& best, double& t, double a = 0.0, double b = 1.0) const;
    // Moves t by the signed arc length d. 1 when the segment's end (d > 0)
    // or start (d < 0) came first, d keeping what is left; else 0 with d 0.
    // g is the parameter-step guess, refined and kept by the caller.
    int advanceByDistance(double& t, double& d, double& g) const;
    // Steps t by h, stopping exactly at the end; 1 when t already stood
    // there.
    int advanceByStep(double& t, double h) const;

private:
    VectorPolynomial position_;
    VectorPolynomial derivative_;
    ScalarPolynomial squaredSpeed_;
    ScalarPolynomial arcLength_;
    BoundingSphere sphere_;
};

// The cubic Bezier piece of four control points: the one span of a cubic
// B-spline with knots 0, 0, 0, 0, 1, 1, 1, 1.
VectorPolynomial cubicFromControlPoints(const dvector3& p0, const dvector3& p1, const dvector3& p2,
                                        const dvector3& p3);
