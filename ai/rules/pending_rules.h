// Rules the world model already calls whose own bodies are not written yet.
// Each body here only keeps a record of its calls, so the callers can be
// built and tested now; it moves to the unit of its rule when that rule is
// written, and this file shrinks to nothing.
#pragma once

#include <array>
#include <cstddef>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"

// A player passed a road node in a direction (the zero vector when the move
// does not know it). The race rules check their check points, finishes,
// node events and chases here.
void onNodePass(PlayerId player, NodeId node, dvector3 direction);

// The last calls the placeholder bodies received, oldest first.
struct NodePass {
    PlayerId player;
    NodeId node;
    dvector3 direction;
};
struct PendingRuleCalls {
    static constexpr size_t kKept = 16;
    size_t nodePasses = 0;  // every call, including those no longer kept
    std::array<NodePass, kKept> lastNodePasses{};
    // The kept calls, oldest first, in `out`; their number.
    size_t keptNodePasses(std::array<NodePass, kKept>& out) const;
};
PendingRuleCalls& pendingRuleCalls();
