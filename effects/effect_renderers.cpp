// The weather's drawing nodes.
#include "effects/effect_renderers.h"

#include <algorithm>

#include "platform/gfx_commands.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/render_context.h"

// Collects triangle vertices in a fixed buffer and sends them to the device when the node is
// drawn. attachTo comes first: it sizes the buffer and hangs the node under its parent, and until
// then addVertex ignores its input because the capacity is zero. Snow and rain draw through
// renderBatches, which ends in the base render, where the list is emptied even if no device took
// the vertices.
CRenderer::CRenderer() : qvGroup("CRenderer", ntGroupNode, 1) {}

CRenderer::~CRenderer() {
    if (watcher) *watcher = nullptr;
}

void CRenderer::addVertex(const qvVector& position, uint32_t colour, float u, float v) {
    if (count_ >= capacity_) return;
    vertices_[count_++] = {position.x, position.y, position.z, colour, u, v};
}

int CRenderer::attachTo(qvGroup* parent, MaterialRecord* material, int particles, int list) {
    if (!parent || list < 0 || list >= parent->listCount() || particles < 0) return -1;
    // The spare slot keeps the array from having length zero and is never filled: 100 particles
    // give 301 slots and a capacity of 300.
    vertices_ = std::make_unique<CRendererVertex[]>(static_cast<size_t>(3 * particles + 1));
    material_ = material;
    capacity_ = 3 * particles;
    count_ = 0;
    parent->pushChild(list, this);
    return 0;
}

int CRenderer::render(int flags, RenderContext* ctx) {
    renderList(0, flags, ctx);
    if (material_) {
        material_->transparency = 1.0f;
        material_->flags |= kWeatherMaterialFlags;
    }
    count_ = 0;
    return 1;
}

int CRenderer::renderBatches(int flags, RenderContext* ctx, int batch) {
    platform::GfxCommands* device = ctx ? ctx->device() : nullptr;
    if (count_ != 0 && device) {
        ctx->setMaterial(material_, 0, 0, 0);
        device->setRenderState(platform::GfxRenderState::Clipping, 1);
        // 2100 vertices in batches of 900 go out as 900, 900 and 300. The batch has to be a
        // multiple of 3, as 900 and 1023 are, or a triangle would be split between two calls.
        for (int from = 0; from < count_; from += batch)
            device->drawPrimitive(platform::GfxPrimitive::TriangleList, kRendererVertexFormat,
                                  vertices_.get() + from, std::min(batch, count_ - from));
    }
    return CRenderer::render(flags, ctx);
}

int RainRenderer::attach(qvGroup* parent, MaterialRecord* material, int particles, int list) {
    const int result = attachTo(parent, material, particles, list);
    if (result == 0) under_ = parent;
    return result;
}

int collectSurfaceNode(qvNode* node, void* data) {
    auto* collector = static_cast<SurfaceCollector*>(data);
    constexpr int kAllLists = -1;
    if (!node || !collector || !collector->ring || node->getType() != ntSound) return kAllLists;
    SurfaceRing& ring = *collector->ring;
    // count is the running total, not the number of valid entries: the 51st node, met at count 50,
    // overwrites entry 0.
    SurfaceRing::Entry& e = ring.entries[static_cast<uint32_t>(ring.count) % kSurfaceRingEntries];
    e.first = collector->first;
    e.second = collector->second;
    e.mode = static_cast<const SoundNode*>(node)->mode;
    ++ring.count;
    return kAllLists;
}
