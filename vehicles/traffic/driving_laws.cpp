// The computer drivers' laws.
#include "vehicles/traffic/driving_laws.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLaneWidth = 3.5;
constexpr double kLeastHalfWidth = 0.5;
constexpr int kStrips = 9;
constexpr int kStripOfCentre = 4;

constexpr double kBendLookAheadPerSpeed = 5.0;
constexpr double kSlowest = 5.0;
constexpr double kUprightLevel = 0.8;
constexpr double kStopHold = 10.0;

constexpr double kFourOverPi = 1.2732395664542882;

constexpr double kStuckAfter = 5.0;
constexpr double kReverseFor = 3.0;

}  // namespace

LaneChoice pickLaneFor(double h, int preferredLane, bool keepToSide) {
    LaneChoice c;
    if (!(h >= kLeastHalfWidth)) {
        // No road under the car: one narrow lane, so that nothing divides
        // by a zero width.
        c.laneWidth = kLaneWidth / 2;
        c.lane = 0;
        return c;
    }
    const int n = static_cast<int>(std::trunc((h + kLaneWidth / 2) / kLaneWidth));
    int k = 0;
    if (n > 0) {
        c.laneWidth = h / n;
        k = n - 1;
    } else {
        c.laneWidth = h;
    }
    c.lane = keepToSide ? k + 1 : std::min(k, preferredLane);
    return c;
}

int occupiedStrips(double lateral, double extent, double w) {
    const double s = lateral / (w / 2) + kStripOfCentre;
    const double hiD = std::trunc(s + extent / 2), loD = std::trunc(s - extent / 2);
    if (!(hiD >= 0) || !(loD <= kStrips - 1)) return 0;
    const int lo = std::max(static_cast<int>(loD), 0);
    const int hi = std::min(static_cast<int>(hiD), kStrips - 1);
    int bits = 0;
    for (int j = lo; j <= hi; ++j) bits |= 1 << j;
    return bits;
}

bool stripsFree(int occupancy, int j) {
    auto clear = [occupancy](int k) { return k < 0 || k >= kStrips || !(occupancy & (1 << k)); };
    return clear(j) && clear(j + 1);
}

double followSpeedFor(double d, double speedAhead, double follow) {
    if (d < 80)
        follow = speedAhead - 10;
    else if (d < 100)
        follow = speedAhead;
    return follow < 0 ? 5.0 : follow;
}

namespace {

// Whether the road lets a car that changes lanes be at half-lane h: in its
// own half, onto the other half (no crossing forbidden, no stop ahead) or
// into the margin (no stop ahead).
bool halfLaneAllowed(const LaneChooser& c, int h) {
    if (h < 0) return !(c.roadFlags & kRoadNoCrossing) && c.stop < 0;
    const double outerEdge = (h + 2) * c.laneWidth / 2;
    if (outerEdge <= c.halfWidth) return true;
    return c.stop < 0 && outerEdge < c.halfWidth + c.margin;
}

}  // namespace

void chooseLane(int occupancy, LaneChooser& c) {
    const int a = c.target;
    const int own = a + kStripOfCentre;
    // Blocked is the verdict of this step alone.
    c.laneFlags &= ~kLaneBlocked;
    if (!(c.laneFlags & kLaneChangeWanted) && !stripsFree(occupancy, own)) c.laneFlags |= kLaneChangeWanted;
    if (!(c.laneFlags & kLaneChangeWanted)) return;
    if (stripsFree(occupancy, own)) {
        c.laneFlags &= ~kLaneChangeWanted;
        return;
    }
    if ((c.traffic && c.follow > 9) || (c.laneFlags & kLaneFixed)) {
        c.laneFlags |= kLaneBlocked;
        return;
    }
    // Inwards within the own half.
    for (int k = 1; k <= 4; ++k)
        if (a >= k && stripsFree(occupancy, own - k)) {
            c.target = a - k;
            return;
        }
    // A change under way holds the half-lane it moved to while that stays
    // free and the road still allows it there: chosen afresh from the own
    // lane every step, the first free place in the order below swings a
    // car in dense traffic from one edge of the road to the other as the
    // gaps around it open and close.
    if (c.current != a && c.current != kNoHalfLane && stripsFree(occupancy, c.current + kStripOfCentre) &&
        halfLaneAllowed(c, c.current)) {
        c.target = c.current;
        return;
    }
    const double half = c.laneWidth / 2;
    auto outer = [&](int k) { return (a + 2 + k) * half; };
    // Outwards within the half width.
    for (int k = 1; k <= 4; ++k) {
        const bool fits = k == 1 ? outer(k) <= c.halfWidth : outer(k) < c.halfWidth;
        if (fits && stripsFree(occupancy, own + k)) {
            c.target = a + k;
            return;
        }
    }
    // Onto the other half.
    if (!(c.roadFlags & kRoadNoCrossing) && c.stop < 0)
        for (int k = 1; k <= 4; ++k)
            if (stripsFree(occupancy, own - k)) {
                c.target = a - k;
                return;
            }
    // Into the margin.
    if (c.stop < 0) {
        const double reach = c.halfWidth + c.margin;
        for (int k = 1; k <= 4; ++k)
            if (outer(k) < reach && stripsFree(occupancy, own + k)) {
                c.target = a + k;
                return;
            }
    }
    c.laneFlags |= kLaneBlocked;
}

double paceFactor(double ownAdvancement, double localAdvancement) {
    const double s = (localAdvancement - ownAdvancement) * 0.002;
    double c = s * std::fabs(s);
    if (c < -0.5)
        c = -0.25;
    else if (c > 0.5)
        c = 0.5;
    else if (c < 0)
        c /= 2;
    return 1 + c;
}

double advisedSpeedLaw(const SpeedQuery& q, BendProbe bend, const void* context) {
    constexpr uint32_t kRacing = 0x4000;
    constexpr uint32_t kSlowedByBribe = 0x1000000;
    double cap = q.cap;
    double cruise = q.cruise;
    if (!(q.playerFlags & kRacing) && q.traffic && cap > kTrafficSpeedCap) cap = kTrafficSpeedCap;
    cap *= q.pace;
    cruise *= q.pace;
    int r = 0;
    if (std::fabs(q.headingError) > 0.1) r |= 2;
    if (std::fabs(q.lateralError) > 2.1) r |= 4;
    const BendAhead b = bend ? bend(context, kBendLookAheadPerSpeed * cap) : BendAhead();
    if (b.flags == 0 && q.upright >= kUprightLevel && r == 0) {
        if (!q.traffic) cap = cruise;
    } else {
        if (cap > kSlowest) {
            double f = cap;
            if ((b.flags & 0x1) && b.curvature != 0)
                f = std::min(f, std::sqrt(std::fabs(5 / b.curvature)) * 0.5);
            if ((b.flags & 0x4) && b.covered < 50) f = f * b.covered * 0.02 + 1;
            if (q.upright >= kUprightLevel) {
                const double g = (q.upright - kUprightLevel) * 5;
                f = (f - kSlowest) * g * g + kSlowest;
            } else {
                f = kSlowest;
            }
            cap = std::max(f, kSlowest);
        }
        if (r != 0 && cap > 10) cap *= 0.6;
    }
    if ((q.playerFlags & kSlowedByBribe) && cap > kTrafficSpeedCap) cap = kTrafficSpeedCap;
    if (q.stop > 0) {
        if (q.stop < kStopHold) return 0;
        return std::min(cap, std::max(std::sqrt((q.stop - kStopHold) * 10), kSlowest));
    }
    return cap;
}

double steeringInputFor(double x, int upgrade, double v, double bestGear, double forwardSpeed) {
    double s = std::clamp(x * kFourOverPi, -1.0, 1.0);
    if (upgrade == 0 && v >= 10) {
        const double top = 0.7 * bestGear;
        if (top > v && top > 10)
            s *= 1 - (v - 10) * 0.5 / (top - 10);
        else
            s *= 0.5;
        s = std::clamp(s, -0.4, 0.4);
    }
    return forwardSpeed < 0 ? -s : s;
}

double steeringAngleFor(double wheelBase, double curvature, double lateralError, double alpha,
                        double laneWidth, bool laneChange, double speed) {
    const double H = wheelBase * curvature;
    double E = lateralError * (lateralError > 0 ? 1.3 : 0.9);
    E /= laneWidth > 0 ? laneWidth : kLaneWidth / 2;
    E = std::clamp(E, -0.5, 0.5);
    if (std::fabs(E) < 0.05) E = 0;
    if (laneChange) {
        const double G = std::clamp(speed * 0.1, 0.2, 1.0);
        E /= 2 * G;
    } else {
        E *= std::max(1 - alpha * alpha, 0.0);
    }
    // A car turned a radian or more off the road has lost its lateral term
    // above; on a curve the heading term would be left out too, and the car
    // would run straight off the road: it steers back to the road's heading.
    const bool turnedAway = !laneChange && alpha * alpha >= 1;
    double F =
        std::fabs(E) < 0.1 && (std::fabs(H) < 0.01 || turnedAway) ? alpha * (1 - 10 * std::fabs(E)) : 0;
    if (std::fabs(F) < 0.1) F = 0;
    return H - E - F;
}

bool stuckStep(StuckWatch& w, bool standing, double dt) {
    if (!standing) {
        w.counting = 0;
        return false;
    }
    if (!w.counting) {
        w.timer = 0;
        w.counting = 1;
        return false;
    }
    if (w.timer > kStuckAfter) {
        w.timer = kReverseFor;
        w.counting = 0;
        return true;
    }
    w.timer += dt;
    return false;
}
