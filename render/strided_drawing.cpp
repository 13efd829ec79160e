// Strided draws of prepared vertex arrays.
#include "render/strided_drawing.h"

#include <cstring>
#include <string>

#include "engine/display_device.h"
#include "engine/dx_errors.h"
#include "engine/matrix.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "render/material.h"
#include "render/render_context.h"

using platform::GfxClipStatus;
using platform::GfxCommands;
using platform::GfxPrimitive;
using platform::GfxRenderState;
using platform::GfxStridedData;

namespace {

// The map stage's coordinates of the draw under way (main thread only).
float mapCoordinates[2 * kMaxMapVertices];

// Translates bit by bit because the two flag sets have their own names and values: near becomes
// front and far becomes back. An object crossing the left and near planes gets kGfxClipLeft |
// kGfxClipFront, and a flag outside these six is dropped.
uint32_t deviceClipBits(uint32_t clipFlags) {
    using namespace platform;
    uint32_t bits = 0;
    if (clipFlags & kClipLeft) bits |= kGfxClipLeft;
    if (clipFlags & kClipRight) bits |= kGfxClipRight;
    if (clipFlags & kClipTop) bits |= kGfxClipTop;
    if (clipFlags & kClipBottom) bits |= kGfxClipBottom;
    if (clipFlags & kClipNear) bits |= kGfxClipFront;
    if (clipFlags & kClipFar) bits |= kGfxClipBack;
    return bits;
}

// Device clipping only for objects that cross the view's edge.
void setClipping(RenderContext& context, GfxCommands& device) {
    const uint32_t flags = context.clipFlags();
    if (flags) {
        GfxClipStatus status;
        status.flags = platform::kGfxClipStatus2D | platform::kGfxClipStatusExtents3;
        status.clipUnion = deviceClipBits(flags);
        // The extents describe the whole view volume, x and y from -1 to 1 and z from 0 to 1, not
        // the object's own box.
        status.minX = -1;
        status.maxX = 1;
        status.minY = -1;
        status.maxY = 1;
        status.minZ = 0;
        status.maxZ = 1;
        device.setClipStatus(status);
    }
    // Set on both outcomes, so a draw inside the view does not inherit clipping switched on by the
    // draw before it.
    device.setRenderState(GfxRenderState::Clipping, flags ? 1 : 0);
}

// What stays the same between the passes of one draw, so that a pass supplies only its vertex
// data. A null `indices` marks a draw without an index list; the list is borrowed from the caller.
struct Draw {
    GfxPrimitive primitive;
    uint32_t format;
    int vertexCount;
    const uint16_t* indices;
    int indexCount;

    uint32_t on(GfxCommands& device, const GfxStridedData& data) const {
        RenderStopwatch fill(RenderClock::Fill);
        return indices ? device.drawIndexedPrimitiveStrided(primitive, format, data, vertexCount, indices,
                                                            indexCount)
                       : device.drawPrimitiveStrided(primitive, format, data, vertexCount);
    }
};

// Hands the result back unchanged so it can wrap a draw call in a return; anything but 0 counts as
// a failure and is warned about.
uint32_t reportFailure(uint32_t result) {
    if (result) warning(ddErrorText(result, "draw strided"), static_cast<long>(result));
    return result;
}

uint32_t draw(RenderContext& context, const MaterialRecord* material, const GfxStridedData& data,
              const Draw& d) {
    // The limit and the emptiness test apply to the indexes when there is a list, otherwise to the
    // vertices.
    const int count = d.indices ? d.indexCount : d.vertexCount;
    if (count > kMaxDrawVertices) {
        std::string detail = std::string(" ") + (material ? material->name : "");
        fatalError("quantity of verts too many", detail.c_str());
    }
    GfxCommands* device = context.device();
    // Leaves before the clip state and the hook, so an empty draw touches neither.
    if (count <= 0 || !device) return 0;
    setClipping(context, *device);
    // Runs once per draw, not once per pass, and sees the caller's arrays before any coordinate
    // set is replaced.
    if (context.preDrawHook) context.preDrawHook(&data);

    // One pass is enough when texOpBlendCurrentAlpha is set, when there is no material, or when
    // its next layer leads to none.
    const bool singlePass = texOpBlendCurrentAlpha || !material || !context.material(material->nextLayer);
    if (singlePass) {
        if (!context.intensityMap.stageInUse) return reportFailure(d.on(*device, data));
        if (d.vertexCount > kMaxMapVertices) fatalError("Buffer for global intensity map too small");
        // The caller's data is const and may be drawn again, so the map coordinates go into a copy
        // of the description; the arrays themselves are shared.
        GfxStridedData mapped = data;
        intensityMapCoords(mapCoordinates, data.position.data, data.position.stride,
                           context.intensityMap.rect, d.vertexCount,
                           multiplyMatrix(context.worldTop(), context.intensityMap.matrix));
        // Two floats per vertex make the stride of 8 bytes. The array is shared by all draws, so
        // its contents hold only until the next mapped draw.
        mapped.texCoords[1] = {mapCoordinates, 8};
        Draw withMap = d;
        // The old set count is masked out before 2 is put in; merging the two would leave a wrong
        // count whenever their bits differ.
        withMap.format = (d.format & ~platform::kGfxFvfTexCountMask) | platform::gfxFvfTexCount(2);
        return reportFailure(withMap.on(*device, mapped));
    }
    // One stage at a time: each layer drawn again with its own coordinates.
    GfxStridedData layer = data;
    // Falls back to set 0 when the material's set number is out of range or that set has no data.
    auto coordinatesOf = [&data](const MaterialRecord& m) {
        const int set = m.coordSet >= 0 && m.coordSet < platform::kGfxMaxTexCoordSets ? m.coordSet : 0;
        return data.texCoords[set].data ? data.texCoords[set] : data.texCoords[0];
    };
    layer.texCoords[0] = coordinatesOf(*material);
    uint32_t result = reportFailure(d.on(*device, layer));
    const MaterialRecord* m = material;
    // Ends after a layer flagged kMaterialAlphaMirror or when no further pass is bound. The
    // material count bounds the passes, so layers that lead back to one another cannot loop
    // forever.
    for (int passes = 0; passes < context.resources().materialCount && !(m->flags & kMaterialAlphaMirror);
         ++passes) {
        m = context.bindNextPass(m);
        if (!m) break;
        layer.texCoords[0] = coordinatesOf(*m);
        result = reportFailure(d.on(*device, layer));
    }
    return result;
}

}  // namespace

uint32_t drawStrided(RenderContext& context, const MaterialRecord* material, GfxPrimitive primitive,
                     const GfxStridedData& data, uint32_t format, int vertexCount) {
    return draw(context, material, data, {primitive, format, vertexCount, nullptr, 0});
}

uint32_t drawIndexedStrided(RenderContext& context, const MaterialRecord* material, GfxPrimitive primitive,
                            const GfxStridedData& data, uint32_t format, int vertexCount,
                            const uint16_t* indices, int indexCount) {
    // Stopped here because draw() takes a null list to mean a draw without indexes.
    if (!indices) return 0;
    return draw(context, material, data, {primitive, format, vertexCount, indices, indexCount});
}

void intensityMapCoords(float* out, const void* positions, uint32_t stride, const float (&rect)[4], int count,
                        const qvMatrix& matrix) {
    const auto* at = static_cast<const uint8_t*>(positions);
    // With rect {0, 100, 200, 0}, du is 200 and dv is 100, so a point transformed to (50, 25) gets
    // u = 0.25 and v = 0.25. A rectangle without extent on an axis yields 0 there and no division.
    const float du = rect[2] - rect[0], dv = rect[1] - rect[3];
    for (int i = 0; i < count; ++i, at += stride) {
        qvVector p;
        // Copied bytewise, so the positions need no particular alignment within the stride.
        std::memcpy(&p.x, at, sizeof(float) * 3);
        p.transform(matrix);
        out[2 * i] = du != 0 ? (p.x - rect[0]) / du : 0;
        out[2 * i + 1] = dv != 0 ? (p.y - rect[3]) / dv : 0;
    }
}
