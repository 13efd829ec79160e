// The task trace and the stopwatches.
#include "engine/task_trace.h"

#include <cstring>

#include "engine/game_clock.h"

void MappedFile::open(const char* name, size_t size) {
    if (mapped) return;
    // Set even when the mapping then fails; buffer stays null in that case, and append and clear
    // test the buffer.
    capacity = size;
    if (!name || !mapping_.create(name, size)) return;
    buffer = reinterpret_cast<char*>(mapping_.data());
    length = 0;
    std::memset(buffer, 0, capacity);
    mapped = true;
}

void MappedFile::close() {
    mapping_.close();
    buffer = nullptr;
    length = 0;
    mapped = false;
}

void MappedFile::append(const char* text) {
    if (!buffer || !text) return;
    while (*text && length < capacity) buffer[length++] = *text++;
}

void MappedFile::clear() {
    if (!buffer) return;
    std::memset(buffer, 0, capacity);
    length = 0;
}

MappedFile& taskTrace() {
    static MappedFile trace;
    return trace;
}

void stopwatchStart(double& start) {
    start = gameTime() * 1000;
}

// Start ends up holding the elapsed time, so stopwatchStart must run again before the next stop.
// Started at 100 and stopped at 130, it adds 30 to total and leaves 30 in start.
void stopwatchStop(double& start, double& total) {
    double elapsed = gameTime() * 1000 - start;
    if (elapsed < 0) elapsed = 0;
    total += elapsed;
    start = elapsed;
}

RenderStopwatches& renderStopwatches() {
    static RenderStopwatches totals;
    return totals;
}

// When the clocks are off, or an outer stopwatch already times this clock, total_ stays null and
// the destructor does nothing. Only the stopwatch that set the timing flag clears it.
RenderStopwatch::RenderStopwatch(RenderClock clock) {
    RenderStopwatches& clocks = renderStopwatches();
    if (!clocks.running) return;
    const bool geometry = clock == RenderClock::Geometry;
    bool* timing = geometry ? &clocks.geometryTiming : &clocks.fillTiming;
    if (*timing) return;
    *timing = true;
    timing_ = timing;
    total_ = geometry ? &clocks.geometry : &clocks.fill;
    stopwatchStart(start_);
}

RenderStopwatch::~RenderStopwatch() {
    if (!total_) return;
    stopwatchStop(start_, *total_);
    *timing_ = false;
}

// The earlier state is saved before the body overwrites it. The collision total is not reset.
RenderClocksRunning::RenderClocksRunning() : wasRunning_(renderStopwatches().running) {
    RenderStopwatches& clocks = renderStopwatches();
    clocks.tree = clocks.geometry = clocks.fill = 0;
    clocks.running = true;
}

// The totals are left alone, so they can still be read afterwards.
RenderClocksRunning::~RenderClocksRunning() {
    renderStopwatches().running = wasRunning_;
}

long availableMemory() {
    return 1000000;
}
