// The bounded datum walk.
#include "scheme/scheme_datum_bounds.h"

#include <utility>
#include <vector>

#include "scheme/scheme_pair.h"
#include "scheme/scheme_vector.h"

// Walks with an explicit stack of pointers into the datum, so deep nesting costs no machine stack,
// but the datum must not change meanwhile. For (1 (2 3)) the outer spine counts two pairs at depth
// 1 and the inner one two at depth 2, so limits of 4 and 2 just pass.
bool datumWithinBounds(const SchemeRef& datum, std::size_t maxNodes, std::size_t maxDepth) {
    std::vector<std::pair<const SchemeRef*, std::size_t>> pending;
    pending.emplace_back(&datum, 0);
    std::size_t nodes = 0;
    while (!pending.empty()) {
        auto [ref, depth] = pending.back();
        pending.pop_back();
        if (ref->typeFlags() == kTypePair) {
            if (++depth > maxDepth) return false;
            // A spine that runs into itself is found by a second walker
            // at half the speed meeting the first.
            const SchemeRef* slow = ref;
            bool moveSlow = false;
            for (const SchemeRef* at = ref; at->typeFlags() == kTypePair;) {
                // Shared parts count again each time they are reached. A cycle through a car or a
                // vector thus ends at one of the limits, not at the spine test below.
                if (++nodes > maxNodes) return false;
                auto* pair = static_cast<const SchemePair*>(at->object());
                pending.emplace_back(&pair->car(), depth);
                at = &pair->cdr();
                // The spine loop stops at a tail that is no pair, so a vector there must be queued
                // or its elements would go uncounted.
                if (at->typeFlags() == kTypeVector) pending.emplace_back(at, depth);
                if (moveSlow) slow = &static_cast<const SchemePair*>(slow->object())->cdr();
                moveSlow = !moveSlow;
                if (at->typeFlags() == kTypePair && at->object() == slow->object()) return false;
            }
        } else if (ref->typeFlags() == kTypeVector) {
            if (++depth > maxDepth) return false;
            auto* vector = static_cast<const SchemeVector*>(ref->object());
            for (const SchemeRef& element : vector->elements()) {
                if (++nodes > maxNodes) return false;
                pending.emplace_back(&element, depth);
            }
        }
    }
    return true;
}
