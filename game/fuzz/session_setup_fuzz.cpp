// A session setup as a guest receives it from the network.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/app/session_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SessionSetup setup;
    std::string reason;
    if (decodeSessionSetup(data, size, setup, &reason)) {
        // What was read whole writes back within the record's limits.
        const auto again = encodeSessionSetup(setup);
        SessionSetup back;
        if (!decodeSessionSetup(again.data(), again.size(), back) || back.names != setup.names)
            __builtin_trap();
    }
    return 0;
}
