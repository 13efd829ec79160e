// Polynomials, spline segments, polylines and the two road-curve kinds.
#include "ai/world/road_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kFit = 1e-6;  // the fitted arc length's rounding

// The control points are evenly spaced, so x is simply 3t and equal parameter steps cover equal
// distances. The expected values below can be worked out by hand from that.
std::unique_ptr<SplineCurve> straightSpline() {
    return SplineCurve::fromControlPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
}

// Two legs of 10, segment 0 along x and segment 1 along y. A distance within a leg divided by 10
// is its offset.
std::unique_ptr<BlineCurve> corner() {
    return BlineCurve::fromPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
}

void expectNear(const dvector3& a, const dvector3& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Polynomial, ArithmeticAgainstDirectEvaluation) {
    // Multiplied out this is 2t^2 - 5t - 3, which gives the derivative and antiderivative expected
    // below.
    const ScalarPolynomial p = linearPolynomial(1.0, 2.0) * linearPolynomial(-3.0, 1.0);  // (1+2t)(t-3)
    for (double t : {-1.5, 0.0, 0.25, 2.0}) {
        EXPECT_DOUBLE_EQ(p(t), (1 + 2 * t) * (t - 3));
        EXPECT_DOUBLE_EQ(derivative(p)(t), 4 * t - 5);
        EXPECT_NEAR(antiderivative(p)(t), 2 * t * t * t / 3 - 2.5 * t * t - 3 * t, 1e-12);
        // compose puts the second polynomial in place of the first one's parameter, here 1 - t, so
        // p is run backwards.
        EXPECT_NEAR(compose(p, linearPolynomial(1.0, -1.0))(t), p(1 - t), 1e-12);
    }
    // The constant of integration is zero, so the antiderivative's value at t is the integral from
    // 0 to t.
    EXPECT_EQ(antiderivative(p)(0.0), 0.0);
    const ScalarPolynomial sum = p + constantPolynomial(4.0);
    EXPECT_DOUBLE_EQ(sum(2.0), p(2.0) + 4.0);
}

TEST(CurveSegment, StraightCubic) {
    const CurveSegment seg(cubicFromControlPoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}));
    expectNear(seg.point(0.5), {1.5, 0, 0});
    EXPECT_NEAR(seg.length(), 3.0, kFit);
    // Centre plus radius is 2.97, the curve's x at t = 0.99. The end point at x = 3 therefore lies
    // just outside the sphere, and a search that uses the sphere to skip curves has to allow for
    // that.
    EXPECT_NEAR(seg.sphere().centre.x, 1.485, 1e-12);
    EXPECT_NEAR(seg.sphere().radius, 1.485, 1e-12);

    // best goes in as the squared distance to beat and comes out as the new one, so 1e30 lets the
    // first candidate win. Here the point is 2 away, which gives 4.
    double best = 1e30, t = -1;
    EXPECT_TRUE(seg.nearestPoint({1.5, 2, 0}, best, t));
    EXPECT_NEAR(t, 0.5, 1e-9);
    EXPECT_NEAR(best, 4.0, 1e-9);
    // A worse point does not change an already better best.
    EXPECT_FALSE(seg.nearestPoint({1.5, 3, 0}, best, t));

    // The distance is also in and out: what the segment covers is taken off it. Moving 1.5 along a
    // length of 3 ends at t = 0.5 with exactly nothing left and returns 0.
    double d = 1.5, g = 0.1;
    t = 0.0;
    EXPECT_EQ(seg.advanceByDistance(t, d, g), 0);
    EXPECT_NEAR(t, 0.5, kFit);
    EXPECT_EQ(d, 0.0);
    // Asking for 4 on a length of 3 stops at the end. The return value 1 reports the overrun, and
    // the remaining 1 is left in d for whatever follows the segment.
    d = 4.0;
    t = 0.0;
    EXPECT_EQ(seg.advanceByDistance(t, d, g), 1);
    EXPECT_EQ(t, 1.0);
    EXPECT_NEAR(d, 1.0, kFit);
    // A negative distance moves backwards: from x = 1.5 back to 0.5, which is t = 1/6.
    d = -1.0;
    t = 0.5;
    EXPECT_EQ(seg.advanceByDistance(t, d, g), 0);
    EXPECT_NEAR(t, 1.0 / 6.0, kFit);

    const CurveSegment back = seg.reversed();
    for (double u : {0.0, 0.3, 1.0}) expectNear(back.point(u), {3 - 3 * u, 0, 0});
}

TEST(CurveSegment, ArcLengthOfACurvedCubic) {
    // A quarter-turn-like cubic: compare with a fine polyline sum.
    const CurveSegment seg(cubicFromControlPoints({0, 0, 0}, {5, 0, 0}, {10, 5, 1}, {10, 10, 2}));
    double sum = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) sum += distance(seg.point(double(i) / n), seg.point(double(i + 1) / n));
    // Against the true arc a relative error of one in a thousand is allowed, because the length is
    // fitted. The partial lengths below must agree among themselves far more closely.
    EXPECT_NEAR(seg.length(), sum, 1e-3 * sum);
    EXPECT_NEAR(seg.lengthBetween(0.2, 0.7) + seg.lengthBetween(0.0, 0.2) + seg.lengthBetween(0.7, 1.0),
                seg.length(), 1e-9);
}

TEST(CurveSegment, CoincidentControlPointsDoNotBreakTheSearch) {
    // With all four control points equal, both the tangent and the length are zero, so a division
    // by either would spread NaN or infinity into t.
    const CurveSegment seg(cubicFromControlPoints({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}));
    double best = 1e30, t = -1;
    EXPECT_TRUE(seg.nearestPoint({1, 1, 2}, best, t));
    EXPECT_DOUBLE_EQ(best, 1.0);
    double d = 1.0, g = 0.0;
    t = 0.0;
    EXPECT_EQ(seg.advanceByDistance(t, d, g), 1);
    EXPECT_TRUE(std::isfinite(t));
}

TEST(BlineCurve, CornerPolyline) {
    auto c = corner();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->segmentCount(), 2);
    EXPECT_DOUBLE_EQ(c->length(), 20.0);
    expectNear(c->point(0.5, 1), {10, 5, 0});
    // The tangent is the whole vector of the segment, not a unit vector, and is the same at every
    // offset of a straight leg.
    expectNear(c->tangent(0.7, 1), {0, 10, 0});

    // The first leg uses up 10 of the 15, and the other 5 reach the middle of segment 1.
    double t = 0.0, d = 15.0, g = 0.0;
    int s = 0;
    EXPECT_EQ(c->advanceByDistance(t, d, g, s), 0);
    EXPECT_EQ(s, 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    t = 0.0, d = 25.0, s = 0;
    EXPECT_EQ(c->advanceByDistance(t, d, g, s), 1);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(t, 1.0);
    EXPECT_DOUBLE_EQ(d, 5.0);
    // Going back 12 from the middle of segment 1 takes 5 to reach the corner and 7 more along
    // segment 0, which ends at x = 3.
    t = 0.5, d = -12.0, s = 1;
    EXPECT_EQ(c->advanceByDistance(t, d, g, s), 0);
    EXPECT_EQ(s, 0);
    EXPECT_DOUBLE_EQ(t, 0.3);

    double best = 1e30;
    EXPECT_TRUE(c->nearestPoint({5, 3, 0}, best, t, s));
    EXPECT_EQ(s, 0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(best, 9.0);
    // Past the corner the end point of segment 0 is not nearer than
    // segment 1.
    best = 1e30;
    EXPECT_TRUE(c->nearestPoint({12, 4, 0}, best, t, s));
    EXPECT_EQ(s, 1);
    EXPECT_DOUBLE_EQ(t, 0.4);
    EXPECT_DOUBLE_EQ(best, 4.0);
    // Far beyond the sphere plus best nothing is searched.
    best = 1.0;
    EXPECT_FALSE(c->nearestPoint({500, 500, 0}, best, t, s));

    // Each place is given as an offset followed by its segment. Segment 2 does not exist here, but
    // offset 0 of it stands for the end of the curve.
    EXPECT_DOUBLE_EQ(c->lengthBetween(0.0, 2, 0.0, 2), 0.0);
    EXPECT_DOUBLE_EQ(c->lengthBetween(0.5, 0, 0.0, 2), 15.0);  // segment count = end of last
    EXPECT_DOUBLE_EQ(c->lengthBetween(0.25, 1, 0.75, 1), 5.0);
}

TEST(RoadCurve, SphereTestNeverSkipsANearerPoint) {
    // Best 0.25 (0.5 m): a point 0.4 m beyond a curve's end lies outside
    // the sphere by more than 0.25 but is still nearer.
    auto line = BlineCurve::fromPoints({{0, 0, 0}, {10, 0, 0}});
    auto spline = SplineCurve::fromControlPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const struct {
        RoadCurve* curve;
        dvector3 q;
        double expected;
    } cases[] = {{line.get(), {10.4, 0, 0}, 0.16}, {spline.get(), {3.3, 0, 0}, 0.09}};
    // best is squared while the gap to the sphere is not. Comparing the gap of 0.4 with 0.25 would
    // skip the line, although 0.16 is less than 0.25; the gap has to be held against the root,
    // 0.5.
    for (const auto& c : cases) {
        double best = 0.25, t = -1;
        int s = -1;
        EXPECT_TRUE(c.curve->nearestPoint(c.q, best, t, s));
        EXPECT_NEAR(best, c.expected, 1e-9);
        EXPECT_NEAR(t, 1.0, 1e-9);
    }
}

TEST(BlineCurve, NearestPointInRangeMapsBackToTheWholeSegment) {
    auto c = BlineCurve::fromPoints({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    struct Case {
        dvector3 q;
        double t0;
        int s0;
        double t1;
        int s1;
        double t;
        int s;
    };
    // Points lie 10 apart, so the range from offset 0.4 of segment 0 to 0.5 of segment 2 is x from
    // 4 to 25. A query at x = 1 lands on 4 and one at 28 lands on 25, each reported by its offset
    // in the uncut segment.
    const Case cases[] = {
        {{5, 1, 0}, 0.2, 0, 0.8, 0, 0.5, 0},   // inside one shortened segment
        {{1, 1, 0}, 0.4, 0, 0.5, 2, 0.4, 0},   // clamped to the range's start
        {{28, 1, 0}, 0.4, 0, 0.5, 2, 0.5, 2},  // clamped to the range's end
        {{15, 1, 0}, 0.5, 2, 0.4, 0, 0.5, 1},  // ends given the wrong way round
    };
    for (const Case& k : cases) {
        double best = 1e30, t = -1;
        int s = -1;
        EXPECT_TRUE(c->nearestPointInRange(k.q, best, t, s, k.t0, k.s0, k.t1, k.s1));
        EXPECT_EQ(s, k.s);
        EXPECT_NEAR(t, k.t, 1e-12);
    }
}

TEST(RoadCurve, StepVisits) {
    auto spline = straightSpline();
    double t = 0.0;
    int s = 0, k = 0;
    std::vector<double> seen;
    while (spline->advanceByStep(t, 0.05001, s) == 0) seen.push_back(t);
    // Twenty steps of 0.05001 would reach 1.0002, so the twentieth visit is pulled back to exactly
    // 1 and still returns 0. The next call ends the loop. The starting point itself is not
    // visited.
    ASSERT_EQ(seen.size(), 20u);
    for (k = 0; k < 19; ++k) EXPECT_NEAR(seen[k], 0.05001 * (k + 1), 1e-12);
    EXPECT_EQ(seen.back(), 1.0);

    auto c = corner();
    t = 0.0, s = 0;
    std::vector<dvector3> points;
    while (c->advanceByStep(t, 0.1, s) == 0) points.push_back(c->point(t, s));
    // A polyline ignores the step size and goes from one corner point to the next, so a step of
    // 0.1 still gives just two visits.
    ASSERT_EQ(points.size(), 2u);
    expectNear(points[0], {10, 0, 0});
    expectNear(points[1], {10, 10, 0});
}

TEST(RoadCurve, ReverseTwiceRestoresCurveAndFlags) {
    auto spline = SplineCurve::fromControlPoints({{0, 0, 0}, {5, 0, 0}, {10, 5, 1}, {10, 10, 2}});
    auto c = corner();
    for (RoadCurve* curve : {static_cast<RoadCurve*>(spline.get()), static_cast<RoadCurve*>(c.get())}) {
        // The bits 0x30 have nothing to do with direction and must survive, while closed along and
        // closed against change places.
        curve->flags = kCurveClosedAlong | 0x30;
        const dvector3 at = curve->point(0.25, 0);
        curve->reverse();
        EXPECT_EQ(curve->flags, kCurveClosedAgainst | 0x30u);
        // Reversing maps offset t of segment k to 1 - t of segment last - k. On the corner, (2.5,
        // 0, 0) moves from 0.25 of segment 0 to 0.75 of segment 1.
        const int last = curve->segmentCount() - 1;
        expectNear(curve->point(0.75, last), at, 1e-9);
        curve->reverse();
        EXPECT_EQ(curve->flags, kCurveClosedAlong | 0x30u);
        expectNear(curve->point(0.25, 0), at, 1e-9);
    }
}

TEST(RoadCurve, TooFewPointsMakeNoCurve) {
    EXPECT_EQ(SplineCurve::fromControlPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), nullptr);
    EXPECT_EQ(BlineCurve::fromPoints({{0, 0, 0}}), nullptr);
    EXPECT_EQ(BlineCurve::fromPoints({}), nullptr);
}

TEST(Bounds, CrossProductAndFrames) {
    EXPECT_EQ(crossProduct({1, 0, 0}, {0, 1, 0}), dvector3(0, 0, 1));
    std::array<dvector3, 4> frame{dvector3{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    // The first nine numbers are the three axis rows and the last three the position. Composed
    // with the identity, they come out unchanged.
    composeFrame(frame, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3});
    EXPECT_EQ(frame[0], dvector3(1, 0, 0));
    EXPECT_EQ(frame[2], dvector3(0, 0, 1));
    EXPECT_EQ(frame[3], dvector3(1, 2, 3));
}

}  // namespace
