// The sea's surface: waves, materials, foam and the frame's drawing.
#include "marine/sea_surface.h"

#include <algorithm>
#include <cmath>

#include "engine/warning_log.h"
#include "net/net_history.h"
#include "platform/clock.h"
#include "platform/gfx_commands.h"
#include "render/render_context.h"

// With start 0, period 100 and three materials, t = 250 gives 250 / 100 = 2, the third material.
// An empty list gives 0, which currentMaterial() turns into null.
void SeaMaterialList::setTime(uint32_t t) {
    // A list that was never given a period stays on its first material.
    current = period > 0 && !materials.empty()
                  ? static_cast<uint32_t>(((t - start) / period) % materials.size())
                  : 0;
}

SeaSurface::SeaSurface(const qvVector& centre, float lengthX, float lengthY) {
    auto mesh = std::make_unique<SeaMesh>(centre, lengthX, lengthY);
    // The core takes ownership below; this plain pointer is kept for the calls GreedMesh does not
    // offer, and is valid as long as core_ lives.
    mesh_ = mesh.get();
    creationWind_ = seaWindWaves(kSeaCreationWind);
    mesh_->setWaves(seaWaveScales(creationWind_));
    target_ = creationWind_.targetAmplitude;
    // Starts at the target, so the sea does not have to swell up from flat in its first frames.
    mesh_->setAmplitude(target_);
    core_ = std::make_unique<SeaGreed>(std::move(mesh));
    core_->build(centre, lengthX, lengthY);
    foam_ = std::make_unique<SeaFoam>(kSeaFoamCapacity, kSeaFoamCloudPoints, kSeaFoamColour);
    foam_->setLowest(kSeaFoamLowest);
    foam_->setLifetime(kSeaFoamLifetimeMs);
    foam_->setActive(seaFoamActive(mesh_->amplitude()));
    // Runs inside core_->update(), while the mesh computes its wave vertices. It captures this,
    // which holds because the surface can be neither copied nor assigned.
    mesh_->setCrestHandler([this](float x, float y) {
        if (replaying() || !foam_->active() || !foamEnabled_ || foam_->full()) return;
        const SeaWaveScales& w = mesh_->waves();
        const qvVector velocity(w.directionCosine * w.driftAlong + w.directionSine * w.driftAcross,
                                w.directionCosine * w.driftAcross - w.directionSine * w.driftAlong, 0);
        foam_->addAlongCrest(x, y, velocity);
    });
}

SeaSurface::~SeaSurface() = default;

// Refines fully at once instead of over several frames as after initView, then drops vertices the
// refinement left without triangles, which would otherwise be sent each frame.
void SeaSurface::setView(const qvVector& position, const qvVector& direction) {
    core_->setView(position, direction);
    core_->refineFully();
    core_->dropUnusedVertices();
}

void SeaSurface::setWind(const qvVector& wind) {
    // Only the wind's strength counts, not its direction; update() moves the amplitude to the new
    // target step by step.
    target_ = seaWindWaves(length(wind)).targetAmplitude;
}

bool SeaSurface::replaying() const {
    return replay_ && replay_->playback;
}

void SeaSurface::setMaterials(int count, const MaterialRecord* const* materials) {
    // A fresh list also clears the start, period and current index, so an old index cannot outlive
    // its materials.
    materials_ = SeaMaterialList();
    // A negative count keeps none, and 12 materials are cut to 10. The pointers are copied, the
    // records are not.
    const int kept = std::clamp(count, 0, kSeaMaxMaterials);
    if (materials) materials_.materials.assign(materials, materials + kept);
}

void SeaSurface::update(RenderContext& context, const SeaModules& modules) {
    // The signed step in between makes a negative replay time wrap, -1 becoming 4294967295.
    const uint32_t t = replaying() ? static_cast<uint32_t>(static_cast<int64_t>(replay_->replayTime))
                                   : platform::millisecondTimer();
    // Amplitude and time must be set before the core's update, because the vertices are computed
    // from them while the mesh is emitted; drawing then reads the finished buffers.
    mesh_->setAmplitude(seaAmplitudeStep(mesh_->amplitude(), target_));
    foam_->setActive(seaFoamActive(mesh_->amplitude()));
    mesh_->setTime(t);
    materials_.setTime(t);
    core_->update();
    draw(context, modules);
}

uint32_t SeaSurface::drawList(RenderContext& context, const std::vector<uint16_t>& indices) {
    context.setMaterial(materials_.currentMaterial(), 1, 0, 0);
    // An empty list counts as success. Both lists index the same vertex array, so each draw passes
    // the whole of it.
    if (indices.empty()) return 0;
    const std::vector<SeaVertex>& v = mesh_->vertices();
    const uint32_t result = context.drawIndexedPrimitives(
        platform::GfxPrimitive::TriangleList, kSeaVertexFormat, v.data(), static_cast<int>(v.size()),
        indices.data(), static_cast<int>(indices.size()));
    // A failed draw loses the sea for one frame, not the game.
    if (result != 0) warning("Sea surface draw failed", static_cast<long>(result));
    return result;
}

void SeaSurface::draw(RenderContext& context, const SeaModules& modules) {
    context.setClipping(true);
    // The sea's module must be bound while its materials are set in drawList; the room's is bound
    // again before the foam is drawn.
    if (modules.sea) context.setModule(modules.sea);
    drawList(context, mesh_->coarseIndices());
    drawList(context, mesh_->fineIndices());
    if (modules.room) context.setModule(modules.room);
    // The foam takes its height from heightAt, ripples included, so it rides on the current waves.
    if (foamEnabled_)
        foam_->draw(context, foamMaterial_, [this](float x, float y) { return heightAt(qvVector(x, y, 0)); });
}
