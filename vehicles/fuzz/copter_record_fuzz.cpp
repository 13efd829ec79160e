// A helicopter's data block from a saved game or a peer: either refused or
// read with both names ending within their fields, and written back to the
// same 160 bytes.
#include <cstddef>
#include <cstdint>

#include "vehicles/helicopters/copter_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CopterRecord c;
    if (!parseCopterRecord(data, size, &c)) return 0;
    if (c.roomName.size() >= kCopterNameSize || c.modelName.size() >= kCopterNameSize) __builtin_trap();
    if (serialiseCopterRecord(c).size() != kCopterRecordSize) __builtin_trap();
    return 0;
}
