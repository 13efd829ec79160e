// The terrain's drawing through a render context.
#include "terrain/terrain_render_target.h"

#include "platform/gfx_commands.h"
#include "render/render_context.h"
#include "terrain/vegetation_list.h"

// Forwards the terrain's drawing to a render context. The object holds only a reference, so the
// context must outlive it. A material set here applies to the draws that follow, and the draw
// calls hand the context's result back.
void RenderContextTarget::setClipping(bool on) {
    context_.setClipping(on);
}

// The second argument is 1 here and 0 for vegetation.
void RenderContextTarget::setMaterial(const MaterialRecord* material) {
    context_.setMaterial(material, 1, 0, 0);
}

uint32_t RenderContextTarget::drawIndexedTriangles(const TerrainMeshVertex* vertices, int vertexCount,
                                                   const uint16_t* indices, int indexCount) {
    return context_.drawIndexedPrimitives(platform::GfxPrimitive::TriangleList, kTerrainVertexFormat,
                                          vertices, vertexCount, indices, indexCount);
}

void RenderContextTarget::setVegetationMaterial(const MaterialRecord* material) {
    context_.setMaterial(material, 0, 0, 0);
}

// Without indices, each three consecutive vertices form a triangle.
uint32_t RenderContextTarget::drawVegetation(const VegetationVertex* vertices, int vertexCount) {
    return context_.drawPrimitives(platform::GfxPrimitive::TriangleList, kVegetationVertexFormat, vertices,
                                   vertexCount);
}
