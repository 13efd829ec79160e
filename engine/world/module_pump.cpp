// The background module loader and its worker thread.
#include "engine/world/module_pump.h"

#include <chrono>
#include <cstring>

#include "engine/anm_registry.h"
#include "engine/game_clock.h"
#include "engine/release_chain.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"

namespace {

// How often stop looks at the flags while it waits for the worker.
constexpr auto kPollStep = std::chrono::milliseconds(10);

// A fatal error on a worker stops the frames before the process ends; the
// step stays in the chain while any pump lives.
std::atomic<int> livePumps{0};

}  // namespace

ModulePump::ModulePump(qvView3D& view) : view_(view), requestTime_(gameTime()) {
    // The count makes the first pump add the step and the last one remove it, however many exist
    // between.
    if (livePumps.fetch_add(1) == 0) addReleaseStep(stopForeignThread);
    thread_ = std::thread([this] { threadMain(); });
}

ModulePump::~ModulePump() {
    // The worker uses the members, so it has to be joined before they are destroyed.
    stop();
    if (livePumps.fetch_sub(1) == 1) removeReleaseStep(stopForeignThread);
}

// "ab" gives 97 * 256 + 98 = 24930. An empty name gives 0, the value lastCode_ has after a reset.
int ModulePump::nameCode(const char* name) {
    int code = 0;
    for (const char* p = name; *p; ++p) code = code * 256 + static_cast<signed char>(*p);
    return code;
}

void ModulePump::request(int tagCode, const char* name) {
    (void)tagCode;
    if (!name) return;
    // Completing a load uses up the call: the name passed in is not started, and the caller has to
    // ask again.
    if (done()) {
        finishLoad();
        if (const platform::ThreadId worker = workerThread())
            platform::setThreadPriority(worker, platform::ThreadPriority::Normal);
        return;
    }
    if (busy()) {
        const double now = gameTime();
        if (now - requestTime_ > kRaiseAfterMs) {
            // Restarting the time spaces the attempts, so a load that stays slow is raised again
            // after another 6 s.
            requestTime_ = now;
            int error = 0;
            const platform::ThreadId worker = workerThread();
            if (!worker ||
                !platform::setThreadPriority(worker, platform::ThreadPriority::AboveNormal, &error))
                warning("increase priority fail", error);
        }
        return;
    }
    if (std::strlen(name) > 2) fatalError("name of the module for pumping too long", name);
    const int code = nameCode(name);
    // A name asked for last is ignored until resetLastName or a request for another module, even
    // if its module has since been dropped.
    if (code == lastCode_ || view_.findModule(name)) return;
    lastCode_ = code;
    record_ = std::make_unique<ModuleLoadRecord>();
    if (AnmRegistry* registry = view_.anmRegistry()) registry->createStateMod(name);
    view_.loadModuleStep(name, 0, record_.get());
    // The length test above guarantees that two characters and the null fit the three-byte buffer.
    std::strcpy(pendingText_, name);
    requestTime_ = gameTime();
    pending_.store(pendingText_, std::memory_order_release);
    event_.set();
}

void ModulePump::finishLoad() {
    const char* name = pendingName();
    view_.loadModuleStep(name, 2, record_.get());
    if (AnmRegistry* registry = view_.anmRegistry()) registry->loadModule(name);
    // The name is cleared before the done flag. In the opposite order a worker waking in between
    // would find a name not yet done and read the files again.
    pending_.store(nullptr, std::memory_order_release);
    done_.store(0, std::memory_order_release);
}

void ModulePump::stop() {
    // A second call, such as the destructor's after an explicit stop, finds the thread joined and
    // returns.
    if (!thread_.joinable()) return;
    while (busy() && !done()) std::this_thread::sleep_for(kPollStep);
    stop_.store(1, std::memory_order_release);
    event_.set();
    while (running()) std::this_thread::sleep_for(kPollStep);
    thread_.join();
}

void ModulePump::threadMain() {
    workerId_.store(platform::currentThreadId(), std::memory_order_release);
    for (;;) {
        // The result is ignored: after a signal or a timeout alike, the flags decide what to do.
        event_.wait(kWorkerWaitMs);
        if (stop_.load(std::memory_order_acquire)) break;
        const char* name = pending_.load(std::memory_order_acquire);
        // A finished load keeps its name until the main thread completes it; the done test stops a
        // second read meanwhile.
        if (name && done_.load(std::memory_order_acquire) != 1) {
            view_.loadModuleStep(name, 1, record_.get());
            done_.store(1, std::memory_order_release);
        }
    }
    ended_.store(true, std::memory_order_release);
}
