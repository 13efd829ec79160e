// What std::thread and friends lack: an event object with the Windows
// semantics the callers rely on (auto-reset or manual-reset, waits with a
// time-out), and the calling thread's priority.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class Event {
public:
    enum class Reset { Auto, Manual };
    explicit Event(Reset reset = Reset::Auto, bool signalled = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Waits until the event is signalled or the time-out passes
    // (kInfinite waits for ever). True when signalled; an auto-reset event
    // is reset by the wait that took it.
    static constexpr uint32_t kInfinite = 0xffffffffu;
    bool wait(uint32_t timeoutMs = kInfinite);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_;
    const Reset reset_;
};

// Raises or restores the calling thread's scheduling priority where the
// system allows it; a refusal is not an error (returns false).
enum class ThreadPriority { Normal, AboveNormal, Highest };
bool setThreadPriority(ThreadPriority priority);

// The calling thread's system id, for changing its priority from another
// thread.
using ThreadId = int64_t;
ThreadId currentThreadId();
// The same for any thread of the process; false when refused, and the
// system's error code in `error` when given.
bool setThreadPriority(ThreadId thread, ThreadPriority priority, int* error = nullptr);

// Frees what the system libraries keep for the calling thread (SDL's text
// of its last error, set by a failed music load on the music thread). A
// thread that SDL did not start leaves it behind otherwise; such a thread
// calls this as its last step.
void releaseThreadLibraryState();

}  // namespace platform
