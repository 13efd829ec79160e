// Helpers for tests of stations that talk over the loopback interface:
// serving a station from a second thread, and polling until a condition
// holds or a time limit passes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testkit {

// Serves a station (anything with serve(uint32_t waitMs)) from a second
// thread while the test thread waits in a call that needs its answer; only
// that thread may touch the station meanwhile.
template <class Station>
class Served {
public:
    explicit Served(Station& station)
        : thread_([this, &station] {
              while (!stop_) station.serve(2);
          }) {}
    ~Served() {
        stop_ = true;
        thread_.join();
    }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Calls `poll` about every millisecond until `done` holds; false when
// `limit` passes first.
inline bool pollUntil(const std::function<void()>& poll, const std::function<bool()>& done,
                      std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > limit) return false;
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testkit
