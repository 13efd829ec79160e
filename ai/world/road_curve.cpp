// Spline road curves over their segments; the polyline kind forwards to
// its `Bline`.
#include "ai/world/road_curve.h"

#include <algorithm>

#include "ai/world/curve_place.h"

namespace {

// Parameter steps at which a segment is sampled for its holding box.
constexpr int kBoxSamples = 100;

}  // namespace

// Both bits are read before either is cleared, otherwise the second would be lost. 0x04 alone
// becomes 0x08 and the reverse; both or neither stay as they are, and other flags are untouched.
void RoadCurve::swapClosedFlags() {
    const uint32_t against = flags & kCurveClosedAgainst;
    const uint32_t along = flags & kCurveClosedAlong;
    flags &= ~(kCurveClosedAgainst | kCurveClosedAlong);
    if (against) flags |= kCurveClosedAlong;
    if (along) flags |= kCurveClosedAgainst;
}

std::unique_ptr<SplineCurve> SplineCurve::fromControlPoints(const std::vector<dvector3>& p) {
    if (p.size() < kControlPoints) return nullptr;
    std::vector<CurveSegment> segments;
    // Gives a curve of exactly one segment; points after the fourth are ignored.
    segments.emplace_back(cubicFromControlPoints(p[0], p[1], p[2], p[3]));
    return std::make_unique<SplineCurve>(std::move(segments));
}

SplineCurve::SplineCurve(std::vector<CurveSegment> segments) : segments_(std::move(segments)) {
    updateBounds();
}

// Must run after every change to segments_, since nearestPoint trusts bounds_ to rule out the
// whole curve; a stale sphere would hide nearer points.
void SplineCurve::updateBounds() {
    std::vector<BoundingSphere> spheres;
    spheres.reserve(segments_.size());
    for (const CurveSegment& segment : segments_) spheres.push_back(segment.sphere());
    bounds_ = enclosingSphere(spheres);
}

bool SplineCurve::nearestPoint(const dvector3& q, double& best, double& t, int& s) const {
    if (!sphereMayHoldNearer(bounds_, q, best)) return false;
    bool improved = false;
    for (int i = 0; i < segmentCount(); ++i) {
        // best tightens from segment to segment while t is written by the segment itself; s is set
        // beside it so that the pair stays matched.
        if (segments_[i].nearestPoint(q, best, t)) {
            s = i;
            improved = true;
        }
    }
    return improved;
}

bool SplineCurve::nearestPointInRange(const dvector3& q, double& best, double& t, int& s, double t0, int s0,
                                      double t1, int s1) const {
    if (segments_.empty()) return false;
    // The loop needs ascending segments that exist, so the limits are put in order first.
    orderPlaceRange(t0, s0, t1, s1, segmentCount());
    bool improved = false;
    for (int i = s0; i <= s1; ++i) {
        // From (0.3, segment 1) to (0.6, segment 3) this searches segment 1 from 0.3 to 1, segment
        // 2 whole and segment 3 from 0 to 0.6. On a single segment both limits apply.
        const double from = i == s0 ? t0 : 0.0;
        const double to = i == s1 ? t1 : 1.0;
        if (segments_[i].nearestPoint(q, best, t, from, to)) {
            s = i;
            improved = true;
        }
    }
    return improved;
}

int SplineCurve::advanceByDistance(double& t, double& d, double& guess, int& s) const {
    if (segments_.empty() || d == 0.0) return 0;
    const int last = segmentCount() - 1;
    s = std::clamp(s, 0, last);
    for (;;) {
        // The direction is taken before the move, because the segment changes d.
        const bool forward = d > 0.0;
        if (segments_[s].advanceByDistance(t, d, guess) == 0) return 0;
        if (d == 0.0) return 0;
        if (forward) {
            if (s == last) return 1;
            // The rest of d carries over: with 10 to go and 3 left on this segment, the next one
            // starts at t 0 with 7. Going backwards, the previous segment is entered at t 1.
            ++s;
            t = 0.0;
        } else {
            if (s == 0) return 1;
            --s;
            t = 1.0;
        }
    }
}

int SplineCurve::advanceByStep(double& t, double h, int& s) const {
    if (segments_.empty() || h == 0.0) return 0;
    const int last = segmentCount() - 1;
    s = std::clamp(s, 0, last);
    for (;;) {
        if (segments_[s].advanceByStep(t, h) == 0) return 0;
        // h is not reduced at a joint: the step is tried again in full from the near end of the
        // next segment.
        if (h > 0.0) {
            if (s >= last) return 1;
            ++s;
            t = 0.0;
        } else {
            if (s <= 0) return 1;
            --s;
            t = 1.0;
        }
    }
}

void SplineCurve::reverse() {
    std::vector<CurveSegment> reversed;
    reversed.reserve(segments_.size());
    // Both the order and each segment are turned: of three segments, t 0.2 on segment 0 becomes
    // 0.8 on segment 2.
    for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) reversed.push_back(it->reversed());
    segments_ = std::move(reversed);
    updateBounds();
    swapClosedFlags();
}

double SplineCurve::lengthBetween(double t0, int s0, double t1, int s1) const {
    if (segments_.empty()) return 0.0;
    // Settles a place given as segmentCount() before it is used as an index, which would otherwise
    // run past the last segment.
    settleEndPlace(t0, s0, segmentCount());
    settleEndPlace(t1, s1, segmentCount());
    if (s0 == s1) return segments_[s0].lengthBetween(t0, t1);
    // From (0.5, segment 1) to (0.25, segment 3) this adds the second half of segment 1, all of
    // segment 2 and segment 3 up to 0.25.
    double sum = segments_[s0].lengthBetween(t0, 1.0);
    for (int i = s0 + 1; i < s1; ++i) sum += segments_[i].length();
    return sum + segments_[s1].lengthBetween(0.0, t1);
}

double SplineCurve::length() const {
    double sum = 0.0;
    for (const CurveSegment& segment : segments_) sum += segment.length();
    return sum;
}

// Between two samples a point lies within half a step times the largest
// speed of the nearer one, and on [0, 1] the speed is at most the sum of
// the derivative's coefficient lengths.
Box3 SplineCurve::holdingBox() const {
    Box3 box = Box3::empty();
    for (const CurveSegment& segment : segments_) {
        Box3 samples = Box3::empty();
        // Runs to kBoxSamples inclusive, so both ends of the segment are sampled.
        for (int i = 0; i <= kBoxSamples; ++i)
            samples.extend(segment.point(static_cast<double>(i) / kBoxSamples));
        const VectorPolynomial& speed = segment.derivativePolynomial();
        double bound = 0.0;
        for (int i = 0; i < speed.count; ++i) bound += ::length(speed.c[static_cast<size_t>(i)]);
        // With a speed bound of 40 the margin is 0.5 * 40 / 100 = 0.2 on every side.
        const double margin = 0.5 * bound / kBoxSamples;
        const dvector3 widen(margin, margin, margin);
        box.extend(samples.min - widen);
        box.extend(samples.max + widen);
    }
    return box;
}

std::unique_ptr<BlineCurve> BlineCurve::fromPoints(std::vector<dvector3> points) {
    if (points.size() < 2) return nullptr;
    return std::make_unique<BlineCurve>(Bline(std::move(points)));
}

Box3 BlineCurve::holdingBox() const {
    // Needs no margin as the spline does: straight pieces cannot leave the box around their end
    // points.
    return bline_.box();
}

void BlineCurve::reverse() {
    bline_.reverse();
    // The flags belong to the curve and not to the Bline, so they are swapped separately.
    swapClosedFlags();
}
