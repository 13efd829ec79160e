// Clipped polygons to the raster sink or, in hardware mode 2, to the device.
#include "render/face_raster.h"

#include <algorithm>
#include <cmath>

#include "engine/task_trace.h"
#include "platform/gfx_commands.h"
#include "render/clip_buffer.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/screen_projection.h"
#include "render/surface.h"
#include "render/texture.h"

using platform::GfxPrimitive;

namespace {

// The software path's scratch screen polygon (main thread only).
ScreenVertex screenVertices[ClipBuffer::kCapacity];

// Polygons narrower than this many pixels are texture-mapped affinely.
constexpr double kNarrowPixels = 24;

// A pre-transformed device vertex.
struct DeviceScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
// The vertices reach the device as raw memory, so the layout must stay at six 4-byte fields plus u
// and v, 32 bytes without padding. A new or reordered field would no longer match the vertex
// format given in the draw call.
static_assert(sizeof(DeviceScreenVertex) == 32);

// The range starts inverted, so the first vertex replaces both ends. A polygon lying wholly beyond
// 100000 keeps 100000 as its nearest depth.
struct DepthRange {
    float nearest = 100000.0f, farthest = 0;
};

// Depth is the view-space y. Callers measure after clipping, so parts that were cut away influence
// neither fog nor the mip level.
DepthRange depthRange(const ClipBuffer& buffer) {
    DepthRange r;
    for (int i = 0; i < buffer.count(); ++i) {
        r.nearest = std::min(r.nearest, buffer.vertex(i).p.y);
        r.farthest = std::max(r.farthest, buffer.vertex(i).p.y);
    }
    return r;
}

// Plane 0 is asked for only when user planes exist. The result is the number of vertices left, and
// callers give up below three.
int clipPolygon(RenderContext& context, ClipBuffer& buffer, uint32_t carry) {
    return buffer.clip(carry, context.clipFlags(),
                       context.userClipPlaneCount() ? &context.userClipPlane(0) : nullptr,
                       context.userClipPlaneCount());
}

// False when fog hides the whole polygon; adds kRasterFogged when part of
// it lies beyond the fog's start.
bool applyFog(const RenderContext& context, const DepthRange& depth, uint32_t& flags) {
    if (!(globalRenderFlags & kRenderFog)) return true;
    // With a fog start of 100 and an end of 500, depths 50..80 pass unchanged, 50..200 gain the
    // fog flag and 600..700 are dropped.
    if (depth.nearest > context.fogEnd) return false;
    if (depth.farthest > context.fogStart) flags |= kRasterFogged;
    return true;
}

// Clamping comes before the cast because converting a negative double to an unsigned integer is
// undefined. The fraction is cut off, so 127.5 gives 127.
uint32_t byteOf(double v) {
    return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0));
}

// Hardware mode 2: the clipped polygon as one fan of screen vertices.
void drawOnDeviceScreen(RenderContext& context, const ClipBuffer& buffer, uint32_t flags,
                        uint32_t (*colourOf)(const ClipVertex&, const void*), const void* data) {
    platform::GfxCommands* device = context.device();
    if (!device) return;
    int left = 0, top = 0;
    if (context.target()) context.target()->rootOrigin(left, top);
    const ContextViewport& vp = context.viewport();
    // Viewport values are fixed point with 20 fraction bits. The extents cx and cy act as half
    // sizes: x/y from -1 to 1 covers 2·w2 pixels, so with w2 = 320 an x/y of 0.5 lands at x0 +
    // 480.
    const double w2 = vp.cx / 1048576.0, h2 = vp.cy / 1048576.0;
    const double x0 = left + vp.x0 / 1048576.0, y0 = top + vp.y0 / 1048576.0;
    const double nearPlane = context.nearPlane, range = context.farPlane - context.nearPlane;
    DeviceScreenVertex out[ClipBuffer::kCapacity];
    for (int i = 0; i < buffer.count(); ++i) {
        const ClipVertex& c = buffer.vertex(i);
        const double y = c.p.y;
        DeviceScreenVertex& d = out[i];
        d.x = static_cast<float>((c.p.x / y + 1) * w2 + x0);
        // View z grows upwards and screen y downwards, hence the subtraction where x has an
        // addition.
        d.y = static_cast<float>((1 - c.p.z / y) * h2 + y0);
        // Depth is linear in y, 0 at the near plane and 1 at the far plane. An empty range gives 0
        // instead of dividing by zero.
        d.z = static_cast<float>(range > 0 ? (y - nearPlane) / range : 0);
        // The reciprocal depth lets the device interpolate u and v in perspective. It needs y to
        // be nonzero, so the polygon must be clipped before it comes here.
        d.rhw = static_cast<float>(1 / y);
        d.diffuse = colourOf(c, data);
        d.specular = 0xFF000000u;
        d.u = (flags & kRasterTextured) ? c.u : 0;
        d.v = (flags & kRasterTextured) ? c.v : 0;
    }
    RenderStopwatch fill(RenderClock::Fill);
    device->drawPrimitive(GfxPrimitive::TriangleFan, platform::kGfxFvfScreenVertex, out, buffer.count());
}

// The polygon only points at the shared scratch vertices, so they must be projected before this
// call, and the next projection overwrites them.
void handToSink(RenderContext& context, uint32_t flags, int count, const MaterialRecord* material, int light,
                int mipLevel, const Texture* texture) {
    RasterPolygon polygon;
    polygon.flags = flags;
    polygon.surface = context.target();
    polygon.count = count;
    polygon.vertices = screenVertices;
    polygon.material = material;
    polygon.light = light;
    polygon.mipLevel = mipLevel;
    polygon.texture = texture;
    rasterTriangle(polygon);
}

// Zero levels stand for a missing target or a target without a palette.
int shadeLevelsOf(const RenderContext& context) {
    const Palette* palette = context.target() ? context.target()->palette() : nullptr;
    return palette ? palette->intensityCount() : 0;
}

// A flat polygon to the sink: fogged ones carry their nearest 1/z, and 1/z
// goes along only for the depth buffer.
void sinkFlat(RenderContext& context, const ClipBuffer& buffer, const MaterialRecord* material,
              uint32_t flags, int shade, const DepthRange& depth) {
    int light = shade;
    // For a fogged polygon this value takes the place of the shade. A nearest depth of 100 gives
    // 167772, and holding the depth to at least 1 avoids a division by zero and caps the result at
    // 0xFFFFFF.
    if (flags & kRasterFogged) light = static_cast<int>(0xFFFFFF / std::max(depth.nearest, 1.0f));
    ProjectionScale scale;
    scale.shadeLevels = shadeLevelsOf(context);
    const int count = projectPolygon(buffer, context.viewport(), flags, scale, screenVertices);
    if (!(globalRenderFlags & kRenderZBuffer))
        for (int i = 0; i < count; ++i) screenVertices[i].z = 0;
    handToSink(context, flags, count, material, light, 0, nullptr);
}

}  // namespace

// Take A = 10 with deepest level 5. Four halvings leave 0.625, so B = 4 - 0.375 = 3.625. A detail
// fraction of 0 gives level 3, while 0.5 gives 3.625 · 4.125 = 14.95, which is held to 5.
int mipLevelFor(float minDepth, float scale, int deepestLevel, double detailFraction) {
    if (deepestLevel <= 0) return 0;
    double a = static_cast<double>(minDepth) * minDepth * scale;
    if (!(a >= 1)) return 0;  // also NaN
    // This return also catches an infinite A, for which the halving loop below would never end.
    if (a >= std::ldexp(1.0, deepestLevel)) return deepestLevel;
    int halvings = 0;
    while (a > 1) {
        a *= 0.5;
        ++halvings;
    }
    const double b = halvings - (1 - a);
    const double level = b * (1 - detailFraction + 2 * detailFraction * b);
    // The detail term grows with the square of B, so the level can pass the deepest one and has to
    // be clamped.
    return std::clamp(static_cast<int>(level), 0, deepestLevel);
}

float texelScaleFor(int levelWidth) {
    return static_cast<float>(levelWidth >= 128 ? levelWidth - 1 : levelWidth);
}

void rasterFlatFace(RenderContext& context, ClipBuffer& buffer, const MaterialRecord* material,
                    uint32_t flags, int shade) {
    // Intensity is carried through clipping only for smooth polygons, the one case in which the
    // vertices' own intensity is used.
    const uint32_t carry = (flags & kRasterSmooth) ? kClipCarryIntensity : 0;
    const int count = clipPolygon(context, buffer, carry);
    if (count < 3) return;
    const DepthRange depth = depthRange(buffer);
    if (!applyFog(context, depth, flags)) return;
    if (context.hardwareMode() == kDeviceScreenMode) {
        // The colour callback is a plain function pointer and cannot capture, so its inputs travel
        // in this struct through the untyped pointer. White, opaque values remain when there is no
        // material, no palette or no index within 0..255.
        struct Colour {
            uint32_t rgb[3];
            uint32_t alpha;
            bool smooth;
        } colour{{255, 255, 255}, 255, (flags & kRasterSmooth) != 0};
        if (material) {
            const Palette* palette = context.target() ? context.target()->palette() : nullptr;
            if (palette && material->colourIndex >= 0 && material->colourIndex < 256)
                for (int k = 0; k < 3; ++k) colour.rgb[k] = palette->rgb()[3 * material->colourIndex + k];
            // Transparency turns into its opposite, alpha: 0.25 gives 191.25, cut to 191.
            if (material->flags & kMaterialTransparent)
                colour.alpha = byteOf((1 - material->transparency) * 255);
        }
        drawOnDeviceScreen(
            context, buffer, flags,
            [](const ClipVertex& v, const void* data) {
                const Colour& c = *static_cast<const Colour*>(data);
                const double k = c.smooth ? v.intensity : 1.0;
                return c.alpha << 24 | byteOf(c.rgb[0] * k) << 16 | byteOf(c.rgb[1] * k) << 8 |
                       byteOf(c.rgb[2] * k);
            },
            &colour);
        return;
    }
    sinkFlat(context, buffer, material, flags, shade, depth);
}

void rasterTexturedFace(RenderContext& context, ClipBuffer& buffer, const MaterialRecord* material,
                        uint32_t flags, int shade, float scale, const Texture* texture) {
    const uint32_t carry = kClipCarryCoordinates | ((flags & kRasterSmooth) ? kClipCarryIntensity : 0);
    const int count = clipPolygon(context, buffer, carry);
    if (count < 3) return;
    // Set here so that a direct caller need not pass it. Without it the device vertices would get
    // zero u and v.
    flags |= kRasterTextured;
    if (context.hardwareMode() == kDeviceScreenMode) {
        drawOnDeviceScreen(
            context, buffer, flags,
            [](const ClipVertex& v, const void* data) {
                // The vertex colour carries light only: white for an unsmoothed face, otherwise an
                // opaque grey, so an intensity of 0.5 becomes 0xFF7F7F7F.
                if (!(*static_cast<const uint32_t*>(data) & kRasterSmooth)) return 0xFFFFFFFFu;
                const uint32_t g = byteOf(v.intensity * 255.0);
                return 0xFF000000u | g << 16 | g << 8 | g;
            },
            &flags);
        return;
    }
    const DepthRange depth = depthRange(buffer);
    // Coordinates are kept near zero so that 16.16 texels do not overflow.
    float minU = 10000.0f, minV = 10000.0f;
    for (int i = 0; i < count; ++i) {
        minU = std::min(minU, buffer.vertex(i).u);
        minV = std::min(minV, buffer.vertex(i).v);
    }
    // One whole-number shift serves all vertices, which keeps their differences and the position
    // within a repeating texture. A smallest u of 5.3 becomes 0.3. Truncation goes towards zero,
    // so -2.7 becomes -0.7 and small negative values remain.
    const float shiftU = std::trunc(minU), shiftV = std::trunc(minV);
    for (int i = 0; i < count; ++i) {
        buffer.vertex(i).u -= shiftU;
        buffer.vertex(i).v -= shiftV;
    }
    // The texture argument counts only with the override flag; otherwise it is replaced, and a
    // face left without a texture is not drawn.
    if (!(flags & kRasterTextureOverride)) texture = material ? material->texture : nullptr;
    if (!texture) return;
    int level = 0;
    if (flags & kRasterMipSelect)
        level = mipLevelFor(depth.nearest, scale, texture->levelCount() - 1, context.detailFraction);
    const int levelWidth = texture->levelWidth(level);
    if (levelWidth <= 1) {
        // A single texel: the polygon is drawn flat in its colour.
        MaterialRecord single = material ? *material : MaterialRecord();
        // The change goes into a copy because the material record belongs to the caller. The
        // textured bit is cleared in both the copy and the raster flags so that the two agree on a
        // flat polygon.
        single.colourIndex = static_cast<int32_t>(texture->pixel(0, 0));
        single.flags &= ~kMaterialTextured;
        flags &= ~kRasterTextured;
        if (applyFog(context, depth, flags)) sinkFlat(context, buffer, &single, flags, shade, depth);
        return;
    }
    if (!applyFog(context, depth, flags)) return;
    ProjectionScale projection;
    // The scale follows the chosen level, not the full-size picture, since u and v are in units of
    // the whole texture.
    projection.texelScale = texelScaleFor(levelWidth);
    projection.shadeLevels = shadeLevelsOf(context);
    projectPolygon(buffer, context.viewport(), flags, projection, screenVertices);
    // The screen width from the extreme x/y, for affine texturing of narrow polygons.
    float least = 0, most = 0;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& v = buffer.vertex(i);
        const float x = v.p.x / v.p.y;
        least = i == 0 ? x : std::min(least, x);
        most = i == 0 ? x : std::max(most, x);
    }
    // The x/y extent times the half width is the width in pixels. With a half width of 320 an
    // extent of 0.05 is 16 pixels and narrow, while 0.1 is 32 and not.
    if ((most - least) * (context.viewport().cx / 1048576.0) < kNarrowPixels) flags |= kRasterNarrow;
    handToSink(context, flags, count, material, shade, level, texture);
}

void rasterFace(RenderContext& context, ClipBuffer& buffer, const MaterialRecord* material, uint32_t flags,
                int shade, float scale, const Texture* texture) {
    if (flags & kRasterTextured)
        rasterTexturedFace(context, buffer, material, flags, shade, scale, texture);
    else
        rasterFlatFace(context, buffer, material, flags, shade);
}
