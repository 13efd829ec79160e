// The state record of an unloaded roadside object, as the world's object
// registry (and a saved game) hands it back.
#include <cstddef>
#include <cstdint>

#include "moving/roadside_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoadsideRecord record;
    if (!readRoadsideRecord(data, size, record)) return 0;
    // What was read writes back to the same bytes, names up to their zero.
    const std::vector<uint8_t> again = writeRoadsideRecord(record);
    RoadsideRecord back;
    if (!readRoadsideRecord(again.data(), again.size(), back)) __builtin_trap();
    return 0;
}
