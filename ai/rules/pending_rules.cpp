// Placeholder bodies of rules not written yet: each records its call.
#include "ai/rules/pending_rules.h"

#include "ai/world/trace_buffer.h"

PendingRuleCalls& pendingRuleCalls() {
    static PendingRuleCalls calls;
    return calls;
}

size_t PendingRuleCalls::keptNodePasses(std::array<NodePass, kKept>& out) const {
    const size_t kept = nodePasses < kKept ? nodePasses : kKept;
    for (size_t i = 0; i < kept; ++i) out[i] = lastNodePasses[(nodePasses - kept + i) % kKept];
    return kept;
}

void onNodePass(PlayerId player, NodeId node, dvector3 direction) {
    TraceScope trace("onNodePass(PlayerId player, NodeId node, dvector3 direction)");
    PendingRuleCalls& calls = pendingRuleCalls();
    calls.lastNodePasses[calls.nodePasses % PendingRuleCalls::kKept] = NodePass{player, node, direction};
    ++calls.nodePasses;
}
