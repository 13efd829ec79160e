// Billboards, mask sprites and 3-D lines.
#include "render/scene_sprites.h"

#include <algorithm>
#include <cmath>

#include "engine/matrix.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "platform/gfx_commands.h"
#include "render/clip_buffer.h"
#include "render/face_raster.h"
#include "render/leaf_nodes.h"
#include "render/mask.h"
#include "render/material.h"
#include "render/mesh_preparation.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// Scratch state of one drawing call (main thread only).
ClipBuffer spriteBuffer;

// Below this length the cross product of the view direction and the vertical has no usable
// direction: the camera looks almost straight up or down.
constexpr float kShortestAxis = 0.00001f;

// Packs a palette entry as 0xRRGGBB from its three bytes. White stands in when there is no target,
// no palette or the index is outside 0 to 255, so callers need not check the index first.
uint32_t paletteColour(const RenderContext& context, int index) {
    const Palette* palette = context.target() ? context.target()->palette() : nullptr;
    if (!palette || index < 0 || index > 255) return 0xFFFFFF;
    const uint8_t* rgb = palette->rgb() + 3 * index;
    return static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

// An untextured material takes its palette colour at the sprite's opacity
// too: a see-through effect (dust, spray) drawn without a texture stays
// see-through rather than a solid box.
uint32_t vertexColour(const RenderContext& context, const MaterialRecord& m, float alpha) {
    // The clamp keeps the alpha within one byte, so the shift cannot spill out of the top eight
    // bits; 0.5 becomes 127.
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
    if (!m.textured() || (m.flags & kMaterialUseColour))
        return a << 24 | paletteColour(context, m.colourIndex);
    return a << 24 | 0xFFFFFF;
}

// Takes the first coordinate pair of corner k. Each corner owns 2 * uvSets floats, so with two
// sets corner 3 reads floats 12 and 13. Sprites without coordinates get 0, 0.
void spriteCoordinates(const Sprite& sprite, int k, float& u, float& v) {
    u = v = 0;
    if ((sprite.format & 2) && sprite.uvs && sprite.uvSets > 0) {
        u = sprite.uvs[2 * sprite.uvSets * k];
        v = sprite.uvs[2 * sprite.uvSets * k + 1];
    }
}

// Builds the corners in model space, along right and up axes derived from the camera, and leaves
// projection to the device. Depth is tested at the sprite's centre only, so a sprite is drawn or
// dropped as a whole here.
void billboardOnDevice(RenderContext& context, const Sprite& sprite, const MaterialRecord& m,
                       const qvVector& point, float alpha) {
    qvVector depth = point;
    depth.transform(context.fullTop());
    // Written as negated comparisons so that a NaN depth is rejected as well.
    if (!(depth.y > 1) || !(depth.y < context.farPlane)) return;
    // The camera's forward axis in the model's frame.
    qvVector view = rotate(unitY, inverse(multiplyMatrix(context.worldTop(), context.camera())));
    view.normalize();
    qvVector right = cross(view, unitZ);
    // Looking along the vertical leaves no horizontal axis to derive, and normalizing a near-zero
    // vector would give garbage, so the model's x axis is used instead.
    if (length(right) < kShortestAxis)
        right = unitX;
    else
        right.normalize();
    qvVector up = unitZ;
    // With this bit the sprite tilts to stay square to the view; without it the sprite keeps
    // upright along the model's z axis and only turns around it.
    if (sprite.orientation & 1) up = normalize(cross(right, view));
    const uint32_t colour = vertexColour(context, m, alpha);
    ColouredVertex corners[ClipBuffer::kMaxPolygon];
    // The corner array is a fixed size, so corners beyond it are left out.
    const int n = std::min<int>(sprite.cornerCount, ClipBuffer::kMaxPolygon);
    for (int k = 0; k < n; ++k) {
        const qvVector p = point + right * sprite.corners[2 * k] + up * sprite.corners[2 * k + 1];
        float u, v;
        spriteCoordinates(sprite, k, u, v);
        corners[k] = {p.x, p.y, p.z, 0, colour, 0xFF000000u, u, v};
    }
    context.setMaterial(&m, 0, 0, 0);
    if (platform::GfxCommands* device = context.device()) {
        RenderStopwatch fill(RenderClock::Fill);
        device->drawPrimitive(platform::GfxPrimitive::TriangleFan, platform::kGfxFvfPrelitVertex, corners, n);
    }
}

// Transforms only the centre and adds the corner offsets afterwards, scaled by the projection's x
// and z factors. The sprite therefore faces the camera without any axes being computed, and all
// its corners share the centre's depth, which is what lets it be rasterised at constant depth.
void billboardInSoftware(RenderContext& context, const Sprite& sprite, const MaterialRecord& m,
                         const qvVector& point) {
    qvVector centre = point;
    centre.transform(context.fullTop());
    const float sx = context.projectionTop().at(0, 0), sz = context.projectionTop().at(2, 2);
    const int n = sprite.cornerCount;
    spriteBuffer.clear();
    float size = 0;
    for (int i = 0; i < n; ++i) {
        // A mirror flips the winding, so the corners are added in reverse: 3, 2, 1, 0 for four.
        // Position and texture coordinates both use k and so stay paired.
        const int k = rasterMirrorParity() ? n - 1 - i : i;
        ClipVertex v;
        v.p = qvVector(centre.x + sprite.corners[2 * k] * sx, centre.y,
                       centre.z + sprite.corners[2 * k + 1] * sz);
        spriteCoordinates(sprite, k, v.u, v.v);
        v.intensity = 1;
        // Ends as the distance of the farthest corner from the centre, in unscaled sprite units;
        // the mip scale below divides by it.
        size = std::max(size, std::hypot(sprite.corners[2 * k], sprite.corners[2 * k + 1]));
        if (!spriteBuffer.add(v)) return;
    }
    uint32_t flags = kRasterConstantDepth;
    float scale = 0;
    // The rasteriser reads no alpha texels: such a sprite (a soft puff of
    // dust) is drawn in its colour at its transparency.
    const bool alphaTexels = m.texture && m.texture->kind() == kTextureKind4444;
    if (m.textured() && !alphaTexels) {
        flags |= kRasterTextured;
        if (m.texture && (m.texture->flags() & kTextureMipLevels) && centre.y > 0 && size > 0) {
            flags |= kRasterMipSelect;
            // Texture height against the sprite's size on screen: 64 texels, depth 10 and size 2
            // give 3.2 times pixelFactor, and doubling the depth doubles nothing but the divisor,
            // halving the result. The tests above keep that divisor positive.
            scale = static_cast<float>(m.texture->height()) * context.pixelFactor / (centre.y * size);
        }
    }
    rasterFace(context, spriteBuffer, &m, flags, 0, scale, nullptr);
}

}  // namespace

// Resolves the material, the sprite's own override first, and picks the device or software path.
// Opacity is 1 unless the material is flagged transparent; a transparency of 0.25 then gives 0.75.
// Only the device path takes it as an argument, the software path passes the material on instead.
void drawBillboard(RenderContext& context, const Sprite& sprite, const qvVector& point) {
    const MaterialRecord* m =
        sprite.materialOverride ? sprite.materialOverride : context.material(sprite.material);
    if (!m || !sprite.corners || sprite.cornerCount < 3 || !context.target()) return;
    const float alpha = (m->flags & kMaterialTransparent) ? 1 - m->transparency : 1;
    RenderStopwatch geometry(RenderClock::Geometry);
    if (context.hardwareMode() == kDeviceMode)
        billboardOnDevice(context, sprite, *m, point, alpha);
    else
        billboardInSoftware(context, sprite, *m, point);
}

void drawLine3D(RenderContext& context, const qvVector& p1, const qvVector& p2, int colour) {
    context.setClipFlags(context.clipFlags() | kClipViewPlanes);
    Surface* target = context.target();
    if (!target) return;
    // The buffer is shared with the software billboards, so leftovers of the previous call must go
    // first.
    spriteBuffer.clear();
    for (const qvVector* p : {&p1, &p2}) {
        ClipVertex v;
        v.p = *p;
        v.p.transform(context.fullTop());
        spriteBuffer.add(v);
    }
    // Clipping has to come before the divisions by depth below. A segment wholly outside leaves no
    // vertices, and the loop then draws nothing.
    const int count = spriteBuffer.clip(0, kClipViewPlanes, nullptr, 0);
    const float w = static_cast<float>(target->width()), h = static_cast<float>(target->height());
    int lastX = 0, lastY = 0;
    for (int i = 0; i < count; ++i) {
        const qvVector& p = spriteBuffer.vertex(i).p;
        // Maps -1..1 to the full width of the target, not to the viewport: at width 640, x/y = 0.5
        // lands on 480. The vertical axis is flipped because rows count downwards.
        const int x = static_cast<int>(w * (p.x / p.y + 1) / 2);
        const int y = static_cast<int>(h * (1 - p.z / p.y) / 2);
        if (i > 0) target->drawLine(lastX, lastY, x, y, colour, false);
        lastX = x;
        lastY = y;
    }
}

// The offsets are added to the point to get the picture's top left corner. Halves truncate towards
// zero, so a width of 15 centres at -7; an unknown anchor acts as 0.
void anchorOffset(int anchor, int width, int height, int& dx, int& dy) {
    dx = dy = 0;
    switch (anchor) {
        case 1:
            dx = -width / 2;
            break;
        case 2:
            dx = -width;
            break;
        case 3:
            dy = -height / 2;
            break;
        case 4:
            dx = -width / 2;
            dy = -height / 2;
            break;
        case 5:
            dx = -width;
            dy = -height / 2;
            break;
        case 6:
            dy = -height;
            break;
        case 7:
            dx = -width / 2;
            dy = -height;
            break;
        case 8:
            dx = -width;
            dy = -height;
            break;
        default:
            break;
    }
}

// A material that is missing or has no mask flag draws nothing, without an error; the mask index
// itself is checked in drawMaskSprite.
void drawSprite(RenderContext& context, int mode, int anchor, const qvVector& point, int index) {
    if (index < 0 || index >= context.resources().materialCount) fatalError("Sprite have illegal material.");
    const MaterialRecord* m = context.material(index);
    if (m && (m->flags & kMaterialMasked)) drawMaskSprite(context, mode, anchor, point, m->maskIndex);
}

void drawMaskSprite(RenderContext& context, int mode, int anchor, const qvVector& point, int index) {
    Surface* target = context.target();
    if (!target) return;
    const ResourceTables& r = context.resources();
    if (index < 0 || index >= r.maskCount || !r.masks) fatalError("Sprite have illegal maskindex.");
    const Mask* mask = r.masks[index];
    if (!mask) return;
    int64_t x, y;
    int depthValue = 0;
    if (mode == 1) {
        qvVector p = point;
        p.transform(context.fullTop());
        if (!(p.y > 1) || !(p.y <= context.farPlane)) return;
        // The same 0xFFFFFF / depth scale that projectToScreen uses, so nearer is larger: depth 2
        // gives 0x7FFFFF. Screen-placed masks keep 0.
        depthValue = static_cast<int>(0xFFFFFF / p.y);
        const ContextViewport& vp = context.viewport();
        const double sx = vp.cx * (p.x / p.y + 1.0) + vp.x0 + 128,
                     sy = vp.cy * (1.0 - p.z / p.y) + vp.y0 + 128;
        // Rejects NaN and huge values, for which the conversion to an integer would be undefined.
        if (!(std::fabs(sx) < 1e15) || !(std::fabs(sy) < 1e15)) return;
        // Floor and shift both round down, so half a pixel left of the edge becomes -1 and not 0.
        x = static_cast<int64_t>(std::floor(sx)) >> 20;
        y = static_cast<int64_t>(std::floor(sy)) >> 20;
    } else {
        if (!(std::fabs(point.x) < 1e9f) || !(std::fabs(point.y) < 1e9f)) return;
        x = static_cast<int64_t>(point.x);
        y = static_cast<int64_t>(point.y);
    }
    int dx, dy;
    anchorOffset(anchor, mask->width(), mask->height(), dx, dy);
    x += dx;
    y += dy;
    const ContextViewport& vp = context.viewport();
    const int64_t left = vp.x0 >> 20, top = vp.y0 >> 20;
    // The viewport stores its centre as half extents in 12.20, and this bound is exclusive: left 0
    // with a half width of 100.5 pixels gives 201.
    const int64_t right = left + 2 * (static_cast<int64_t>(vp.cx) >> 20) + 1;
    const int64_t bottom = top + 2 * (static_cast<int64_t>(vp.cy) >> 20) + 1;
    // Only a mask wholly outside the viewport is dropped; one that overlaps its edge goes to
    // blitMask whole. Past this test the 64-bit coordinates also fit the int casts.
    if (x >= right || y >= bottom || x + mask->width() <= left || y + mask->height() <= top) return;
    target->blitMask(static_cast<int>(x), static_cast<int>(y), *mask, depthValue);
    context.statistics().masks += 1;
}
