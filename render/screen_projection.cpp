// Projection to 12.20 screen vertices.
#include "render/screen_projection.h"

#include <algorithm>
#include <cmath>

#include "render/clip_buffer.h"
#include "render/render_context.h"

namespace {

// Turns view-space vertices, with y as depth, into fixed-point screen vertices. projectPolygon
// runs projectToScreen over a clipped polygon, and that funnels each value through toFixed, which
// saturates; positions are also snapped to 1/256 pixel. Nothing here clips or rejects a depth of
// zero, so clipping must come first.
constexpr double kHalfStep = 2048;  // half of 1/256 pixel in 12.20
constexpr int64_t kStepMask = ~int64_t{4095};
constexpr double kOneFixed = 1 << 20;     // 1.0 in 12.20
constexpr double kTexelFixed = 1 << 16;   // 1.0 in 16.16
constexpr double kDepthScale = 0xFFFFFF;  // 1/z as a 0.24 fraction

// Values far off the screen stay within 32 bits instead of wrapping.
int32_t toFixed(double value) {
    if (!(value == value)) return 0;  // NaN
    const double limit = 2147483647.0;
    return static_cast<int32_t>(std::clamp(std::floor(value), -limit - 1, limit));
}

int32_t toScreenStep(double value) {
    // Adding half a step before masking rounds to the nearest step: 6143 becomes 4096, 6144
    // becomes 8192.
    return static_cast<int32_t>(static_cast<int64_t>(toFixed(value + kHalfStep)) & kStepMask);
}

}  // namespace

ScreenVertex projectToScreen(const ClipVertex& vertex, const ContextViewport& viewport, uint32_t flags,
                             const ProjectionScale& scale) {
    ScreenVertex s;
    const double y = vertex.p.y;
    const double cx = viewport.cx, cy = viewport.cy;
    s.x = toScreenStep(cx * vertex.p.x / y + viewport.x0 + cx);
    s.y = toScreenStep(viewport.y0 + cy - cy * vertex.p.z / y);
    // Depths below 1 are held at 0xFFFFFF.
    s.z = toFixed(kDepthScale / std::max(y, 1.0));
    s.u = toFixed(static_cast<double>(vertex.u) * scale.texelScale * kTexelFixed);
    s.v = toFixed(static_cast<double>(vertex.v) * scale.texelScale * kTexelFixed);
    if ((flags & kRasterSmooth) && scale.shadeLevels > 0)
        s.shade = toFixed(((scale.shadeLevels - 2) * (1.0 - vertex.intensity) + 1) * kOneFixed);
    return s;
}

int projectPolygon(const ClipBuffer& buffer, const ContextViewport& viewport, uint32_t flags,
                   const ProjectionScale& scale, ScreenVertex* out) {
    for (int i = 0; i < buffer.count(); ++i)
        out[i] = projectToScreen(buffer.vertex(i), viewport, flags, scale);
    return buffer.count();
}
