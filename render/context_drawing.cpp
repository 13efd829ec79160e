// Primitives of the current material on whichever back end draws the
// context: the 3-D device, or the software rasteriser through the clip
// buffer as the mesh faces take it.
#include <algorithm>
#include <cstring>

#include "engine/plane.h"
#include "platform/gfx_commands.h"
#include "render/clip_buffer.h"
#include "render/face_raster.h"
#include "render/material.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"

using platform::GfxPrimitive;

namespace {

// The software path's scratch polygon (main thread only).
ClipBuffer primitiveBuffer;

// Where a vertex format keeps each element, in bytes from the vertex's start
// (−1: not there), and the vertex's size.
struct VertexLayout {
    int normal = -1, diffuse = -1, texCoords = -1;
    uint32_t size = 0;
};

// Adds up the elements in the fixed order a flexible vertex format stores them. Position, normal,
// diffuse and one texture set give a normal at 12, a diffuse colour at 24, coordinates at 28 and a
// size of 36. Reserved and specular fields are not recorded but still move what follows. Each
// texture set is counted as two floats.
VertexLayout layoutOf(uint32_t format) {
    using namespace platform;
    VertexLayout l;
    int at = (format & kGfxFvfXyzRhw) ? 16 : 12;
    if (format & kGfxFvfNormal) l.normal = at, at += 12;
    if (format & kGfxFvfReserved) at += 4;
    if (format & kGfxFvfDiffuse) l.diffuse = at, at += 4;
    if (format & kGfxFvfSpecular) at += 4;
    const int sets = static_cast<int>((format & kGfxFvfTexCountMask) >> kGfxFvfTexCountShift);
    if (sets > 0) l.texCoords = at;
    l.size = static_cast<uint32_t>(at + 8 * sets);
    return l;
}

// One vertex of the draw under way, read from its array.
struct VertexReader {
    const uint8_t* base;
    VertexLayout layout;

    // The index is not checked here; vertexOf() has to accept it first.
    const uint8_t* at(int i) const { return base + static_cast<size_t>(layout.size) * i; }
    qvVector position(int i) const {
        qvVector p;
        // Copied as bytes because the caller's array need not be aligned for floats; x, y and z
        // must lie next to each other in qvVector.
        std::memcpy(&p.x, at(i), sizeof(float) * 3);
        return p;
    }
    // The diffuse colour's brightness, 0..1 (1 without a colour).
    float brightness(int i) const {
        if (layout.diffuse < 0) return 1;
        uint32_t c;
        std::memcpy(&c, at(i) + layout.diffuse, sizeof c);
        // The strongest of red, green and blue decides, and alpha is ignored: 0xFF804020 gives 128
        // / 255, about 0.5.
        const uint32_t most = std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF});
        return static_cast<float>(most) / 255.0f;
    }
    // Reads the first texture set only, and gives 0, 0 when the format has none.
    void coordinates(int i, float& u, float& v) const {
        u = v = 0;
        if (layout.texCoords < 0) return;
        std::memcpy(&u, at(i) + layout.texCoords, sizeof u);
        std::memcpy(&v, at(i) + layout.texCoords + sizeof u, sizeof v);
    }
};

// The three corners of triangle `n` of a list, strip or fan.
bool primitiveTriangle(GfxPrimitive primitive, int n, int (&k)[3]) {
    switch (primitive) {
        case GfxPrimitive::TriangleList:
            k[0] = 3 * n, k[1] = 3 * n + 1, k[2] = 3 * n + 2;
            return true;
        case GfxPrimitive::TriangleStrip:
            // Every second triangle of a strip keeps the first one's turn.
            if (n % 2 == 0)
                k[0] = n, k[1] = n + 1, k[2] = n + 2;
            else
                k[0] = n + 1, k[1] = n, k[2] = n + 2;
            return true;
        case GfxPrimitive::TriangleFan:
            k[0] = 0, k[1] = n + 1, k[2] = n + 2;
            return true;
        default:
            return false;
    }
}

// Leftover vertices are dropped: a list of 7 makes 2 triangles, a strip or fan of 5 makes 3. Fewer
// than three make none, as does a primitive that is not made of triangles.
int primitiveTriangles(GfxPrimitive primitive, int count) {
    switch (primitive) {
        case GfxPrimitive::TriangleList:
            return count / 3;
        case GfxPrimitive::TriangleStrip:
        case GfxPrimitive::TriangleFan:
            return std::max(count - 2, 0);
        default:
            return 0;
    }
}

// Holds one draw call and borrows the caller's arrays, so it must not outlive the call. The public
// methods split the primitive into triangles or lines, vertexOf() resolves and checks each corner,
// and the private methods put the result through the shared primitiveBuffer.
class SoftwareDraw {
public:
    SoftwareDraw(RenderContext& context, uint32_t format, const void* vertices, int vertexCount,
                 const uint16_t* indices, int indexCount)
        : context_(context),
          reader_{static_cast<const uint8_t*>(vertices), layoutOf(format)},
          vertexCount_(vertexCount),
          indices_(indices),
          count_(indices ? indexCount : vertexCount),
          material_(context.currentMaterial()) {}

    void triangles(GfxPrimitive primitive) {
        if (!material_ || !reader_.base || !context_.target()) return;
        // The clip flags belong to the last sphere tested: these draws are
        // clipped against every view plane.
        const uint32_t clipFlags = context_.clipFlags();
        // The caller's flags are put back after the loop. An early return added between the two
        // would leave the context clipping against every plane.
        context_.setClipFlags(kClipViewPlanes);
        const int n = primitiveTriangles(primitive, count_);
        for (int t = 0; t < n; ++t) {
            int k[3];
            if (!primitiveTriangle(primitive, t, k)) break;
            int v[3];
            // One bad index drops its own triangle only; the rest of the draw goes on.
            if (!vertexOf(k[0], v[0]) || !vertexOf(k[1], v[1]) || !vertexOf(k[2], v[2])) continue;
            triangle(v);
        }
        context_.setClipFlags(clipFlags);
    }

    void lines(GfxPrimitive primitive) {
        Surface* target = context_.target();
        if (!material_ || !reader_.base || !target) return;
        const bool strip = primitive == GfxPrimitive::LineStrip;
        // Four points make three lines of a strip but two of a list, where an odd last point is
        // left out.
        const int n = strip ? count_ - 1 : count_ / 2;
        for (int s = 0; s < n; ++s) {
            int a, b;
            if (!vertexOf(strip ? s : 2 * s, a) || !vertexOf(strip ? s + 1 : 2 * s + 1, b)) continue;
            line(*target, a, b);
        }
    }

private:
    // Checks twice: the corner against the draw's length, then the vertex number against the
    // array. v is meaningful only when the result is true.
    bool vertexOf(int k, int& v) const {
        if (k < 0 || k >= count_) return false;
        v = indices_ ? indices_[k] : k;
        return v < vertexCount_;
    }

    void triangle(const int (&v)[3]) {
        const qvVector p[3] = {reader_.position(v[0]), reader_.position(v[1]), reader_.position(v[2])};
        qvPlane plane;
        plane.fromPoints(p[0], p[1], p[2]);
        // Puts the plane through the first corner, so that the sign below tells on which side the
        // eye lies.
        plane.d = -dot(plane.n, p[0]);
        // The rasteriser fills the eye's side of a face: a face seen from
        // behind is culled, or with culling off turned round.
        const bool back = dot(plane.n, *context_.eyeInModel()) + plane.d < 0;
        if (back && context_.culling()) return;
        const bool textured = material_->textured();
        const bool coloured = reader_.layout.diffuse >= 0;
        primitiveBuffer.clear();
        for (int i = 0; i < 3; ++i) {
            // Taking the corners as 2, 1, 0 reverses the face's turn. Colour and coordinates are
            // read through the same k and so stay with their corner.
            const int k = back ? 2 - i : i;
            ClipVertex c;
            c.p = p[k];
            c.p.transform(context_.fullTop());
            c.intensity = reader_.brightness(v[k]);
            if (textured) reader_.coordinates(v[k], c.u, c.v);
            // The result can be ignored: the buffer was just cleared and three corners are far
            // below its limit of 22.
            primitiveBuffer.add(c);
        }
        int shade = 0;
        // A format with vertex colours keeps shade at 0 and is drawn smooth from the corners'
        // intensities. Without them the whole face gets one shade.
        if (!coloured) {
            const float ambient = static_cast<float>(context_.ambientLevel);
            float intensity = 1;
            // The format's normals only switch lighting on; the direction used is that of the
            // face's plane. It is rotated into world space without the translation, which means
            // nothing for a direction. With no lights, the ambient level alone remains.
            if (reader_.layout.normal >= 0 && (globalRenderFlags & kRenderIntensity)) {
                qvVector normal = plane.n;
                normal.rotate(context_.worldTop());
                intensity =
                    context_.lightCount() > 0 ? context_.directionalLighting(normal, ambient) : ambient;
            }
            // Shade runs against intensity: 1 gives 0, 0.3 gives 178 and 0 gives 255. The clamp
            // holds intensities above 1 at shade 0.
            shade = std::clamp(static_cast<int>(255 - 255 * intensity), 0, 255);
        }
        const uint32_t flags = (coloured ? kRasterSmooth : 0) | (textured ? kRasterTextured : 0);
        rasterFace(context_, primitiveBuffer, material_, flags, shade, 0, nullptr);
    }

    void line(Surface& target, int a, int b) {
        primitiveBuffer.clear();
        for (int k : {a, b}) {
            ClipVertex c;
            c.p = reader_.position(k);
            c.p.transform(context_.fullTop());
            primitiveBuffer.add(c);
        }
        // Nothing is carried because a line uses positions only. The near plane also keeps the
        // depth at about 1 or more, which the division by p.y below depends on.
        const int count = primitiveBuffer.clip(0, kClipViewPlanes, nullptr, 0);
        if (count < 2) return;
        const ContextViewport& vp = context_.viewport();
        // The viewport's numbers are stored multiplied by 1048576, so 335544320 stands for 320.
        const double cx = vp.cx / 1048576.0, cy = vp.cy / 1048576.0;
        const double x0 = vp.x0 / 1048576.0, y0 = vp.y0 / 1048576.0;
        int x[2], y[2];
        for (int i = 0; i < 2; ++i) {
            const qvVector& p = primitiveBuffer.vertex(i == 0 ? 0 : count - 1).p;
            // Inside the side planes p.x / p.y runs from -1 to 1. With x0 = 0 and cx = 320, a
            // ratio of 0.5 lands on pixel 480. The vertical formula subtracts instead, because z
            // points up while pixel rows count down.
            x[i] = static_cast<int>(x0 + cx * (1 + p.x / p.y));
            y[i] = static_cast<int>(y0 + cy * (1 - p.z / p.y));
        }
        target.drawLine(x[0], y[0], x[1], y[1], material_->colourIndex, false);
    }

    RenderContext& context_;
    VertexReader reader_;
    int vertexCount_;
    const uint16_t* indices_;
    // Corners in the draw: the number of indices when there are any, otherwise the number of
    // vertices.
    int count_;
    const MaterialRecord* material_;
};

bool isLine(GfxPrimitive primitive) {
    return primitive == GfxPrimitive::LineList || primitive == GfxPrimitive::LineStrip;
}

// Everything that is not a line goes to triangles(), which draws nothing for a primitive it does
// not know.
void drawInSoftware(RenderContext& context, GfxPrimitive primitive, uint32_t format, const void* vertices,
                    int vertexCount, const uint16_t* indices, int indexCount) {
    // Pre-transformed vertices are the device's alone.
    if (format & platform::kGfxFvfXyzRhw) return;
    SoftwareDraw draw(context, format, vertices, vertexCount, indices, indexCount);
    if (isLine(primitive))
        draw.lines(primitive);
    else
        draw.triangles(primitive);
}

}  // namespace

// The returned value is the device's own result; the software path has none to report and gives 0,
// as does an empty draw.
uint32_t RenderContext::drawPrimitives(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                       int vertexCount) {
    if (vertexCount <= 0) return 0;
    if (platform::GfxCommands* dev = device())
        return dev->drawPrimitive(primitive, format, vertices, vertexCount);
    drawInSoftware(*this, primitive, format, vertices, vertexCount, nullptr, 0);
    return 0;
}

uint32_t RenderContext::drawIndexedPrimitives(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                              int vertexCount, const uint16_t* indices, int indexCount) {
    // Null indices must stop here, since SoftwareDraw would take them for a draw without indices
    // and run through the vertices in order.
    if (vertexCount <= 0 || indexCount <= 0 || !indices) return 0;
    if (platform::GfxCommands* dev = device())
        return dev->drawIndexedPrimitive(primitive, format, vertices, vertexCount, indices, indexCount);
    drawInSoftware(*this, primitive, format, vertices, vertexCount, indices, indexCount);
    return 0;
}

// Affects the device alone; software triangles and lines are clipped whatever is set here.
void RenderContext::setClipping(bool on) {
    if (platform::GfxCommands* dev = device())
        dev->setRenderState(platform::GfxRenderState::Clipping, on ? 1 : 0);
}

void RenderContext::setCulling(bool on) {
    // Kept even when there is no device to tell, as software triangles ask the context whether to
    // cull.
    culling_ = on;
    if (platform::GfxCommands* dev = device())
        dev->setRenderState(platform::GfxRenderState::CullMode,
                            on ? platform::kGfxCullCw : platform::kGfxCullNone);
}
