// Zone nodes met by a simulation player's vehicle.
#include "vehicles/vehicle/vehicle_zone_events.h"

#include <cmath>
#include <cstring>

#include "ai/rules/player_removal.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "physics/hit_records.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

// Turns a zone node met by a vehicle into its effect: the player is marked for removal, or a light
// event is left in the vehicle's two event slots. The tag entry point reads the zone's record and
// passes it to the overload that picks by kind. For a light zone, the go value and the signed
// distance to the stop line are worked out first; then the former current event moves to the
// previous slot and the new one takes its place.
constexpr int kPlaneWords = 4;

// Zone data words hold raw float bits, so they are copied, not cast: 0x3F800000 gives 1.0, where a
// cast would give 1065353216.
float zoneWordAsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// A police car on a chase drives through red.
bool ignoresLights(const _Vehicle& vehicle) {
    const AI_Player* record = findPlayerRecord(vehicle.player);
    return record && record->kind == kKindPolice && vehicle.policeAlarm != 0;
}

}  // namespace

void setVehicleEvent(VehicleEventSlots& slots, const VehicleEventRecord* record, int index) {
    if (index < 0 || index > 1) return;
    const size_t i = static_cast<size_t>(index);
    if (!record) {
        slots.slot[i] = VehicleEventRecord();
        slots.filled[i] = false;
        return;
    }
    // Built aside before the slot is written, so `record` may point into these same slots, as it
    // does when the current event is shifted.
    VehicleEventRecord copy;
    copy.kind = record->kind;
    copy.flag = record->flag;
    copy.count = record->count < 0                    ? 0
                 : record->count > kEventRecordValues ? kEventRecordValues
                                                      : record->count;
    for (int k = 0; k < copy.count; ++k)
        copy.values[static_cast<size_t>(k)] = record->values[static_cast<size_t>(k)];
    slots.slot[i] = copy;
    slots.filled[i] = true;
}

// With goFlag 1, code 10 starts at 1 and is inverted to 0; code 31 starts at 0 and ends at 1.
int lightZoneGo(int code, int goFlag) {
    int go = code % 10 == 0 ? goFlag : !goFlag;
    switch (code / 10) {
        case 1:
        case 3:
            go = !go;
            break;
        case 4:
            go = 1;
            break;
        default:
            break;
    }
    return go;
}

// The result is a true distance only for a unit normal. With plane (0, 1, 0, -50) and forward
// along +y, a point at y = 20 has s = -30 and gives 30; at y = 60 it gives -10.
float stopLineDistance(const float p[4], const float x[3], const float f[3]) {
    const float s = p[0] * x[0] + p[1] * x[1] + p[2] * x[2] + p[3];
    const float along = p[0] * f[0] + p[1] * f[1] + p[2] * f[2];
    return s < 0 && along > 0 ? std::fabs(s) : -std::fabs(s);
}

void killVehiclePlayer(_Vehicle& vehicle) {
    // A player already gone has nothing left to remove.
    if (findPlayerRecord(vehicle.player)) killPlayerLater(vehicle.player);
}

void checkVehicleZone(const NodeEventRecord& zone, _Vehicle& vehicle) {
    const qvMatrix& m = vehicle.getM();
    switch (zone.kind) {
        case kZoneDeadly:
            killVehiclePlayer(vehicle);
            return;
        case kZoneMinimumHeight:
            // The height is the zone's first data word; a zone without one
            // sets no limit.
            if (zone.flag >= 1 && m.row[3].z < zoneWordAsFloat(zone.word(0))) killVehiclePlayer(vehicle);
            return;
        case kZoneTrafficLight: {
            const TRFLights* lights = trafficLightTask();
            if (!lights || ignoresLights(vehicle)) return;
            VehicleEventRecord event;
            event.kind = kZoneTrafficLight;
            event.flag = lightZoneGo(zone.subKind, lights->goFlag());
            event.count = 1;
            event.values[0] = kLightWithoutPlane;
            if (zone.flag >= kPlaneWords) {
                float plane[kPlaneWords];
                for (int k = 0; k < kPlaneWords; ++k) plane[k] = zoneWordAsFloat(zone.word(k));
                const float position[3] = {m.row[3].x, m.row[3].y, m.row[3].z};
                const float forward[3] = {m.row[1].x, m.row[1].y, m.row[1].z};
                event.values[0] = stopLineDistance(plane, position, forward);
            }
            // The shift has to come before the new event is stored, or both slots would hold the
            // new one. An empty current slot empties the previous one too.
            VehicleEventSlots& slots = vehicle.zoneEvents;
            if (const VehicleEventRecord* current = slots.at(kEventSlotCurrent))
                setVehicleEvent(slots, current, kEventSlotPrevious);
            else
                setVehicleEvent(slots, nullptr, kEventSlotPrevious);
            setVehicleEvent(slots, &event, kEventSlotCurrent);
            return;
        }
        default:
            return;
    }
}

void checkVehicleZone(TagRecord* zone, void* data) {
    if (!zone || !data) return;
    checkVehicleZone(eventRecordOf(zone), *static_cast<_Vehicle*>(data));
}
