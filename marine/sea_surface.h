// SeaSurface: the front through which the sea object drives its surface:
// the level-of-detail core with the sea's mesh, the wave amplitude that
// follows the wind, the surface materials, the foam, and each drawn frame's
// update and drawing. While a recording plays the waves follow the replay's
// clock, and no foam forms.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "marine/sea_foam.h"
#include "marine/sea_greed.h"
#include "marine/sea_mesh.h"

class NetHistory;
class RenderContext;
class qvModule;
struct MaterialRecord;

// The most surface materials the sea takes.
inline constexpr int kSeaMaxMaterials = 10;
// The colour of the foam's cloud (white).
inline constexpr uint32_t kSeaFoamColour = 0xFFFFFFFF;

// The modules the sea draws between: the one whose tables hold the sea's
// materials (the camera's node's module) and the room's current one, bound
// again afterwards. Either may be null (nothing is switched).
struct SeaModules {
    qvModule* sea = nullptr;
    qvModule* room = nullptr;
};

// The surface materials: one is current (the list never cycles, its period
// is never set).
struct SeaMaterialList {
    std::vector<const MaterialRecord*> materials;
    uint32_t start = 0, period = 0;
    uint32_t current = 0;

    void setTime(uint32_t t);
    const MaterialRecord* currentMaterial() const {
        return current < materials.size() ? materials[current] : nullptr;
    }
};

class SeaSurface {
public:
    // The core over the area, and waves made for a wind of 8.
    SeaSurface(const qvVector& centre, float lengthX, float lengthY);
    ~SeaSurface();
    SeaSurface(const SeaSurface&) = delete;
    SeaSurface& operator=(const SeaSurface&) = delete;

    // The camera of the set-up: stored, re-keyed fully, unused vertices dropped.
    void setView(const qvVector& position, const qvVector& direction);
    // The camera of a drawn frame.
    void initView(const qvVector& position, const qvVector& direction) {
        core_->setView(position, direction);
    }
    // Only the target amplitude follows the wind; the scales stay.
    void setWind(const qvVector& wind);
    // One drawn frame: the clock, the amplitude, the mesh and its drawing.
    void update(RenderContext& context, const SeaModules& modules);
    float heightAt(const qvVector& point) { return mesh_->heightAt(point); }
    // Replaces the surface materials (the first 10 of more).
    void setMaterials(int count, const MaterialRecord* const* materials);
    void setFoamMaterial(const MaterialRecord* material) { foamMaterial_ = material; }
    // The recording whose replay clock drives the waves while it plays
    // (null: none).
    void setReplay(const NetHistory* history) { replay_ = history; }
    // The sea's foam switch (on by default).
    void setFoamEnabled(bool on) { foamEnabled_ = on; }

    SeaMesh& mesh() { return *mesh_; }
    SeaGreed& core() { return *core_; }
    SeaFoam& foam() { return *foam_; }
    const SeaMaterialList& materials() const { return materials_; }
    float amplitude() const { return mesh_->amplitude(); }
    float targetAmplitude() const { return target_; }
    bool replaying() const;

private:
    void draw(RenderContext& context, const SeaModules& modules);
    uint32_t drawList(RenderContext& context, const std::vector<uint16_t>& indices);

    SeaMesh* mesh_;
    std::unique_ptr<SeaGreed> core_;
    std::unique_ptr<SeaFoam> foam_;
    SeaWind creationWind_;
    float target_ = 0;
    SeaMaterialList materials_;
    const MaterialRecord* foamMaterial_ = nullptr;
    const NetHistory* replay_ = nullptr;
    bool foamEnabled_ = true;
};
