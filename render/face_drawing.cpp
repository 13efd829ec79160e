// Mesh faces through the device or the software path.
#include "render/face_drawing.h"

#include <algorithm>

#include "engine/plane.h"
#include "render/clip_buffer.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/screen_projection.h"
#include "render/strided_drawing.h"
#include "render/surface.h"

using platform::GfxCommands;
using platform::GfxPrimitive;
using platform::GfxRenderState;

namespace {

bool showMeshes = true;

// The software path's scratch polygon (main thread only).
ClipBuffer clipBuffer;
ScreenVertex screenVertices[ClipBuffer::kCapacity];

bool litFace(const PreparedFace& p) {
    return (p.flags & kFaceNormals) && (globalRenderFlags & kRenderIntensity);
}

GfxPrimitive primitiveOf(const PreparedFace& p) {
    return (p.flags & kFaceStrip) ? GfxPrimitive::TriangleStrip : GfxPrimitive::TriangleFan;
}

void countStrip(RenderContext& context, const PreparedFace& p) {
    if (!(p.flags & kFaceStrip)) return;
    context.statistics().primitives += p.vertexCount - 2;
    context.statistics().drawCalls += 1;
}

// Face flag 4 draws the face with the opposite winding kept.
struct ReversedCull {
    GfxCommands* device;
    explicit ReversedCull(GfxCommands* d, const PreparedFace& p)
        : device((p.flags & kFaceReversedCull) ? d : nullptr) {
        if (device) device->setRenderState(GfxRenderState::CullMode, platform::kGfxCullCcw);
    }
    ~ReversedCull() {
        if (device) device->setRenderState(GfxRenderState::CullMode, platform::kGfxCullCw);
    }
};

bool drawable(RenderContext& context, const MeshNode& mesh, int index) {
    return context.target() && mesh.vertexTable && index >= 0 &&
           index < static_cast<int>(mesh.faces.size()) && index < static_cast<int>(mesh.prepared.size());
}

const qvVector& positionOf(const MeshNode& mesh, const Face& face, int k) {
    return mesh.vertexTable[mesh.faceVertices[static_cast<size_t>(face.firstVertex + k)].index].position;
}

void drawPlainOnDevice(RenderContext& context, const Face& face, const PreparedFace& p) {
    GfxCommands* device = context.device();
    const bool lit = litFace(p);
    context.setMaterialByIndex(face.material, lit ? 1 : 0, 0);
    const void* vertices = lit ? static_cast<const void*>(p.litVertices.get()) : p.colouredVertices.get();
    if (!device || !vertices) return;
    ReversedCull cull(device, p);
    device->setRenderState(GfxRenderState::Clipping, context.clipFlags() ? 1 : 0);
    device->drawPrimitive(primitiveOf(p), lit ? platform::kGfxFvfLitVertex : platform::kGfxFvfPrelitVertex,
                          vertices, p.vertexCount);
    countStrip(context, p);
}

void drawPlainInSoftware(RenderContext& context, const MeshNode& mesh, const Face& face,
                         const PreparedFace& p) {
    if (context.hardwareMode() == kDeviceScreenMode) context.setMaterialByIndex(face.material, 0, 0);
    const int n = face.vertexCount;
    if (n < 3 || n > ClipBuffer::kMaxPolygon) return;
    qvPlane plane;
    plane.fromPoints(positionOf(mesh, face, 0), positionOf(mesh, face, 1), positionOf(mesh, face, 2));
    plane.d = -dot(plane.n, positionOf(mesh, face, 0));
    if (dot(plane.n, *context.eyeInModel()) + plane.d < 0) return;

    const bool smooth = (p.flags & kFaceVertexLight) != 0;
    const bool lit = litFace(p);
    const float ambient = static_cast<float>(context.ambientLevel);
    qvVector worldNormal = plane.n;
    worldNormal.rotate(context.worldTop());
    clipBuffer.clear();
    for (int k = 0; k < n; ++k) {
        ClipVertex v;
        const qvVector& model = positionOf(mesh, face, k);
        v.p = model;
        v.p.transform(context.fullTop());
        if (smooth) {
            if (!lit) {
                v.intensity = k < static_cast<int>(p.intensities.size()) ? p.intensities[k] : face.value;
            } else if (context.lightCount() > 0) {
                qvVector world = model,
                         normal = k < static_cast<int>(p.normals.size()) ? p.normals[k] : plane.n;
                world.transform(context.worldTop());
                normal.rotate(context.worldTop());
                v.intensity = context.lightingAt(world, normal, ambient);
            } else {
                v.intensity = ambient;
            }
        }
        clipBuffer.add(v);
    }
    int shade = 0;
    if (!smooth) {
        const float intensity =
            lit ? (context.lightCount() > 0 ? context.directionalLighting(worldNormal, ambient) : ambient)
                : face.value;
        shade = std::clamp(static_cast<int>(255 - 255 * intensity), 0, 255);
    }
    rasterFlatFace(context, clipBuffer, context.material(face.material), smooth ? kRasterSmooth : 0, shade);
}

}  // namespace

void drawFace(RenderContext& context, const MeshNode& mesh, int index) {
    if (!drawable(context, mesh, index)) return;
    const Face& face = mesh.faces[static_cast<size_t>(index)];
    const MaterialRecord* m = context.material(face.material);
    if (m && m->textured() && (face.threshold < 0 || face.threshold > context.detail))
        drawTexturedFace(context, mesh, index);
    else
        drawPlainFace(context, mesh, index);
}

void drawPlainFace(RenderContext& context, const MeshNode& mesh, int index) {
    if (!drawable(context, mesh, index)) return;
    const Face& face = mesh.faces[static_cast<size_t>(index)];
    const PreparedFace& p = mesh.prepared[static_cast<size_t>(index)];
    if (context.hardwareMode() == kDeviceMode)
        drawPlainOnDevice(context, face, p);
    else
        drawPlainInSoftware(context, mesh, face, p);
}

void drawTexturedFace(RenderContext& context, const MeshNode& mesh, int index) {
    if (!drawable(context, mesh, index) || context.hardwareMode() != kDeviceMode) return;
    const Face& face = mesh.faces[static_cast<size_t>(index)];
    const PreparedFace& p = mesh.prepared[static_cast<size_t>(index)];
    if (!p.hasVertexArray()) return;
    context.setMaterialByIndex(face.material, litFace(p) ? 1 : 0, 0);
    ReversedCull cull(context.device(), p);
    drawStrided(context, context.material(face.material), primitiveOf(p), p.strided, p.vertexFormat,
                p.vertexCount);
    countStrip(context, p);
}

void rasterFlatFace(RenderContext& context, ClipBuffer& buffer, const MaterialRecord* material,
                    uint32_t flags, int shade) {
    const uint32_t carry = (flags & kRasterSmooth) ? kClipCarryIntensity : 0;
    const int count = buffer.clip(carry, context.clipFlags(),
                                  context.userClipPlaneCount() ? &context.userClipPlane(0) : nullptr,
                                  context.userClipPlaneCount());
    if (count < 3) return;
    float minDepth = 100000.0f, maxDepth = 0;
    for (int i = 0; i < count; ++i) {
        minDepth = std::min(minDepth, buffer.vertex(i).p.y);
        maxDepth = std::max(maxDepth, buffer.vertex(i).p.y);
    }
    int light = shade;
    if (globalRenderFlags & kRenderFog) {
        if (minDepth > context.fogEnd) return;
        if (maxDepth > context.fogStart) {
            flags |= kRasterFogged;
            light = static_cast<int>(0xFFFFFF / std::max(minDepth, 1.0f));
        }
    }
    ProjectionScale scale;
    if (const Palette* palette = context.target()->palette()) scale.shadeLevels = palette->intensityCount();
    projectPolygon(buffer, context.viewport(), flags, scale, screenVertices);
    if (!(globalRenderFlags & kRenderZBuffer))
        for (int i = 0; i < count; ++i) screenVertices[i].z = 0;
    RasterPolygon polygon;
    polygon.flags = flags;
    polygon.surface = context.target();
    polygon.count = count;
    polygon.vertices = screenVertices;
    polygon.material = material;
    polygon.light = light;
    rasterTriangle(polygon);
}

void setMeshesShown(bool shown) {
    showMeshes = shown;
}

bool meshesShown() {
    return showMeshes;
}

uint32_t shadowAlphaReference(double depth, double nearPlane, double farPlane) {
    if (!(depth > 0) || !(farPlane > nearPlane)) return 0;
    const double ref = 255.0 * farPlane * (depth - nearPlane) / (depth * (farPlane - nearPlane));
    return static_cast<uint32_t>(std::clamp(ref, 0.0, 255.0));
}

int MeshNode::render(int flags, RenderContext* ctx) {
    if (!showMeshes || !ctx || !qvNode::render(flags, ctx)) return 0;
    if (ctx->clipSphere(centre, radius) == kSphereOutside) return 0;
    GfxCommands* device = ctx->device();
    if ((globalRenderFlags & kRenderShadow) && device) {
        qvVector c = centre;
        c.transform(ctx->fullTop());
        device->setRenderState(GfxRenderState::AlphaRef,
                               shadowAlphaReference(c.y - radius, ctx->nearPlane, ctx->farPlane));
    }
    ctx->statistics().faces += static_cast<int>(faces.size());
    ResourceTables tables = ctx->resources();
    tables.vertices = vertexTable;
    ctx->bindResources(tables);
    const int n = static_cast<int>(faces.size());
    if (flags & 1)
        for (int i = n - 1; i >= 0; --i) drawFace(*ctx, *this, i);
    else
        for (int i = 0; i < n; ++i) drawFace(*ctx, *this, i);
    return 1;
}
