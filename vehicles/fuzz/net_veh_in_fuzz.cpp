// A received vehicle record unpacked by replicas of 4-, 6- and 8-wheel
// vehicles: never a read past the bytes, never a change on a refusal.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/warning_log.h"
#include "vehicles/vehicle/net_veh_in.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setWarningLogName(nullptr);
    for (int wheels : {4, 6, 8}) {
        _NetVehIn replica;
        replica.setWheelCount(wheels);
        replica.steering = 33;
        uint8_t before[_NetVehIn::NETVAR_SIZE];
        std::memcpy(before, replica.buffer, sizeof before);
        if (!replica.get(data, size)) {
            if (replica.steering != 33 || std::memcmp(before, replica.buffer, sizeof before) != 0)
                __builtin_trap();
        } else if (replica.fireState < 0 || replica.fireState > 4) {
            __builtin_trap();
        }
    }
    return 0;
}
