// The terrain's device calls through a render context.
#include "terrain/terrain_render_target.h"

#include "platform/gfx_commands.h"
#include "render/render_context.h"
#include "terrain/vegetation_list.h"

void RenderContextTarget::setClipping(bool on) {
    if (platform::GfxCommands* device = context_.device())
        device->setRenderState(platform::GfxRenderState::Clipping, on ? 1 : 0);
}

void RenderContextTarget::setMaterial(const MaterialRecord* material) {
    context_.setMaterial(material, 1, 0, 0);
}

uint32_t RenderContextTarget::drawIndexedTriangles(const TerrainMeshVertex* vertices, int vertexCount,
                                                   const uint16_t* indices, int indexCount) {
    platform::GfxCommands* device = context_.device();
    if (!device) return 0;
    return device->drawIndexedPrimitive(platform::GfxPrimitive::TriangleList, kTerrainVertexFormat, vertices,
                                        vertexCount, indices, indexCount);
}

void RenderContextTarget::setVegetationMaterial(const MaterialRecord* material) {
    context_.setMaterial(material, 0, 0, 0);
}

uint32_t RenderContextTarget::drawVegetation(const VegetationVertex* vertices, int vertexCount) {
    platform::GfxCommands* device = context_.device();
    if (!device) return 0;
    return device->drawPrimitive(platform::GfxPrimitive::TriangleList, kVegetationVertexFormat, vertices,
                                 vertexCount);
}
