// A prop's or a radar's placement record as a saved game or another
// station hands it to the session.
#include <cstddef>
#include <cstdint>

#include "game/session/prop_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PropRecord record;
    if (readPropRecord(data, size, record)) {
        // What was read whole writes back to the same bytes' meaning.
        const auto again = writePropRecord(record);
        PropRecord back;
        if (!readPropRecord(again.data(), again.size(), back) || back.nodeName != record.nodeName ||
            back.moduleName != record.moduleName || back.state != record.state)
            __builtin_trap();
    }
    if (readRadarRecord(data, size, record)) {
        const auto again = writeRadarRecord(record);
        PropRecord back;
        if (!readRadarRecord(again.data(), again.size(), back) || back.nodeName != record.nodeName) __builtin_trap();
    }
    int32_t id = 0, value = 0;
    decodeObjectState(data, size, id, value);
    return 0;
}
