// The animated-object registry's saved stream of any content, read into a
// registry with a few class tables and objects. A refused stream must leave
// the registry as it was; an accepted one must write back and read again.
#include <cstddef>
#include <cstdint>

#include "engine/anm_registry.h"
#include "engine/byte_stream.h"
#include "engine/warning_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setWarningLogName(nullptr);
    AnmRegistry registry;
    for (int c : {0, 1, 200, 399}) registry.addClass(c);
    registry.createObject(1, "ab");
    MemoryByteStream stream(std::span<const uint8_t>(data, size));
    if (registry.readState(stream) != 0) {
        AnmObject* kept = registry.getObject(1);
        if (!kept || kept->state != AnmObject::kNew || !kept->module) __builtin_trap();
        return 0;
    }
    MemoryByteStream saved;
    registry.writeState(saved);
    AnmRegistry again;
    for (int c : {0, 1, 200, 399}) again.addClass(c);
    if (again.readState(saved) != 0) __builtin_trap();
    return 0;
}
