// Named switches of world modules that the simulation turns on and off
// (obstacles, people, ambushes), and their re-application whenever the game
// has loaded a module, so a module's switches are right after every load.
//
// The records live in the obstacle, people and ambush tables that the
// module descriptions fill; those tables reach this code through a
// `ModuleSwitchSource` that they install. Without one only the race start
// gate's switch is re-applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ModuleSwitch {
    int moduleIndex = -1;  // index into the module table; -1 none
    std::string switchName;
    uint8_t on = 0;  // the child to select, 1 or 0
    // Conditional switches only: a `SwitchCondition` and the chance to be
    // on while the condition holds, 0 to 1.
    int conditionKind = 0;
    double probability = 0.0;
};

// The three lists of switch records: obstacles', people's (the conditional
// ones) and ambushes'.
enum class SwitchList { Obstacles, Conditional, Ambushes };

class ModuleSwitchSource {
public:
    virtual ~ModuleSwitchSource() = default;
    // The name of module `index`, or null when there is no such module.
    virtual const char* moduleName(int index) = 0;
    virtual size_t switchCount(SwitchList list) = 0;
    virtual ModuleSwitch& switchAt(SwitchList list, size_t i) = 0;
};
void installModuleSwitchSource(ModuleSwitchSource* source);

// Sets the record's switch in its module through `updateSwitch`; nothing
// for module index -1 or a module that the table does not hold.
void applyModuleSwitch(const ModuleSwitch& sw);

// Called by the game each time it has loaded a world module.
void onModuleLoadX(char const* moduleName);

// The race start gate's state as the race code last set it; module "dr"
// shows its "StartKey" closed (0) while it is 1, open (1) otherwise.
void setRaceStartGateState(int state);
int raceStartGateState();
