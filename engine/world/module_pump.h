// ModulePump: loads the modules of a 3-D view in the background, one at a
// time. A request prepares the load on the main thread (step 0), the worker
// thread reads the module's files (step 1), and the next request, whatever
// it asks for, completes the load on the main thread (step 2). A load that
// takes longer than 6 s gets its worker raised above normal priority.
//
// The two threads meet through the auto-reset event "dlmpevent" and flags
// written with release and read with acquire: the main thread writes the
// pending name and the load record before it signals, and reads the result
// only after it sees the done flag, which the worker sets last.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "engine/world/view3d.h"
#include "platform/thread.h"

class ModulePump {
public:
    // A load is pending at most this long before its priority is raised.
    static constexpr double kRaiseAfterMs = 6000;
    // The worker wakes at least this often.
    static constexpr uint32_t kWorkerWaitMs = 30000;
    static constexpr const char* kEventName = "dlmpevent";

    explicit ModulePump(qvView3D& view);
    // Stops the worker when still running.
    ~ModulePump();
    ModulePump(const ModulePump&) = delete;
    ModulePump& operator=(const ModulePump&) = delete;

    // Asks for module `name` (two characters at most; longer is fatal). The
    // tag code is not used.
    void request(int tagCode, const char* name);
    // Completes a load whose file half is done.
    void finishLoad();
    // Ends the worker, waiting for a load in progress first.
    void stop();

    // A load has been asked for and not yet completed.
    bool busy() const { return pending_.load(std::memory_order_acquire) != nullptr; }
    // Its file half is done: the next request completes it.
    bool done() const { return done_.load(std::memory_order_acquire) != 0; }
    const char* pendingName() const { return pending_.load(std::memory_order_acquire); }
    int lastNameCode() const { return lastCode_; }
    // Any module may be asked for again.
    void resetLastName() { lastCode_ = 0; }
    double requestTime() const { return requestTime_; }
    platform::ThreadId workerThread() const { return workerId_.load(std::memory_order_acquire); }
    bool running() const { return !ended_.load(std::memory_order_acquire); }

    // The code of a module name: its characters packed from the first.
    static int nameCode(const char* name);

private:
    void threadMain();

    qvView3D& view_;
    double requestTime_ = 0;
    int lastCode_ = 0;
    std::atomic<int> stop_{0};
    std::atomic<int> done_{0};
    char pendingText_[3] = {};
    std::atomic<const char*> pending_{nullptr};
    std::unique_ptr<ModuleLoadRecord> record_;
    platform::Event event_{platform::Event::Reset::Auto};
    std::atomic<platform::ThreadId> workerId_{0};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};
