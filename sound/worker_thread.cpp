// The thread object's start, routine and end.
#include "sound/worker_thread.h"

#include <system_error>

#include "platform/thread.h"

WorkerThread::~WorkerThread() {
    stopAndJoin();
}

bool WorkerThread::start() {
    if (thread_.joinable()) return false;
    try {
        thread_ = std::thread(&WorkerThread::routine, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerThread::join() {
    // A call from the thread itself returns without waiting, since a thread cannot wait for its
    // own end.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void WorkerThread::routine() {
    int r = stopRequested() ? 0 : run();
    platform::releaseThreadLibraryState();
    // The result goes in before the finished bit, so a caller that sees finished() true reads
    // run's value.
    result_.store(r);
    flags_.fetch_or(kFinished);
}
