// Applying module switches and re-applying them on module load.
#include "ai/world/module_switch.h"

#include <strings.h>
#include <cstring>

#include "ai/world/game_link_tasks.h"
#include "ai/world/trace_buffer.h"

namespace {

// Sets module switches through updateSwitch, singly on request or for a whole module once the game
// has loaded it. On a load, obstacles and ambushes get their stored state again, while conditional
// switches are decided anew in between. The installed source is borrowed, so it must outlive its
// use here.
ModuleSwitchSource* switchSource = nullptr;
int startGateState = 0;

// Uses the source unchecked, so callers test it first. Letter case counts here, unlike in the test
// for the gate's module.
bool inModule(const ModuleSwitch& sw, const char* moduleName) {
    const char* name = switchSource->moduleName(sw.moduleIndex);
    return name && std::strcmp(name, moduleName) == 0;
}

void applyListInModule(SwitchList list, const char* moduleName) {
    const size_t n = switchSource->switchCount(list);
    for (size_t i = 0; i < n; ++i) {
        const ModuleSwitch& sw = switchSource->switchAt(list, i);
        if (inModule(sw, moduleName)) applyModuleSwitch(sw);
    }
}

}  // namespace

void installModuleSwitchSource(ModuleSwitchSource* source) {
    switchSource = source;
}

void setRaceStartGateState(int state) {
    startGateState = state;
}
int raceStartGateState() {
    return startGateState;
}

void applyModuleSwitch(const ModuleSwitch& sw) {
    if (sw.moduleIndex == -1 || !switchSource) return;
    const char* name = switchSource->moduleName(sw.moduleIndex);
    if (!name) return;
    // An empty module name is passed on as null.
    updateSwitch(*name ? name : nullptr, sw.switchName.c_str(), sw.on ? 1 : 0);
}

void onModuleLoadX(char const* moduleName) {
    TraceScope trace("onModuleLoadX(char const * moduleName)");
    if (!moduleName) return;
    if (switchSource) {
        applyListInModule(SwitchList::Obstacles, moduleName);
        const size_t n = switchSource->switchCount(SwitchList::Conditional);
        for (size_t i = 0; i < n; ++i) {
            ModuleSwitch& sw = switchSource->switchAt(SwitchList::Conditional, i);
            if (!inModule(sw, moduleName)) continue;
            // The outcome is stored in the table's record, so applying that switch again before
            // the next load repeats it.
            sw.on = conditionalSwitchOn(sw.conditionKind, sw.probability) ? 1 : 0;
            applyModuleSwitch(sw);
        }
        applyListInModule(SwitchList::Ambushes, moduleName);
    }
    if (strcasecmp(moduleName, "dr") == 0) updateSwitch(moduleName, "StartKey", startGateState == 1 ? 0 : 1);
}
