// The player's truck record onto the truck's tech systems.
#include "game/session/player_vehicle_state.h"

#include <algorithm>

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "engine/warning_log.h"
#include "physics/car_v.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

constexpr int kTableEntries = kResourceSlots;

// By entry: own system (V), the physical model's (C), or none.
struct Slot {
    char set;  // 'V', 'C' or 0
    int index;
};
constexpr Slot kTargets[kTableEntries] = {
    {'C', 0}, {'C', 5}, {'V', 5}, {'V', 1}, {'C', 3}, {'C', 6}, {'V', 0}, {'V', 2},
    {0, 0},   {'C', 2}, {0, 0},   {'V', 3}, {'V', 4}, {'C', 1}, {0, 0},   {'V', 6},
};

// The level the entry asks of its system.
int levelOfEntry(int entry, int32_t level) {
    if (entry != kEquipmentVariantEntry) return level;
    return level == kEquipmentVariantOne || level == kEquipmentVariantTwo ? level : 0;
}

void setLevel(TechSystem& system, int level) {
    const int top = std::max(0, std::min(system.levelCount, TechSystem::kLevels) - 1);
    if (level < 0 || level > top) {
        warning("truck record level the system does not have", level);
        level = std::clamp(level, 0, top);
    }
    system.set_upgrade(level);
}

}  // namespace

TruckRecordTarget truckRecordTarget(int entry) {
    if (entry < 0 || entry >= kTableEntries || !kTargets[entry].set) return {};
    return {true, kTargets[entry].set == 'V', kTargets[entry].index};
}

void applyTruckRecord(const Equipment& record, TechSystem own[kVehicleOwnTechSystems],
                      TechSystem car[MAX_CARV_TECHSYS]) {
    for (int entry = 0; entry < kTableEntries; ++entry) {
        const TruckRecordTarget target = truckRecordTarget(entry);
        if (!target.used) continue;
        TechSystem* system = target.ownSystem ? own : car;
        if (!system) continue;
        setLevel(system[target.system], levelOfEntry(entry, record[static_cast<size_t>(entry)].level));
    }
}

void applyPlayerVehicleState(_Vehicle& vehicle) {
    if (vehicle.player == noPlayer()) return;
    Equipment record{};
    // A stale owner or one without a truck keeps the empty record.
    if (const AI_Player* owner = findPlayerRecord(vehicle.player); owner && owner->truck)
        record = owner->truck->equipment;
    _Car_V* model = vehicle.physicalModel();
    applyTruckRecord(record, vehicle.ownTech, model ? model->tech : nullptr);
}
