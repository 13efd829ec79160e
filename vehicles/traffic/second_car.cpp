// The simulation vehicles' physical model and driver state.
#include "vehicles/traffic/second_car.h"

#include <cstring>
#include <type_traits>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "platform/crt.h"
#include "vehicles/traffic/race_lanes.h"
#include "vehicles/vehicle/vehicle.h"

namespace {
// Sets up a simulation vehicle's driver state, picks its lane and remembers its best gear value.
// The preferred lane is drawn once at construction and later handed to the lane choice, while
// racers take the lane of their start slot instead.
constexpr int kPreferredLanes = 4;
constexpr uint32_t kKeepToSide = 0x80000 | 0x8000000;
}  // namespace

ComputerDriverSettings& computerDriverSettings() {
    static ComputerDriverSettings settings;
    return settings;
}

_SecondCar::_SecondCar(int anmId_, qvNode* room, const qvMatrix& placement, int techIndex)
    : _Car_V(room, placement, techIndex), anmId(anmId_) {
    preferredLane = platform::crtRand() % kPreferredLanes;
    // Targets count in half lanes, so lane 3 is stored as 6.
    targetHalfLane = 2 * preferredLane;
    setCommandFlags(1, 1);
    cmd.contactModel = computerDriverSettings().arcade ? 0 : 1;
}

int _SecondCar::pickLane(double halfWidth) {
    const PlayerId player = vehicle ? vehicle->player : noPlayer();
    const uint32_t flags = checkPlayerId(player);
    // A racer returns before laneWidth is written, so the earlier width stays in force.
    if (flags & kPlayerRacing) {
        const AI_Player* record = findPlayerRecord(player);
        return raceLane(record ? record->racerSlot : 0);
    }
    const LaneChoice c = pickLaneFor(halfWidth, preferredLane, (flags & kKeepToSide) != 0);
    laneWidth = c.laneWidth;
    return c.lane;
}

// The record is kept and compared byte for byte.
static_assert(std::is_trivially_copyable_v<_Car_V_STR>);

float _SecondCar::bestGearValueNow() {
    BestGearMemo& m = bestGear_;
    const _Car_V_STR& now = record();
    // Tech index and mass are compared first, the whole record last, so a change to any byte of it
    // forces a new calculation.
    if (m.record && m.tech == numtech && m.mass == mass && std::memcmp(m.record.get(), &now, sizeof now) == 0)
        return m.value;
    if (!m.record) m.record = std::make_unique<_Car_V_STR>();
    // Copying raw bytes carries any padding along too, which the memcmp above also compares.
    std::memcpy(m.record.get(), &now, sizeof now);
    m.tech = numtech;
    m.mass = mass;
    m.value = bestGearValue();
    return m.value;
}

_SecondCar* secondCarOf(const _Vehicle& vehicle) {
    return dynamic_cast<_SecondCar*>(vehicle.physicalModel());
}
