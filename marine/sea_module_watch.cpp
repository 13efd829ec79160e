// Switching the sea as the view moves between modules.
#include "marine/sea_module_watch.h"

#include <cstring>

#include "render/world_module.h"

namespace {

const MaterialRecord* materialNamed(const char* name, qvModule* module) {
    int index = 0;
    return findMaterial(name, module, index);
}

}  // namespace

bool isSeaModule(const qvModule* module) {
    if (!module) return false;
    for (const char* name : {"bd", "be", "bf", "bg"})
        if (std::strcmp(module->name(), name) == 0) return true;
    return false;
}

void SeaModuleWatch::follow(qvModule* module, SeaSwitch* sea) {
    if (!module || !sea || module == last_) return;
    // Is 1 only while no module is remembered, at the start or after reset().
    const int first = last_ ? 0 : 1;
    if (!isSeaModule(module)) {
        sea->disable(first);
    } else {
        const MaterialRecord* surface = materialNamed("mat_sea0", module);
        // The materials are set before enabling, and also on a move from one sea module to
        // another, such as "bd" to "be", where the sea stays on.
        sea->setMaterial(1, &surface);
        sea->setHorizonMaterial(materialNamed("mat_horizon", module));
        if (!isSeaModule(last_)) sea->enable(first);
    }
    // Remembered for modules without sea too, so each change is handled once.
    last_ = module;
}
