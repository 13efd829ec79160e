// Waiting for another thread in a test: the condition is looked at every
// half millisecond for a bounded while (ten seconds), so a fault shows as a
// failed expectation instead of a test that never ends.
#pragma once

#include <chrono>
#include <thread>

namespace testkit {

template <typename Condition>
bool waitFor(Condition condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return condition();
}

}  // namespace testkit
