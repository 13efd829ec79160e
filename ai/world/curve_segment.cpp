// Spline segments: arc length fitted through Chebyshev nodes, nearest point
// by Newton steps on the squared distance, arc-length stepping.
#include "ai/world/curve_segment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Nine nodes make each basis polynomial, and so the fitted speed, of degree 8; the fitted length
// is of degree 9.
constexpr int kChebyshevNodes = 9;
constexpr int kSphereSamples = 100;
constexpr int kNewtonSteps = 3;
constexpr int kStepRefinements = 6;

// The speed sqrt(S) interpolated through Chebyshev nodes on [0, 1], then
// integrated from 0.
ScalarPolynomial fitArcLength(const ScalarPolynomial& squaredSpeed) {
    std::array<double, kChebyshevNodes> node{};
    // The nodes run downward from about 0.992 (i = 0) through 0.5 (i = 4) to about 0.008, so
    // neither end of the parameter range is a node.
    for (int i = 0; i < kChebyshevNodes; ++i)
        node[i] = 0.5 + 0.5 * std::cos((2 * i + 1) * std::numbers::pi / (2 * kChebyshevNodes));
    ScalarPolynomial speed;
    for (int i = 0; i < kChebyshevNodes; ++i) {
        // The clamp to 0 keeps a squared speed that rounding pushed below zero from turning into
        // not-a-number, which would spread through the whole sum.
        ScalarPolynomial basis = constantPolynomial(std::sqrt(std::max(squaredSpeed(node[i]), 0.0)));
        for (int j = 0; j < kChebyshevNodes; ++j) {
            if (j == i) continue;
            const double scale = 1.0 / (node[i] - node[j]);
            // Each factor is 0 at node j and 1 at node i, so the finished product carries node i's
            // speed there and vanishes at the other eight nodes.
            basis = basis * linearPolynomial(-node[j] * scale, scale);
        }
        speed = speed + basis;
    }
    return antiderivative(speed);
}

}  // namespace

VectorPolynomial cubicFromControlPoints(const dvector3& p0, const dvector3& p1, const dvector3& p2,
                                        const dvector3& p3) {
    VectorPolynomial p;
    p.count = 4;
    // Coefficients run from the cube down to the constant: c[0] belongs to t^3, c[3] to t^0. At t
    // = 1 they add up to p3.
    p.c[0] = p3 - p2 * 3.0 + p1 * 3.0 - p0;
    p.c[1] = p2 * 3.0 - p1 * 6.0 + p0 * 3.0;
    p.c[2] = p1 * 3.0 - p0 * 3.0;
    p.c[3] = p0;
    return p;
}

CurveSegment::CurveSegment(const VectorPolynomial& position)
    : position_(position),
      derivative_(derivative(position)),
      squaredSpeed_(dotProduct(derivative_, derivative_)),
      arcLength_(fitArcLength(squaredSpeed_)) {
    // t = 1.0 is not sampled.
    std::array<dvector3, kSphereSamples> samples;
    for (int i = 0; i < kSphereSamples; ++i) samples[i] = position_(i * 0.01);
    sphere_ = boundingSphere(samples);
}

double CurveSegment::lengthBetween(double a, double b) const {
    return std::fabs(arcLength_(b) - arcLength_(a));
}

CurveSegment CurveSegment::reversed() const {
    return CurveSegment(compose(position_, linearPolynomial(1.0, -1.0)));
}

bool CurveSegment::nearestPoint(const dvector3& q, double& best, double& t, double a, double b) const {
    // Without the swap, a reversed range would fail the test u >= a && u <= b for every Newton
    // result.
    if (a > b) std::swap(a, b);
    // best is a squared distance: the sphere can hold a nearer point only
    // within its radius plus the square root of best.
    if (distance(q, sphere_.centre) > sphere_.radius + std::sqrt(best)) return false;
    VectorPolynomial offset = position_;
    if (offset.count == 0) offset.count = 1;
    // The constant term is the last coefficient, so subtracting q there makes `d` the squared
    // distance from q along the curve.
    offset.c[offset.count - 1] = offset.c[offset.count - 1] - q;
    const ScalarPolynomial d = dotProduct(offset, offset);
    const ScalarPolynomial d1 = derivative(d);
    const ScalarPolynomial d2 = derivative(d1);
    bool improved = false;
    // Newton steps seek any stationary point, even a farthest one, so a result counts only if it
    // beats `best`. Trying both ends as plain candidates covers a minimum that lies on the border
    // of the range.
    for (double start : {a, (a + b) / 2.0, b}) {
        const double ds = d(start);
        if (ds < best) {
            best = ds;
            t = start;
            improved = true;
        }
        double u = start;
        for (int step = 0; step < kNewtonSteps; ++step) {
            const double curvature = d2(u);
            if (curvature == 0.0) break;
            u -= d1(u) / curvature;
            const double du = d(u);
            if (du < best && u >= a && u <= b) {
                best = du;
                t = u;
                improved = true;
            }
        }
    }
    return improved;
}

int CurveSegment::advanceByDistance(double& t, double& d, double& g) const {
    const double here = arcLength_(t);
    if (d > 0.0) {
        const double r = arcLength_(1.0) - here;
        // With 3 left to the end and d = 5, t becomes 1, d becomes 2 and the result is 1. Reaching
        // the end exactly also returns 1, with d = 0.
        if (r <= d) {
            t = 1.0;
            d = std::max(d - r, 0.0);
            return 1;
        }
    } else if (d < 0.0) {
        const double r = arcLength_(0.0) - here;
        if (r >= d) {
            t = 0.0;
            d = std::min(d - r, 0.0);
            return 1;
        }
    } else {
        return 0;
    }
    // The refinement below only multiplies g, so a zero guess could never grow. The fresh guess
    // assumes even speed: d = 2 on a length of 10 gives 0.2.
    if (g == 0.0 || !std::isfinite(g)) {
        const double whole = length();
        g = whole > 0.0 ? d / whole : 0.0;
    }
    for (int i = 0; i < kStepRefinements; ++i) {
        const double moved = arcLength_(t + g) - here;
        if (moved == 0.0) break;
        // Scales the step by wanted over achieved length: if g = 0.2 moved 2.5 where d is 2, g
        // becomes 0.16.
        g = d / moved * g;
    }
    t = std::clamp(t + g, 0.0, 1.0);
    d = 0.0;
    return 0;
}

int CurveSegment::advanceByStep(double& t, double h) const {
    if (h > 0.0) {
        // A step that arrives at the end still returns 0; the next one returns 1. From t = 0.9, h
        // = 0.25 gives t = 1.0 and 0.
        if (t >= 1.0) return 1;
        t = std::min(t + h, 1.0);
    } else if (h < 0.0) {
        if (t <= 0.0) return 1;
        t = std::max(t + h, 0.0);
    }
    return 0;
}
