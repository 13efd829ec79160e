// Parking slots as the game's screens read them.
#include "ai/rules/parking_info.h"

#include <string>

#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {


// Copies the state of one parking slot and of the car in it into a record that the caller owns.
// Both public forms end in fillParking, which resets part of the record, checks the slot number
// and passes the slot on to the filling step. That step writes as far as the data goes and stops
// early when there is no occupant or its truck has no model. Fields beyond that point keep what
// the caller had in them, so a null model text is the sign that no car details were written.
void fillSlot(const ParkingSlot& slot, ParkingInfo& info) {
    info.node = slot.node;
    AI_Player* car = findPlayerRecord(slot.occupant);
    if (!car) return;
    info.car = slot.occupant;
    if (!holdsModel(car->truck.get())) return;
    const VehicleInstance& truck = *car->truck;
    const VehicleModel& model = vehicleModelAt(truck.model);
    info.capital = car->capital();
    // Borrowed from the model's own string: the caller must not free it, and it lasts only as long
    // as that string stays unchanged.
    info.modelText = model.text.c_str();
    info.secondValue = model.secondValue;
    double volume = 0.0;
    // The volume is computed along with the mass but has no field in the answer, so it is dropped.
    truckCapacity(*car, info.massCapacity, volume);
    // The dealer bit wins when both are set. With neither, hireFee is not written.
    if (slot.flags & kSlotDealerHere) {
        info.hireFee = 0.0;
        info.flags |= kParkingCarForSale;
    } else if (slot.flags & kSlotTruckerForHireHere) {
        info.hireFee = hireFeeOf(slot.occupant);
        info.flags |= kParkingCarForHire;
    }
    // These bits are independent of sale or hire: a stolen, used car for sale gives 1 + 4 + 8 =
    // 13.
    if (truck.flags & kVehicleStolen) info.flags |= kParkingCarStolen;
    if (truck.flags & kVehicleUsed) info.flags |= kParkingCarUsed;
}

// The slot of a valid place, after the start of every answer.
bool fillParking(const AI_Parking& parking, int pointid, ParkingInfo& info) {
    // Done before the range check, so a wrong slot number also leaves no old text or flags behind.
    // fillSlot only adds flag bits and depends on this zero.
    info.scratch.clear();
    info.modelText = nullptr;
    info.flags = 0;
    if (pointid < 0 || static_cast<size_t>(pointid) >= parking.slots.size()) {
        std::string number = " ";
        number += std::to_string(pointid);
        AI_REPORT(kCodeNoSuchParkingPlace, kAiSeverityFatal,
                  "There's no such parking place: ", number.c_str(), "");
        return false;
    }
    fillSlot(parking.slots[static_cast<size_t>(pointid)], info);
    return true;
}

}  // namespace

// The result does not tell whether a car was found; read the record for that.
int getParkingInfo(ParkingId parking, int pointid, ParkingInfo& info) {
    TraceScope trace("getParkingInfo(ParkingId parking, int pointid, ParkingInfo & pi)");
    if (!requireValidId(parking)) return 0;
    fillParking(*worldTables().parkings[static_cast<size_t>(parking.value)], pointid, info);
    return 0;
}

int getParkingInfo(PlayerId player, ParkingInfo& info) {
    TraceScope trace("getParkingInfo(PlayerId player, ParkingInfo & pi)");
    const AI_Player& p = playerRecord(player);
    const auto& parkings = worldTables().parkings;
    // All the checks that lead to -1 come before the first write to info, which is what keeps the
    // caller's record untouched.
    if (p.parkingId < 0 || static_cast<size_t>(p.parkingId) >= parkings.size()) return -1;
    const AI_Parking& parking = *parkings[static_cast<size_t>(p.parkingId)];
    if (p.parkingSlot < 0 || static_cast<size_t>(p.parkingSlot) >= parking.slots.size()) return -1;
    const ParkingSlot& slot = parking.slots[static_cast<size_t>(p.parkingSlot)];
    if (!(slot.flags & (kSlotDealerHere | kSlotTruckerForHireHere))) return -1;
    info.parkingValue = parking.value;
    info.slotIndex = p.parkingSlot;
    // The slot number was checked above, so the result needs no test.
    fillParking(parking, p.parkingSlot, info);
    return 0;
}
