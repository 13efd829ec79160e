// The replay of received effect events over arbitrary bytes: a 32-bit
// message number, then the record. Never a crash, never a read past the
// record, and a record taken is never sent on.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/effect_event.h"
#include "effects/effect_switches.h"
#include "effects/spawners.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every effect on, with no room: the spawners run their draws and skip
    // their pieces (there are no pools).
    effectSwitches = effectLevelsFor(100, 100);
    int32_t message = kEffectEventMessage;
    if (size >= 4) {
        std::memcpy(&message, data, 4);
        data += 4;
        size -= 4;
    }
    // A copy of exactly the record's bytes, so a read past it is seen.
    std::vector<uint8_t> record(data, data + size);
    const int taken =
        replayEffectEvent(message, record.empty() ? nullptr : record.data(), static_cast<int>(record.size()));
    if (taken != 0 && taken != 1) __builtin_trap();
    if (taken && message != kEffectEventMessage) __builtin_trap();
    EffectEvent e;
    if (!record.empty() && decodeEffectEvent(record.data(), static_cast<int>(record.size()), e)) {
        if (static_cast<int>(record.size()) < effectEventLength(e.kind)) __builtin_trap();
        const std::vector<uint8_t> again = encodeEffectEvent(e);
        if (again.size() != static_cast<size_t>(effectEventLength(e.kind))) __builtin_trap();
    }
    return 0;
}
