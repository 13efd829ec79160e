// The population's installed operations of the other rules.
#include "ai/rules/population_hooks.h"

namespace {
PopulationHooks installed;
}

void installPopulationHooks(const PopulationHooks& hooks) {
    installed = hooks;
}

const PopulationHooks& populationHooks() {
    return installed;
}
