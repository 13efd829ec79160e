// The vegetation step of the room entry.
#include "effects/vegetation_step.h"

#include "effects/effects_link.h"
#include "effects/room_effects.h"
#include "terrain/terrain_world.h"

namespace {

// Registers a room step that, if there is a terrain, turns two percent settings into vegetation
// densities, 50 becoming 0.5, and then has the vegetation loaded.
constexpr float kVegetationPercent = 0.01f;

// A plain function, because loadVegetation is handed its address.
qvModule* roomModule(const char* name) {
    return effectsLink().findModule(name);
}

}  // namespace

void vegetationStep(RoomEffects&) {
    Terrain* terrain = gameTerrain();
    if (!terrain) return;
    const EffectSettings settings = effectsLink().gameSettings();
    terrain->setVegetationDensity(settings.grf * kVegetationPercent, settings.dtl * kVegetationPercent);
    terrain->loadVegetation(&roomModule);
}

void installVegetationStep() {
    installRoomStep(RoomStep::Vegetation, &vegetationStep);
}
