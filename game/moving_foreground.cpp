// The moving bodies as the foreground pass sees them.
#include "game/moving_foreground.h"

#include <vector>

#include "game/game_options.h"
#include "moving/moving_item.h"
#include "moving/moving_item_list.h"

bool MovingForegroundBody::hasReceivedState() const {
    return item_->isReplica != 0;
}

void MovingForegroundBody::runAfterEvents() {
    item_->run_after_ZephEvents();
}

// A copy in a replay is the recording's, not another station's: the
// recording made it once and never makes it again, so the pass must not
// release it however far the camera is (a replay hides and shows its
// objects, it never releases them).
bool MovingForegroundBody::isRemoteCopy() const {
    return item_->isReplica != 0 && gameOptions().recordingMode < kRecordReplay;
}

qvVector MovingForegroundBody::position() const {
    return item_->getM().row[3];
}

qvVector MovingForegroundBody::receivedTarget() const {
    // The received pose is the node's; the body sits at its own offset.
    return multiplyMatrix(item_->bodyFromNode, item_->receivedNodeMatrix).row[3];
}

void MovingForegroundBody::releaseLater() {
    item_->releaseLater(0);
}

int movingForegroundBodies(ForegroundBody* const** out) {
    static std::vector<MovingForegroundBody> bodies;
    static std::vector<ForegroundBody*> list;
    const MovingItemArray items = movingItemArray();
    const size_t n = static_cast<size_t>(items.count);
    if (bodies.size() < n) {
        bodies.resize(n);
        list.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
        bodies[i] = MovingForegroundBody(items.items[i]);
        list[i] = &bodies[i];
    }
    *out = list.data();
    return items.count;
}
