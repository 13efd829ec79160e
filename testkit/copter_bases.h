// The police helicopters' bases in a world folder: the six world modules the
// game places its helicopters in ("db", "al", "aq", "at", "am", "bb"), each a
// room of its own over a short road under its helicopter's start, with the
// road in a road file of its own, so each helicopter finds its room and its
// road in the road network. A helicopter flies once its base's module is
// loaded.
#pragma once

#include <string>
#include <vector>

namespace testkit {

// A helicopter's base: its module, the room of its road and where the game
// starts it (x, y on the ground, z its height above the base's ground).
// Three starts name their room; the others take the room of the road found
// under the start, which here is the base's own.
struct CopterBase {
    std::string module;
    std::string room;
    float x, y, z;
};
std::vector<CopterBase> copterBases();

// Writes each base's module "<module>.b3d" (with its resource files) and
// road file "<module>.way" into the world folder `folder` (created when
// missing). False when a file cannot be written.
bool writeCopterBases(const std::string& folder);

}  // namespace testkit
