// Placeholder bodies of rules not written yet: each records its call.
#include "ai/rules/pending_rules.h"

namespace {

// Counts the calls of placeholder rules and remembers the latest sixteen in a ring, which record
// writes and keptRuleCalls unrolls through this helper.
template <class Call>
std::vector<Call> keptInOrder(size_t calls, const std::array<Call, PendingRuleCalls::kKept>& ring) {
    const size_t kept = calls < PendingRuleCalls::kKept ? calls : PendingRuleCalls::kKept;
    std::vector<Call> out;
    // After 20 calls the oldest kept is number 4, so the ring is read from 4 to 15, then 0 to 3.
    for (size_t i = 0; i < kept; ++i) out.push_back(ring[(calls - kept + i) % PendingRuleCalls::kKept]);
    return out;
}

void record(const char* rule, PlayerId player) {
    PendingRuleCalls& calls = pendingRuleCalls();
    calls.lastRuleCalls[calls.ruleCalls % PendingRuleCalls::kKept] = RuleCall{rule, player};
    ++calls.ruleCalls;
}

}  // namespace

PendingRuleCalls& pendingRuleCalls() {
    static PendingRuleCalls calls;
    return calls;
}

std::vector<RuleCall> PendingRuleCalls::keptRuleCalls() const {
    return keptInOrder(ruleCalls, lastRuleCalls);
}

void markAmbushes() {
    record("markAmbushes", noPlayer());
}
