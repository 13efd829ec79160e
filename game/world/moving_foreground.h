// The world room's foreground pass over the real moving bodies: each body of
// the moving-body list, in list order, seen as a ForegroundBody. A guest
// copy (a body another station drives, or a replay's) holds the state
// received this frame.
#pragma once

#include "game/world/foreground_copies.h"

class _MovingItem;

class MovingForegroundBody : public ForegroundBody {
public:
    explicit MovingForegroundBody(_MovingItem* item = nullptr) : item_(item) {}
    bool hasReceivedState() const override;
    void runAfterEvents() override;
    _MovingItem* item() const { return item_; }

private:
    _MovingItem* item_;
};

// The bodies of the moving-body list, in list order, for the pass; `out`
// points at the array until the next call. The arrays keep their room, so
// a frame allocates only when the list has grown.
int movingForegroundBodies(ForegroundBody* const** out);
