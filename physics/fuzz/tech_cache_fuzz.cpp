// The tech cache parser over arbitrary bytes: it must judge, never crash.
#include <cstddef>
#include <cstdint>

#include "physics/tech_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TechCacheImage image;
    if (parseTechCache(data, size, image)) {
        // Whatever was accepted is bounded by the tables.
        if (image.vehicleCounts[0] > kMaxVehicleTech || image.trashCounts[0] > kMaxTrashTech)
            __builtin_trap();
    }
    return 0;
}
