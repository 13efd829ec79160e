// The moving bodies as the foreground pass sees them.
#include "game/world/moving_foreground.h"

#include <vector>

#include "moving/moving_item.h"
#include "moving/moving_item_list.h"

bool MovingForegroundBody::hasReceivedState() const {
    return item_->isReplica != 0;
}

void MovingForegroundBody::runAfterEvents() {
    item_->run_after_ZephEvents();
}

int movingForegroundBodies(ForegroundBody* const** out) {
    static std::vector<MovingForegroundBody> bodies;
    static std::vector<ForegroundBody*> list;
    const MovingItemArray items = movingItemArray();
    const size_t n = static_cast<size_t>(items.count);
    // Both arrays grow together and never shrink, so entries past the returned count may hold
    // bodies of an earlier frame.
    if (bodies.size() < n) {
        bodies.resize(n);
        list.resize(n);
    }
    // Every pointer is written again on each call, because a resize may have moved the bodies it
    // pointed at.
    for (size_t i = 0; i < n; ++i) {
        bodies[i] = MovingForegroundBody(items.items[i]);
        list[i] = &bodies[i];
    }
    *out = list.data();
    return items.count;
}
