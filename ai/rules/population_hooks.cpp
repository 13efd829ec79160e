// The population's installed operations of the other rules.
#include "ai/rules/population_hooks.h"

#include "ai/world/ai_life_cycle.h"

namespace {
PopulationHooks installed;
}

void installPopulationHooks(const PopulationHooks& hooks) {
    installed = hooks;
}

const PopulationHooks& populationHooks() {
    return installed;
}

void handNewPlayerToStation(PlayerId player) {
    if (aiStartState().networkGame && installed.sendNewPlayer) installed.sendNewPlayer(player);
}
