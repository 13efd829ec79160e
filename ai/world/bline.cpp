// Polyline operations of the kind B road curves.
#include "ai/world/bline.h"

#include <algorithm>
#include <cmath>

#include "ai/world/curve_place.h"

namespace {

// The nearest point of segment [p, n] to q: improves best and sets t.
bool nearestOnSegment(const dvector3& q, const dvector3& p, const dvector3& n, double& best, double& t) {
    // The three squared lengths tell by Pythagoras where the foot of the perpendicular falls:
    // before p, inside the segment or past n. For p (0,0), n (10,0) and q (3,4) they are 25, 65
    // and 100, so it falls inside.
    const double a = squaredDistance(q, p);
    const double b = squaredDistance(q, n);
    const double l = squaredDistance(p, n);
    // A segment of zero length has a equal to b and l zero, so it ends in this branch and the
    // divisions by l below are never reached with zero.
    if (b >= a + l) {
        if (a < best) {
            best = a;
            t = 0.0;
            return true;
        }
    } else if (b + l > a) {
        const double k = dot(q - p, n - p);
        // Continuing the example, k is 30, the squared distance is 25 - 900 / 100 = 16 and t is
        // 0.3. In this branch k is positive, so the root loses no sign.
        const double line = a - k * k / l;
        if (line < best) {
            best = line;
            t = std::sqrt(k * k / l / l);
            return true;
        }
    } else if (b < best) {
        best = b;
        t = 1.0;
        return true;
    }
    return false;
}

// Whether every point of the box lies farther from q than the square root
// of `best`: a margin well above the rounding of the squared distances
// keeps a line whose nearest point might still improve `best`.
bool boxBeyond(const Box3& box, const dvector3& q, double best) {
    return boxDistance2(q, box) > best * (1.0 + 1e-9) + 1e-9;
}

}  // namespace

Bline::Bline(std::vector<dvector3> points) : points_(std::move(points)) {
    // Fewer than two points are dropped altogether, so the sphere, the box and the length come out
    // the same as for an empty list.
    if (!valid()) points_.clear();
    sphere_ = boundingSphere(points_);
    box_ = Box3::empty();
    for (const dvector3& p : points_) box_.extend(p);
    length_ = sumOfSegmentLengths();
}

// The sphere test compares distances: best is a squared distance, so the
// sphere can hold a nearer point only within its radius plus sqrt(best).
bool Bline::nearestPoint(const dvector3& q, double& best, double& t, int& s) const {
    // best is both input and output: a caller can carry it from line to line, and t and s change
    // only when this line improves it. The comparison is strict, so on a tie the earlier segment
    // stays.
    if (!valid() || !sphereMayHoldNearer(sphere_, q, best) || boxBeyond(box_, q, best)) return false;
    bool improved = false;
    for (int i = 0; i < segmentCount(); ++i) {
        if (nearestOnSegment(q, points_[i], points_[i + 1], best, t)) {
            s = i;
            improved = true;
        }
    }
    return improved;
}

bool Bline::nearestPointInRange(const dvector3& q, double& best, double& t, int& s, double t0, int s0,
                                double t1, int s1) const {
    if (!valid() || !sphereMayHoldNearer(sphere_, q, best) || boxBeyond(box_, q, best)) return false;
    orderPlaceRange(t0, s0, t1, s1, segmentCount());
    bool improved = false;
    // Only the first and last segments are shortened to the range; the ones between are searched
    // whole. u is a parameter on the shortened piece and must be scaled back before it is stored
    // in t.
    for (int i = s0; i <= s1; ++i) {
        const double from = i == s0 ? t0 : 0.0;
        const double to = i == s1 ? t1 : 1.0;
        double u = 0.0;
        if (!nearestOnSegment(q, point(from, i), point(to, i), best, u)) continue;
        // Back from the shortened segment to the whole one.
        if (i == s0 && i == s1) {
            // With t0 0.2, t1 0.6 and u 0.5 the place on the whole segment is 0.4.
            t = t0 + u * (t1 - t0);
        } else if (i == s0) {
            t = t0 + u * (1.0 - t0);
        } else if (i == s1) {
            t = u * t1;
        } else {
            t = u;
        }
        s = i;
        improved = true;
    }
    return improved;
}

// Walks d along the line, backwards when negative, using up whole segments until the rest fits
// into one. It returns 0 with d at zero, or 1 at an end of the line with the unused distance left
// in d. With segments of 10 and 20, starting at t 0.5 of the first, d = 8 spends 5 and stops at t
// 0.15 of the second; d = 30 stops at the end with 5 left.
int Bline::advanceByDistance(double& t, double& d, int& s) const {
    if (!valid() || d == 0.0) return 0;
    const int last = segmentCount() - 1;
    s = std::clamp(s, 0, last);
    for (;;) {
        const dvector3 here = point(t, s);
        const double segment = segmentLength(s);
        if (d > 0.0) {
            const double r = distance(here, points_[s + 1]);
            // Equality stops here, so what is left after the subtraction below is still positive
            // and the direction cannot flip. A zero-length segment is simply passed over.
            if (r >= d) {
                t = segment > 0.0 ? std::min(t + d / segment, 1.0) : 1.0;
                d = 0.0;
                return 0;
            }
            d -= r;
            if (s == last) {
                t = 1.0;
                return 1;
            }
            ++s;
            t = 0.0;
        } else {
            const double r = distance(here, points_[s]);
            if (r >= -d) {
                t = segment > 0.0 ? std::max(t + d / segment, 0.0) : 0.0;
                d = 0.0;
                return 0;
            }
            d += r;
            if (s == 0) {
                t = 0.0;
                return 1;
            }
            --s;
            t = 1.0;
        }
    }
}

// Only the sign of h counts, not its size. Forward goes to the start of the next segment, or to
// the end of the last one; 1 means there was nowhere to go and leaves t and s unchanged.
int Bline::advanceByStep(double& t, double h, int& s) const {
    if (!valid() || h == 0.0) return 0;
    const int last = segmentCount() - 1;
    if (h > 0.0) {
        if (s > last || (s == last && t == 1.0)) return 1;
        if (s < last) {
            ++s;
            t = 0.0;
        } else {
            t = 1.0;
        }
        return 0;
    }
    if (s <= 0) return 1;
    --s;
    t = 0.0;
    return 0;
}

void Bline::reverse() {
    std::reverse(points_.begin(), points_.end());
    // Adding the same lengths in the opposite order may round differently, so the sum is made
    // again. The sphere depends only on the set of points and stays.
    length_ = sumOfSegmentLengths();
}

double Bline::sumOfSegmentLengths() const {
    double sum = 0.0;
    for (int i = 0; i < segmentCount(); ++i) sum += segmentLength(i);
    return sum;
}

double Bline::lengthBetween(double t0, int s0, double t1, int s1) const {
    if (!valid()) return 0.0;
    settleEndPlace(t0, s0, segmentCount());
    settleEndPlace(t1, s1, segmentCount());
    // Within one segment the result is signed: negative when t1 lies before t0.
    if (s0 == s1) return (t1 - t0) * segmentLength(s0);
    // The rest of the first segment, the whole ones between and the start of the last: with
    // lengths 10, 20 and 30, from 0.5 on the first to 0.1 on the third is 5 + 20 + 3 = 28. This
    // needs s0 before s1.
    double sum = (1.0 - t0) * segmentLength(s0);
    for (int i = s0 + 1; i < s1; ++i) sum += segmentLength(i);
    return sum + t1 * segmentLength(s1);
}
