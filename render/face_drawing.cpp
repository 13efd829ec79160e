// Mesh faces through the device or the software path.
#include "render/face_drawing.h"

#include <algorithm>
#include <optional>

#include "engine/plane.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "render/animated_coordinates.h"
#include "render/clip_buffer.h"
#include "render/face_raster.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_arrays.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/strided_drawing.h"
#include "render/surface.h"

using platform::GfxCommands;
using platform::GfxPrimitive;
using platform::GfxRenderState;

namespace {

bool showMeshes = true;

bool markStrips = false;

// The software path's scratch polygon (main thread only).
ClipBuffer clipBuffer;

// Faces with normals are lit under the intensity setting.
bool litFlags(int flags) {
    return (flags & kFaceNormals) && (globalRenderFlags & kRenderIntensity);
}

bool litFace(const PreparedFace& p) {
    return litFlags(p.flags);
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
        if (device) device->setRenderState(GfxRenderState::CullMode, deviceCullMode(true));
    }
    ~ReversedCull() {
        if (device) device->setRenderState(GfxRenderState::CullMode, deviceCullMode(false));
    }
};

// Software drawing reads the faces as they were read; a device draws their
// prepared arrays.
bool drawable(RenderContext& context, const MeshNode& mesh, int index) {
    if (!context.target() || !mesh.vertexTable || index < 0 || index >= static_cast<int>(mesh.faces.size()))
        return false;
    return context.hardwareMode() != kDeviceMode || index < static_cast<int>(mesh.prepared.size());
}

const qvVector& positionOf(const MeshNode& mesh, const Face& face, int k) {
    return mesh.vertexTable[mesh.faceVertices[static_cast<size_t>(face.firstVertex + k)].index].position;
}

// A plain face is drawn in the form it was prepared in: with its normals,
// lit by the device, or with its intensities already in its colours (a
// module prepared without normals still draws its faces that carry them).
void drawPlainOnDevice(RenderContext& context, const Face& face, const PreparedFace& p) {
    GfxCommands* device = context.device();
    const bool lit = p.litForm && litFace(p);
    context.setMaterialByIndex(face.material, lit ? 1 : 0, 0);
    const void* vertices = p.litForm ? static_cast<const void*>(p.litVertices.get())
                                     : static_cast<const void*>(p.colouredVertices.get());
    if (!device || !vertices) return;
    ReversedCull cull(device, p);
    device->setRenderState(GfxRenderState::Clipping, context.clipFlags() ? 1 : 0);
    RenderStopwatch fill(RenderClock::Fill);
    device->drawPrimitive(primitiveOf(p),
                          p.litForm ? platform::kGfxFvfLitVertex : platform::kGfxFvfPrelitVertex, vertices,
                          p.vertexCount);
    countStrip(context, p);
}

// The first coordinate pair of a face vertex: the face's own, else the pool's.
void baseCoordinates(const MeshNode& mesh, const Face& face, int k, float& u, float& v) {
    const FaceVertex& fv = mesh.faceVertices[static_cast<size_t>(face.firstVertex + k)];
    if ((faceFlags(face) & kFaceOwnCoordinates) && fv.uvOffset >= 0) {
        u = mesh.faceUVs[static_cast<size_t>(fv.uvOffset)];
        v = mesh.faceUVs[static_cast<size_t>(fv.uvOffset) + 1];
    } else {
        u = mesh.vertexTable[fv.index].u;
        v = mesh.vertexTable[fv.index].v;
    }
}

// How a face was shaded into the clip buffer: its flat shade (−1 when it
// looks away) or, when smooth, an intensity per vertex.
struct Shading {
    int shade = -1;
    bool smooth = false;
};

// Takes the face into view space in the clip buffer with its intensities
// (and, for a textured material, its coordinates as the material's own
// layer moves them).
Shading fillClipBuffer(RenderContext& context, const MeshNode& mesh, const Face& face,
                       const MaterialRecord* textured) {
    Shading out;
    const int n = face.vertexCount;
    if (n < 3 || n > ClipBuffer::kMaxPolygon) return out;
    qvPlane plane;
    plane.fromPoints(positionOf(mesh, face, 0), positionOf(mesh, face, 1), positionOf(mesh, face, 2));
    plane.d = -dot(plane.n, positionOf(mesh, face, 0));
    if (dot(plane.n, *context.eyeInModel()) + plane.d < 0) return out;

    const int flags = faceFlags(face);
    const bool vertexLight = (flags & kFaceVertexLight) != 0;
    const bool lit = litFlags(flags);
    const bool lights = context.lightCount() > 0;
    // A lit flat face that a point or spot light reaches is shaded at its
    // corners with its plane's normal.
    out.smooth = vertexLight || (lit && lights && context.lightingMode == 2);
    const float ambient = static_cast<float>(context.ambientLevel);
    qvVector worldNormal = plane.n;
    worldNormal.rotate(context.worldTop());
    LayerAnimation animation;
    VertexPlace place;
    if (textured) {
        animation = layerAnimation(*textured, context.time, true, false);
        place.eye = *context.eyeInModel();
        place.full = &context.fullTop();
    }
    clipBuffer.clear();
    for (int k = 0; k < n; ++k) {
        ClipVertex v;
        const qvVector& model = positionOf(mesh, face, k);
        v.p = model;
        v.p.transform(context.fullTop());
        if (out.smooth) {
            if (!lit) {
                v.intensity = faceVertexIntensity(mesh, face, k, plane.n);
            } else if (lights) {
                qvVector world = model;
                qvVector normal = vertexLight ? faceVertexNormal(mesh, face, k, plane.n) : plane.n;
                world.transform(context.worldTop());
                normal.rotate(context.worldTop());
                v.intensity = context.lightingAt(world, normal, ambient);
            } else {
                v.intensity = ambient;
            }
        }
        if (textured) {
            baseCoordinates(mesh, face, k, v.u, v.v);
            if (animation.animates()) {
                place.position = model;
                animateCoordinate(animation, place, v.u, v.v);
            }
        }
        clipBuffer.add(v);
    }
    if (out.smooth) {
        out.shade = 0;
        return out;
    }
    float intensity = face.value;
    if (lit)
        intensity =
            lights && context.lightingMode == 1 ? context.directionalLighting(worldNormal, ambient) : ambient;
    out.shade = std::clamp(static_cast<int>(255 - 255 * intensity), 0, 255);
    return out;
}

void drawPlainInSoftware(RenderContext& context, const MeshNode& mesh, const Face& face) {
    if (context.hardwareMode() == kDeviceScreenMode) context.setMaterialByIndex(face.material, 0, 0);
    const Shading s = fillClipBuffer(context, mesh, face, nullptr);
    if (s.shade < 0) return;
    rasterFlatFace(context, clipBuffer, context.material(face.material), s.smooth ? kRasterSmooth : 0,
                   s.shade);
}

void drawTexturedInSoftware(RenderContext& context, const MeshNode& mesh, const Face& face) {
    const MaterialRecord* m = context.material(face.material);
    if (context.hardwareMode() == kDeviceScreenMode) context.setMaterialByIndex(face.material, 0, 0);
    const Shading s = fillClipBuffer(context, mesh, face, m);
    if (s.shade < 0) return;
    rasterTexturedFace(context, clipBuffer, m, kRasterTextured | (s.smooth ? kRasterSmooth : 0), s.shade, 0,
                       nullptr);
}

}  // namespace

void drawIndexedMesh(RenderContext& context, const MeshNode& mesh) {
    const VertexPoolNode* pool = currentVertexPool();
    if (!pool || pool->format < 1 || pool->format > 3) fatalError("object is not indexed");
    if (!pool->hasDeviceData) fatalError("__hvobj==NULL");
    const MaterialRecord* m = context.material(mesh.material);
    context.setMaterial(m, 0, 0, 0);
    // Coordinate sets beyond the pool's first, or moving ones, come from
    // the mesh's own tables.
    const MeshArrays* own =
        mesh.arrays && mesh.arrays->vertexCount == pool->vertexCount ? mesh.arrays.get() : nullptr;
    if (own && own->animated) {
        MeshCoordinateTables tables;
        tables.vertices = pool->vertices.get();
        tables.vertexCount = pool->vertexCount;
        tables.ownSets = own->ownSets;
        tables.firstSet = own->setTables[0].get();
        for (int s = 1; s < platform::kGfxMaxTexCoordSets; ++s) tables.sets[s] = own->setTables[s].get();
        animateMeshTexCoords(context, tables, m);
    }
    const int indexCount = static_cast<int>(mesh.indexList.size());
    drawIndexedStrided(context, m, GfxPrimitive::TriangleList, own ? own->strided : pool->deviceData,
                       own ? own->vertexFormat : pool->deviceFormat, pool->vertexCount, mesh.indexList.data(),
                       indexCount);
    context.statistics().faces += indexCount / 3;
    context.statistics().meshFaces[kMeshPathIndexed] += indexCount / 3;
}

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
    if (context.hardwareMode() == kDeviceMode)
        drawPlainOnDevice(context, face, mesh.prepared[static_cast<size_t>(index)]);
    else
        drawPlainInSoftware(context, mesh, face);
}

void drawTexturedFace(RenderContext& context, const MeshNode& mesh, int index) {
    if (!drawable(context, mesh, index)) return;
    const Face& face = mesh.faces[static_cast<size_t>(index)];
    if (context.hardwareMode() != kDeviceMode) {
        drawTexturedInSoftware(context, mesh, face);
        return;
    }
    const PreparedFace& p = mesh.prepared[static_cast<size_t>(index)];
    if (!p.hasVertexArray()) return;
    const MaterialRecord* m = context.material(face.material);
    context.setMaterialByIndex(face.material, litFace(p) ? 1 : 0,
                               markStrips && (p.flags & kFaceStrip) ? 1 : 0);
    animateStridedTexCoords(context, mesh, index, m);
    ReversedCull cull(context.device(), p);
    drawStrided(context, m, primitiveOf(p), p.strided, p.vertexFormat, p.vertexCount);
    countStrip(context, p);
}

uint32_t deviceCullMode(bool reversed) {
    return reversed != rasterMirrorParity() ? platform::kGfxCullCcw : platform::kGfxCullCw;
}

void setMeshesShown(bool shown) {
    showMeshes = shown;
}

bool meshesShown() {
    return showMeshes;
}

void setStripsMarked(bool marked) {
    markStrips = marked;
}

uint32_t shadowAlphaReference(double depth, double nearPlane, double farPlane) {
    if (!(depth > 0) || !(farPlane > nearPlane)) return 0;
    const double ref = 255.0 * farPlane * (depth - nearPlane) / (depth * (farPlane - nearPlane));
    return static_cast<uint32_t>(std::clamp(ref, 0.0, 255.0));
}

int MeshNode::render(int flags, RenderContext* ctx) {
    if (!showMeshes || !ctx || !isVisible()) return 0;
    if (ctx->clipSphere(centre, radius) == kSphereOutside) return 0;
    RenderStopwatch geometry(RenderClock::Geometry);
    GfxCommands* device = ctx->device();
    if ((globalRenderFlags & kRenderShadow) && device) {
        qvVector c = centre;
        c.transform(ctx->fullTop());
        device->setRenderState(GfxRenderState::AlphaRef,
                               shadowAlphaReference(c.y - radius, ctx->nearPlane, ctx->farPlane));
    }
    // Indexed and array meshes draw whole through the device unless user
    // planes clip (those need the face path).
    if (ctx->hardwareMode() == kDeviceMode && ctx->userClipPlaneCount() == 0) {
        if (meshMode == 3) {
            drawIndexedMesh(*ctx, *this);
            return 1;
        }
        if ((meshMode == 1 || meshMode == 2) && arrays) {
            drawMeshArrays(*ctx, *this);
            return 1;
        }
    }
    ctx->statistics().faces += static_cast<int>(faces.size());
    ctx->statistics().meshFaces[kMeshPathFaces] += static_cast<int>(faces.size());
    ctx->lightingMode = ctx->lightReach(centre, radius);
    ResourceTables tables = ctx->resources();
    tables.vertices = vertexTable;
    ctx->bindResources(tables);
    // Faces clipped by user planes reach a device as screen vertices.
    const bool screenMode = ctx->hardwareMode() == kDeviceMode && ctx->userClipPlaneCount() > 0;
    if (screenMode) ctx->setHardwareMode(kDeviceScreenMode);
    const int n = static_cast<int>(faces.size());
    {
        // A device is handed each face as it is: the faces are timed as one
        // fill stage, since reading the clock round every face would cost
        // more than the faces (the rasteriser's own fill is timed per
        // polygon filled).
        std::optional<RenderStopwatch> deviceFill;
        if (ctx->hardwareMode() == kDeviceMode) deviceFill.emplace(RenderClock::Fill);
        if (flags & 1)
            for (int i = n - 1; i >= 0; --i) drawFace(*ctx, *this, i);
        else
            for (int i = 0; i < n; ++i) drawFace(*ctx, *this, i);
    }
    if (screenMode) ctx->setHardwareMode(kDeviceMode);
    return 1;
}
