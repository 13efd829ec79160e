// A large scene made in code for measuring how fast scenes are read and
// modules loaded: rooms of ten vertex pools, each pool 400 vertices on a
// 20 × 20 grid with one mesh of 600 triangles over them.
#pragma once

#include "testkit/b3d_writer.h"

namespace testkit {

// `rooms` rooms named "room<r>" (about 250 kB of scene each) with pools
// "pool<r>_<p>" and meshes "mesh<r>_<p>"; the materials "m0" to
// "m<materials − 1>" are declared and the faces take them in turn.
B3dWriter poolRoomScene(int rooms, int materials);

}  // namespace testkit
