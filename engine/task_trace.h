// The task trace "state.dump": a file mapped into memory into which the
// frame, the scheduler and the simulation write what runs in the current
// frame. The buffer is cleared at the start of every frame, so after a crash
// the file shows the last frame. Also the stopwatches of the statistics and
// the available-memory query of the module loader.
#pragma once

#include <cstddef>

#include "platform/file_mapping.h"

constexpr const char* kTaskTraceFile = "state.dump";
constexpr size_t kTaskTraceSize = 524288;

class MappedFile {
public:
    // Creates the file with `size` zero bytes and maps it. Does nothing when
    // already mapped; when the file cannot be created nothing is mapped and
    // the trace stays off, silently.
    void open(const char* name, size_t size);
    void close();

    // Copies the text at the current length while there is room; no
    // terminator, no wrap. Nothing happens while unmapped.
    void append(const char* text);
    // Fills the buffer with zeros and sets the length to 0.
    void clear();

    // The three words other writers use: capacity, the mapped bytes (null
    // while unmapped) and the length written.
    size_t capacity = 0;
    char* buffer = nullptr;
    size_t length = 0;
    bool mapped = false;

private:
    platform::FileMapping mapping_;
};

// The process's task trace.
MappedFile& taskTrace();

// Stopwatches in game-clock microseconds: start stores the time; stop adds
// the time since start (0 if negative) to total and leaves it in start.
void stopwatchStart(double& start);
void stopwatchStop(double& start, double& total);

// The process-wide render stopwatch totals, in microseconds: the scene
// walk, the geometry of faces within it, the filling of pixels within that,
// and the collision queries. A 3-D view's frame sets the first three to 0,
// runs the clocks and reads them at its end for its statistics.
struct RenderStopwatches {
    double tree = 0;
    double geometry = 0;
    double fill = 0;
    double collision = 0;
    // Set by a view over its frame; drawing outside a frame reads no clock.
    bool running = false;
    // A stopwatch of the clock is timing: one started within it reads no
    // clock, its time being counted already.
    bool geometryTiming = false;
    bool fillTiming = false;
};
RenderStopwatches& renderStopwatches();

// The two clocks the renderer runs while a view's frame runs them: the
// geometry clock over the drawing of meshes, sprites and points, the fill
// clock over each polygon the rasteriser fills and each draw handed to the
// 3-D device. A stopwatch within one of the same clock reads no clock, so
// that a stage can be timed as a whole rather than in many short pieces
// (two clock reads a face cost more than handing the face to a device).
enum class RenderClock { Geometry, Fill };
class RenderStopwatch {
public:
    explicit RenderStopwatch(RenderClock clock);
    ~RenderStopwatch();
    RenderStopwatch(const RenderStopwatch&) = delete;
    RenderStopwatch& operator=(const RenderStopwatch&) = delete;

private:
    double* total_ = nullptr;
    bool* timing_ = nullptr;
    double start_ = 0;
};

// A view's frame runs the render clocks from 0 while it lives, and leaves
// them running or not as it found them.
class RenderClocksRunning {
public:
    RenderClocksRunning();
    ~RenderClocksRunning();
    RenderClocksRunning(const RenderClocksRunning&) = delete;
    RenderClocksRunning& operator=(const RenderClocksRunning&) = delete;

private:
    bool wasRunning_;
};

// What the module loader compares its needs with (a fixed 1000000).
long availableMemory();
