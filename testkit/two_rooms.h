// A small scene of two rooms for drawing demonstrations: the camera's room
// ("second") has a lit, textured floor, walls, two bushes drawn as sprites,
// a lamp, fog, a mirror on its left wall and a doorway in its far wall
// through which the other room ("first") shows: a blue floor and a red back
// wall. Materials: 0 "floor" (the caller gives it a texture), 1 "wall",
// 2 "back", 3 "tiles", 4 "leaf"; the untextured ones take the palette
// colours of the same index.
#pragma once

#include "testkit/b3d_writer.h"

namespace testkit {

struct TwoRooms {
    // The second room spans x −5..5, y −4..10, z 0..4; the first y 10..20.
    static constexpr float kNear = -4;
    static constexpr float kDoorLeft = -1.5f, kDoorRight = 1.5f, kDoorTop = 3;
    static constexpr float kMirrorNear = 4, kMirrorFar = 9, kMirrorLow = 0.5f, kMirrorHigh = 2.5f;
    static constexpr int kFogColour = 5;
};

// The scene file: both rooms at the top level, nothing else.
B3dWriter twoRoomScene();

}  // namespace testkit
