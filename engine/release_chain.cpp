// The release chain: a fixed stack of steps, so that running it needs no
// allocation (it also runs on the out-of-memory path).
#include "engine/release_chain.h"

#include <mutex>

#include "engine/game_clock.h"
#include "engine/warning_log.h"

namespace {

std::mutex chainMutex;
ReleaseStep steps[kMaxReleaseSteps] = {};
int stepCount = 0;

// Takes the newest step off the chain, or null when it is empty.
ReleaseStep popStep() {
    std::lock_guard<std::mutex> lock(chainMutex);
    if (stepCount == 0) return nullptr;
    return steps[--stepCount];
}

}  // namespace

void addReleaseStep(ReleaseStep step) {
    if (!step) return;
    {
        std::lock_guard<std::mutex> lock(chainMutex);
        if (stepCount < kMaxReleaseSteps) {
            steps[stepCount++] = step;
            return;
        }
    }
    fatalError("Too many release steps");
}

bool removeReleaseStep(ReleaseStep step) {
    std::lock_guard<std::mutex> lock(chainMutex);
    for (int i = stepCount - 1; i >= 0; --i) {
        if (steps[i] != step) continue;
        for (int j = i; j + 1 < stepCount; ++j) steps[j] = steps[j + 1];
        --stepCount;
        return true;
    }
    return false;
}

ReleaseStep releaseStep() {
    std::lock_guard<std::mutex> lock(chainMutex);
    return stepCount > 0 ? steps[stepCount - 1] : nullptr;
}

void runReleaseChain() {
    // Each step is taken off before it runs: a step that fails fatally does
    // not run again from the fatal exit.
    while (ReleaseStep step = popStep()) step();
    closeGameClock();
}

int releaseStepCount() {
    std::lock_guard<std::mutex> lock(chainMutex);
    return stepCount;
}
