// EffectRoad: the road the lamp, streak and shadow effects are shown on,
// built in code: one cluster "room0001" whose road geometry is a straight
// road of 4 m square polygons (surface kind 1), 8 m wide, running along +y
// from y = −20 to y = 200 at height 0, and a roadside tree standing on the
// verge beside it.
#pragma once

#include "engine/math.h"
#include "testkit/scene_builder.h"

class RoomNode;

namespace testkit {

struct EffectRoad {
    static constexpr float kHalfWidth = 4.0f;
    static constexpr float kTile = 4.0f;
    static constexpr float kStart = -20.0f;
    static constexpr float kEnd = 200.0f;
    // Where the roadside tree stands: 3 m off the right edge, 25 m along.
    static constexpr qvVector tree{kHalfWidth + 3, 25, 0};

    SceneBuilder scene;
    RoomNode* room;

    EffectRoad();
};

}  // namespace testkit
