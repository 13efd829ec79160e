// The installed operations of the parking and dealer rules.
#include "ai/rules/population_hooks.h"

namespace {

PopulationHooks& installedHooks() {
    static PopulationHooks hooks;
    return hooks;
}

}  // namespace

void installPopulationHooks(const PopulationHooks& hooks) {
    installedHooks() = hooks;
}

const PopulationHooks& populationHooks() {
    return installedHooks();
}
