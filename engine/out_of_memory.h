// The program's answer to an allocation that cannot be served: a fatal error
// that names the size asked for, so allocations never return null to their
// callers.
#pragma once

#include <cstddef>

// Ends the program with the fatal "Out of memory " and the requested size in
// decimal as its detail.
[[noreturn]] void outOfMemoryHandler(std::size_t requestedSize);

// While installed, every failed allocation of the program's operator new ends
// in outOfMemoryHandler; otherwise the standard behaviour (the new-handler,
// then std::bad_alloc) applies.
void installOutOfMemoryHandler();
void removeOutOfMemoryHandler();
bool outOfMemoryHandlerInstalled();

// Whether this build's operator new is the program's own. Builds under a
// sanitizer keep the sanitizer's allocator, which reports failures itself.
bool ownOperatorNew();
