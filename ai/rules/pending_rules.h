// Rules the world model already calls whose own bodies are not written yet.
// Each body here only keeps a record of its calls, so the callers can be
// built and tested now; it moves to the unit of its rule when that rule is
// written, and this file shrinks to nothing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "ai/world/ai_ids.h"

// The racketeers' ambushes follow the cargo of the players.
void markAmbushes();

// The last calls the placeholder bodies received, oldest first.
// A call of one of the other rules: its name as written above.
struct RuleCall {
    const char* rule = nullptr;
    PlayerId player;
};
struct PendingRuleCalls {
    static constexpr size_t kKept = 16;
    size_t ruleCalls = 0;  // every call, including those no longer kept
    std::array<RuleCall, kKept> lastRuleCalls{};
    // The kept calls, oldest first.
    std::vector<RuleCall> keptRuleCalls() const;
};
PendingRuleCalls& pendingRuleCalls();
