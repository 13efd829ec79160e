// The machine's memory, as the game sizes its texture use by it.
#pragma once

#include <cstdint>

namespace platform {

// Total physical memory of the machine in bytes (0 when it cannot be read).
uint64_t physicalMemoryBytes();

}  // namespace platform
