// The out-of-memory handler and its switch; the operator new that calls it
// lives in allocation.cpp, an object of its own, so a program that brings its
// own operator new (a benchmark counting allocations) still links.
#include "engine/out_of_memory.h"

#include <atomic>
#include <cstdio>

#include "engine/warning_log.h"

namespace {
std::atomic<bool> installed{false};
}

void outOfMemoryHandler(std::size_t requestedSize) {
    // Formatted on the stack: the heap is what just failed.
    char detail[24];
    std::snprintf(detail, sizeof detail, "%zu", requestedSize);
    fatalError("Out of memory ", detail);
}

void installOutOfMemoryHandler() {
    installed = true;
}
void removeOutOfMemoryHandler() {
    installed = false;
}
bool outOfMemoryHandlerInstalled() {
    return installed;
}
