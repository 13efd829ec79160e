// Events with Windows semantics over a mutex and a condition variable, and
// thread priorities over the per-thread nice value.
#include "platform/thread.h"

#include <SDL.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {

Event::Event(Reset reset, bool signalled) : signalled_(signalled), reset_(reset) {}

void Event::set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    // An auto-reset event releases one waiter; a manual one all of them.
    if (reset_ == Reset::Auto) {
        cv_.notify_one();
    } else {
        cv_.notify_all();
    }
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool Event::wait(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    const auto isSignalled = [this] { return signalled_; };
    if (timeoutMs == kInfinite) {
        cv_.wait(lock, isSignalled);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSignalled)) {
        return false;
    }
    if (reset_ == Reset::Auto) signalled_ = false;
    return true;
}

bool setThreadPriority(ThreadPriority priority) {
    return setThreadPriority(currentThreadId(), priority);
}

ThreadId currentThreadId() {
    return static_cast<ThreadId>(::syscall(SYS_gettid));
}

bool setThreadPriority(ThreadId thread, ThreadPriority priority, int* error) {
    // On Linux the nice value of a thread id applies to that thread alone.
    // Above normal is one step up and highest two, as on the system the
    // callers were written for; raising needs a privilege most users lack.
    const int nice = priority == ThreadPriority::Highest       ? -2
                     : priority == ThreadPriority::AboveNormal ? -1
                                                               : 0;
    errno = 0;
    const bool ok = ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0;
    if (error) *error = ok ? 0 : errno;
    return ok;
}

void releaseThreadLibraryState() {
    SDL_TLSCleanup();
}

}  // namespace platform
