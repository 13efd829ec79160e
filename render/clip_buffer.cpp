// Software clipping of one polygon at a time in view space.
#include "render/clip_buffer.h"

#include <algorithm>
#include <cmath>

#include "render/render_context.h"

namespace {

// User-plane edges nearly parallel to the plane still get a finite cut.
constexpr float kSmallestDenominator = 0.00001f;

// The view planes in the order polygons are cut by them.
constexpr uint32_t kViewPlaneOrder[] = {kClipNear, kClipTop, kClipRight, kClipBottom, kClipLeft};

}  // namespace

// The output count and the overflow mark are left alone because clipWith resets both before every
// cut.
void ClipBuffer::clear() {
    current_ = 0;
    count_ = 0;
    used_ = 0;
}

bool ClipBuffer::add(const ClipVertex& vertex) {
    // The two counters part as soon as a cut drops a vertex, and no later cut brings them together
    // again. From then on the polygon takes no more corners until clear().
    if (count_ >= kMaxPolygon || used_ != count_) return false;
    vertices_[used_] = vertex;
    lists_[current_][count_++] = static_cast<uint8_t>(used_++);
    return true;
}

// A vertex exactly on a plane counts as inside. The four side planes pass through the eye at 45
// degrees, which relies on the projection having already scaled the view to that shape.
bool ClipBuffer::inside(const ClipVertex& vertex, uint32_t plane) {
    const qvVector& p = vertex.p;
    switch (plane) {
        case kClipNear:
            return p.y >= 1.0f;
        case kClipLeft:
            return p.x >= -p.y;
        case kClipTop:
            return p.z <= p.y;
        case kClipBottom:
            return p.z >= -p.y;
        case kClipRight:
            return p.x <= p.y;
        default:
            return true;
    }
}

// Divides a's signed distance by its change along the edge. For the right plane, x = 0 and x = 3
// at depth 1 give -(1 - 0) / (0 - 3) = 1/3, the point where x equals y. The ends must lie on
// opposite sides, as they do when clipWith asks; an edge parallel to the plane would divide by
// zero.
float ClipBuffer::intersection(const ClipVertex& a, const ClipVertex& b, uint32_t plane) {
    const qvVector& p = a.p;
    const qvVector& q = b.p;
    const float dy = q.y - p.y;
    switch (plane) {
        case kClipNear:
            return (1.0f - p.y) / dy;
        case kClipLeft:
            return -(p.x + p.y) / (dy + (q.x - p.x));
        case kClipTop:
            return -(p.y - p.z) / (dy - (q.z - p.z));
        case kClipBottom:
            return -(p.z + p.y) / (dy + (q.z - p.z));
        case kClipRight:
            return -(p.y - p.x) / (dy - (q.x - p.x));
        default:
            return 0;
    }
}

float ClipBuffer::intersection(const ClipVertex& a, const ClipVertex& b, const qvPlane& plane) {
    float denominator = dot(plane.n, b.p - a.p);
    // Distances of 0.000001 and -0.000001 give a denominator of -0.000002, which is widened to
    // -0.00001; the fraction is then 0.1 instead of 0.5, but still on the edge.
    if (std::fabs(denominator) < kSmallestDenominator)
        denominator = denominator < 0 ? -kSmallestDenominator : kSmallestDenominator;
    return std::clamp(-(dot(plane.n, a.p) + plane.d) / denominator, 0.0f, 1.0f);
}

int ClipBuffer::emit(int index) {
    if (outCount_ >= kCapacity) {
        overflow_ = true;
        return 0;
    }
    // Writes to the list not being read, so the input order stays intact during a cut. An index
    // fits a byte because the capacity is 22 + 2 * 25 = 72.
    lists_[current_ ^ 1][outCount_++] = static_cast<uint8_t>(index);
    return 1;
}

int ClipBuffer::emitBetween(uint32_t carry, int a, int b, float t) {
    if (used_ >= kCapacity) {
        overflow_ = true;
        return 0;
    }
    const ClipVertex& va = vertices_[a];
    const ClipVertex& vb = vertices_[b];
    ClipVertex& out = vertices_[used_];
    out.p = va.p + (vb.p - va.p) * t;
    // The slot may still hold values of an earlier polygon, so whatever is not carried is zeroed.
    out.u = out.v = out.intensity = 0;
    if (carry & kClipCarryCoordinates) {
        out.u = va.u + (vb.u - va.u) * t;
        out.v = va.v + (vb.v - va.v) * t;
    }
    if (carry & kClipCarryIntensity) out.intensity = va.intensity + (vb.intensity - va.intensity) * t;
    return emit(used_++);
}

// Walks the edges a→b, the last one closing back to the first vertex. An inside a is kept, and an
// edge that changes sides adds its cut after it. A triangle with only its first corner outside
// becomes cut, second, third, cut: four vertices in the old turning order. The results of emit and
// emitBetween are ignored here; overflow_ records a failure of either.
template <class Inside, class Cut>
int ClipBuffer::clipWith(uint32_t carry, Inside insideOf, Cut cut) {
    if (count_ == 0) return 0;
    outCount_ = 0;
    overflow_ = false;
    const uint8_t* in = lists_[current_];
    bool aInside = insideOf(vertices_[in[0]]);
    for (int i = 0; i < count_; ++i) {
        const int a = in[i];
        const int b = in[i + 1 < count_ ? i + 1 : 0];
        const bool bInside = insideOf(vertices_[b]);
        if (aInside) emit(a);
        if (aInside != bInside) emitBetween(carry, a, b, cut(vertices_[a], vertices_[b]));
        aInside = bInside;
    }
    current_ ^= 1;
    // A polygon that would not fit is dropped whole rather than drawn wrong.
    count_ = overflow_ ? 0 : outCount_;
    return count_;
}

int ClipBuffer::clipToViewPlane(uint32_t carry, uint32_t plane) {
    return clipWith(
        carry, [plane](const ClipVertex& v) { return inside(v, plane); },
        [plane](const ClipVertex& a, const ClipVertex& b) { return intersection(a, b, plane); });
}

int ClipBuffer::clipToUserPlane(uint32_t carry, const qvPlane& plane) {
    return clipWith(
        carry, [&plane](const ClipVertex& v) { return dot(plane.n, v.p) + plane.d >= 0; },
        [&plane](const ClipVertex& a, const ClipVertex& b) { return intersection(a, b, plane); });
}

// The near plane comes first in the order, so when it is requested the side planes work on what
// lies in front of the eye. Stops at the first plane that leaves nothing.
int ClipBuffer::clip(uint32_t carry, uint32_t clipFlags, const qvPlane* userPlanes, int userPlaneCount) {
    for (uint32_t plane : kViewPlaneOrder)
        if ((clipFlags & plane) && clipToViewPlane(carry, plane) == 0) return 0;
    for (int i = 0; i < userPlaneCount; ++i)
        if (clipToUserPlane(carry, userPlanes[i]) == 0) return 0;
    return count_;
}
