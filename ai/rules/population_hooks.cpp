// The population's installed operations of the other rules.
#include "ai/rules/population_hooks.h"

#include "ai/world/ai_life_cycle.h"

namespace {
// Starts with all pointers null, so test a hook before calling it.
PopulationHooks installedPopulationHooks;
}

// Replaces the whole set: a pointer left null drops the earlier hook.
void installPopulationHooks(const PopulationHooks& hooks) {
    installedPopulationHooks = hooks;
}

const PopulationHooks& populationHooks() {
    return installedPopulationHooks;
}

void handNewPlayerToStation(PlayerId player) {
    if (aiStartState().networkGame && installedPopulationHooks.sendNewPlayer) installedPopulationHooks.sendNewPlayer(player);
}
