// A thread object: a derived class gives the work (`run`); the object
// starts it, lets it know that it should stop, and waits for it to end.
//
// `run` looks at `stopRequested` between its steps: the stop bit only ever
// goes from clear to set, so it needs no lock. A derived class's destructor
// calls `stopAndJoin` first, so that `run` never outlives the members it
// uses; the base destructor does it again for classes that hold nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class WorkerThread {
public:
    enum Flags : uint32_t {
        kStopRequested = 1,
        kFinished = 2,
    };

    WorkerThread() = default;
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the thread; false when the system refuses one. A thread whose
    // stop was requested before it ran skips `run` and finishes at once.
    bool start();
    // Waits for the thread to end (no time-out); returns at once when none runs.
    void join();
    void requestStop() { flags_.fetch_or(kStopRequested); }
    void stopAndJoin() {
        requestStop();
        join();
    }

    bool stopRequested() const { return (flags_.load() & kStopRequested) != 0; }
    bool finished() const { return (flags_.load() & kFinished) != 0; }
    // What `run` returned (0 until it has finished).
    int result() const { return result_.load(); }

protected:
    virtual int run() = 0;

private:
    void routine();

    std::atomic<int> result_{0};
    std::atomic<uint32_t> flags_{0};
    std::thread thread_;
};
