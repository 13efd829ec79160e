// The police helicopters' bases in a world folder: the six world modules the
// game places its helicopters in ("db", "al", "aq", "at", "am", "bb"), each a
// room of its own over a short road under its helicopter's start, with the
// road in a road file of its own, so each helicopter finds its room and its
// road in the road network. A helicopter flies once its base's module is
// loaded: the rooms of the simulation's roads carry a streaming trigger for
// each base, around the town whose police it serves, so a game loads a base
// when the world's camera comes near that town.
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"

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

// Where a base's module is asked for: a sphere on the ground of a room of
// the simulation's roads (sim_world.h), around a town.
struct CopterBaseTrigger {
    std::string module;
    std::string room;
    float x, y, radius;
};
// One base around town AA, where a new game starts (so a game's first
// minutes have a helicopter flying), two around town BB, 2 km along the
// main road, and three around town CC, beyond the loop.
std::vector<CopterBaseTrigger> copterBaseTriggers();
// The trigger nodes of the room `room`.
std::vector<B3dNode> copterBaseTriggerNodes(const std::string& room);

// Writes each base's module "<module>.b3d" (with its resource files) and
// road file "<module>.way" into the world folder `folder` (created when
// missing). False when a file cannot be written.
bool writeCopterBases(const std::string& folder);

}  // namespace testkit
