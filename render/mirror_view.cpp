// Narrowing the projection and viewport to a portal's or mirror's screen box.
#include "render/mirror_view.h"

#include <algorithm>

#include "render/clip_buffer.h"
#include "render/render_context.h"

namespace {

// Narrows the view to the part of the screen a rectangle covers. beginMirrorView brings the
// corners into view space, where y is the depth, clips them to the four side planes and takes the
// bounds of x/y and z/y. From that box it pushes a projection, a matrix and a viewport, which
// endMirrorView pops again. This buffer is cleared on each call and not read after it returns, so
// nested views can share it.
ClipBuffer outline;  // main thread only

constexpr float kNearestOutline = 0.1f;
constexpr int32_t kThirtySecondPixel = 1 << 15;  // in 12.20

// Grows a span by 1/32 pixel, then keeps it within the old one's end.
void fitHalfExtent(int32_t origin, int32_t& half, int32_t oldOrigin, int32_t oldHalf) {
    // The sums are done in 64 bits because an origin plus twice a half extent can exceed 32.
    // `half` is half the span's length, so the span ends at origin + 2 × half.
    int64_t h = static_cast<int64_t>(half) + kThirtySecondPixel;
    const int64_t oldEnd = static_cast<int64_t>(oldOrigin) + 2 * static_cast<int64_t>(oldHalf);
    // In pixels: origin 150 and half 25 inside an old span of 0 to 200 would grow to end at
    // 200.0625, so half goes back to 25.
    if (origin + 2 * h > oldEnd) h = (oldEnd - origin) / 2;
    half = static_cast<int32_t>(std::max<int64_t>(h, 0));
}

}  // namespace

qvMatrix reflectionAbout(const qvVector& a, const qvVector& b, const qvVector& c) {
    qvPlane plane;
    plane.fromPoints(a, b, c);
    const qvVector& n = plane.n;
    qvMatrix r;
    // Moves a point by −2(n·p + d)n. For the plane z = 3, with n = (0, 0, 1) and d = −3, a point
    // at z = 5 lands on 5 − 10 + 6 = 1. Reversing the order of the points flips n and d together
    // and changes nothing.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.at(i, j) = (i == j ? 1.0f : 0.0f) - 2 * n[i] * n[j];
    r.row[3] = n * (-2 * plane.d);
    return r;
}

int beginMirrorView(RenderContext& context, const qvVector (&corners)[4], bool reflect) {
    outline.clear();
    for (const qvVector& corner : corners) {
        ClipVertex v;
        v.p = corner;
        v.p.transform(context.fullTop());
        outline.add(v);
    }
    const qvMatrix reflection = reflect ? reflectionAbout(corners[0], corners[1], corners[2]) : qvMatrix();
    for (uint32_t plane : {kClipTop, kClipRight, kClipBottom, kClipLeft})
        if (outline.clipToViewPlane(0, plane) == 0) return 0;

    const int n = outline.count();
    for (int i = 0; i < n; ++i) {
        // This also protects the divisions by y below. It looks at the clipped outline, so a near
        // corner outside the side planes does not count.
        if (outline.vertex(i).p.y < kNearestOutline) {
            // Too near to narrow: the whole view stays, reflected for a mirror.
            context.pushProjection(context.projectionTop());
            // Pushes the same three stacks as the narrowed path, so endMirrorView fits both.
            context.pushMatrix(reflection, 1);
            context.pushViewport();
            context.applyViewport();
            return 1;
        }
    }
    // The box starts inside out, so the first point within the view sets both ends.
    float minX = 1, maxX = -1, minZ = 1, maxZ = -1;
    for (int i = 0; i < n; ++i) {
        const qvVector& p = outline.vertex(i).p;
        minX = std::min(minX, p.x / p.y);
        maxX = std::max(maxX, p.x / p.y);
        minZ = std::min(minZ, p.z / p.y);
        maxZ = std::max(maxZ, p.z / p.y);
    }
    if (minX > 1 || maxX < -1 || minZ > 1 || maxZ < -1) return 0;
    minX = std::max(minX, -1.0f);
    maxX = std::min(maxX, 1.0f);
    minZ = std::max(minZ, -1.0f);
    maxZ = std::min(maxZ, 1.0f);
    // A rectangle seen edge-on has no width or height, and the scales below would divide by zero.
    // Nothing has been pushed yet, so returning 0 leaves the context as it was.
    if (!(maxX > minX) || !(maxZ > minZ)) return 0;
    const int limit = RenderContext::kPushLimit;
    if (context.projectionDepth() >= limit || context.fullDepth() >= limit || context.worldDepth() >= limit)
        return 0;

    // x/y and z/y of the box onto −1..1, the depth unchanged.
    const float sx = 2 / (maxX - minX), sz = 2 / (maxZ - minZ);
    const float mx = (maxX + minX) / 2, mz = (maxZ + minZ) / 2;
    qvMatrix narrow;
    narrow.row[0] = qvVector(sx, 0, 0);
    // The shift sits in the y row because x and z are later divided by y, which turns it into a
    // constant. For x/y from −0.5 to 0, sx is 4 and mx −0.25, so the ends map to −1 and 1.
    narrow.row[1] = qvVector(-sx * mx, 1, -sz * mz);
    narrow.row[2] = qvVector(0, 0, sz);
    context.pushProjection(multiplyMatrix(context.projectionTop(), narrow));
    if (reflect)
        context.pushMatrix(multiplyMatrix(reflection, context.worldTop()), 0);
    else
        context.pushMatrix(context.worldTop(), 0);

    const ContextViewport old = context.viewport();
    ContextViewport v;
    v.x0 = static_cast<int32_t>(old.x0 + (minX + 1) * static_cast<double>(old.cx));
    // Rows count downwards while z points up, so the top edge comes from maxZ. Doubles keep the
    // low bits of the fixed-point values, which a float would lose.
    v.y0 = static_cast<int32_t>(old.y0 + (1 - maxZ) * static_cast<double>(old.cy));
    v.cx = static_cast<int32_t>((maxX - minX) / 2 * static_cast<double>(old.cx));
    v.cy = static_cast<int32_t>((maxZ - minZ) / 2 * static_cast<double>(old.cy));
    fitHalfExtent(v.x0, v.cx, old.x0, old.cx);
    fitHalfExtent(v.y0, v.cy, old.y0, old.cy);
    context.setViewport(v);
    context.pushViewport();
    context.applyViewport();
    return 1;
}

// Call it once for each beginMirrorView that returned 1, innermost view first, since it simply
// pops the top entries.
void endMirrorView(RenderContext& context) {
    context.popMatrix();
    context.popProjection();
    context.popViewport();
    context.applyViewport();
}
