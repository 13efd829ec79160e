// Orientations smoothed along a player's route.
#include "ai/world/smoothed_orientation.h"

#include <array>
#include <cmath>

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_moves.h"
#include "ai/world/route_ends.h"
#include "ai/world/trace_buffer.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// The window is probed a little beyond its last sample.
constexpr double kProbeDistance = 15.1;
constexpr double kWindow = 15.0;
constexpr double kSampleSpacing = 1.0;
constexpr double kUnwrapShift = 0.01;
// The headings: the place in the middle slot, the samples behind before it
// and those ahead after it, each in order of distance.
constexpr int kHeadingSlots = 72;
constexpr int kMiddleSlot = 36;

double heading(const dvector3& t) {
    return std::atan2(t.y, t.x);
}

// How many whole metres of route the probe found, capped at n.
int probeWindow(PlayerId id, AI_Player& player, const PositionId& pos, double direction, int n) {
    double d = direction * kProbeDistance;
    advancePosition(id, &player, pos, d, false);
    if (d == 0.0) return n;
    const double room = direction > 0.0 ? kWindow - d : d + kWindow;
    if (direction > 0.0 ? room < kWindow : n > room) return static_cast<int>(std::trunc(room));
    return n;
}

int window(PlayerId id, AI_Player& player, const PositionId& pos) {
    const int n = probeWindow(id, player, pos, 1.0, kSmoothingSamples);
    return probeWindow(id, player, pos, -1.0, n);
}

// Samples every metre from the place while k < n and the route goes on,
// adding the tangents to `sum` and the headings to the slots from `slot`
// on in steps of `step`; the last slot filled.
int sample(PlayerId id, AI_Player& player, const PositionId& pos, double direction, int n,
           std::array<double, kHeadingSlots>& headings, int step, dvector3& sum) {
    PositionId q = pos;
    int slot = kMiddleSlot;
    for (int k = 1; k < n; ++k) {
        double d = direction * kSampleSpacing;
        q = advancePosition(id, &player, q, d, false);
        if (d != 0.0) break;
        const dvector3 t = tangentAt(q);
        sum += t;
        slot += step;
        headings[static_cast<size_t>(slot)] = heading(t);
    }
    return slot;
}

}  // namespace

double meanHeading(const double* headings, int count) {
    if (count <= 0) return 0.0;
    double mean = headings[0];
    for (int i = 1; i < count; ++i) {
        double h = headings[i];
        const double reference = mean + kUnwrapShift;
        while (h + kPi < reference) h += kTwoPi;
        while (h - kPi > reference) h -= kTwoPi;
        mean = (h + mean * i) / (i + 1);
    }
    return mean;
}

dmatrix orientationSmoothed(PlayerId player, const PositionId& pos) {
    TraceScope trace("_getOrientationSmoothed(PlayerId player, PositionId pos)");
    checkPosition(pos);
    if (player == noPlayer()) return orientationAt(pos);
    AI_Player& p = playerRecord(player);
    if (routeEndsAtTarget(p)) return orientationAt(pos);
    const int n = window(player, p, pos);
    if (n <= 0) return orientationAt(pos);

    std::array<double, kHeadingSlots> headings{};
    const dvector3 center = positionCoordinates(pos);
    const dvector3 t = tangentAt(pos);
    dvector3 sum = t;
    headings[kMiddleSlot] = heading(t);
    const int last = sample(player, p, pos, 1.0, n, headings, 1, sum);
    const int first = sample(player, p, pos, -1.0, n, headings, -1, sum);
    const double mean = meanHeading(headings.data() + first, last - first + 1);

    const double sumLength = length(sum);
    const double z = sumLength > 0.0 ? sum.z / sumLength : 0.0;
    const dvector3 flat(std::cos(mean), std::sin(mean), z);
    const double l = length(flat);
    return orientationAt(center, dvector3(flat.x / l, flat.y / l, z));
}

int smoothingWindow(PlayerId player, const PositionId& pos) {
    checkPosition(pos);
    return window(player, playerRecord(player), pos);
}

qvMatrix getOrientationSmoothed(PlayerId player, PositionId pos) {
    TraceScope trace("getOrientationSmoothed(PlayerId player, PositionId pos)");
    return toQvMatrix(orientationSmoothed(player, pos));
}
