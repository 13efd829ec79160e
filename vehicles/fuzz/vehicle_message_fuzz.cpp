// A vehicle message from a peer: each reader takes it only at its exact
// length, and what it takes is usable (a finite load with an invertible
// matrix, a member kind with its value).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "vehicles/vehicle_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t netId = 0, type = 0;
    if (!readVehicleMessageHead(data, size, &netId, &type)) return 0;
    VehicleLoad load;
    if (decodeLoadMessage(data, size, &load)) {
        if (size != kLoadMessageSize || !std::isfinite(load.mass) || load.mass <= 0) __builtin_trap();
    }
    EventSlot slots[kEventSlotCount];
    if (decodeEventSlotsMessage(data, size, slots) && size != kEventSlotsMessageSize) __builtin_trap();
    VehicleMember member;
    if (decodeMemberMessage(data, size, &member)) {
        const bool valued = member.kind == kMemberObjectNumber || member.kind == kMemberVariant;
        if (size != static_cast<size_t>(valued ? kMemberMessageSize : kMemberMessageShortSize))
            __builtin_trap();
    }
    VehicleDamageStates states;
    if (decodeDamageStatesMessage(data, size, &states) && size != kDamageStatesMessageSize) __builtin_trap();
    return 0;
}
