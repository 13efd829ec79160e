// The sample world that `make run` plays: a folder of settings and data files
// made by the same writers the tests use, since the game ships no data.
#pragma once

#include <string>

#include "testkit/sim_world.h"

namespace testkit {

// The player's truck of the world a person plays (`make run`, the
// end-to-end runs): a lorry, whose own cargo body takes a load at the start.
// The simulation's tests keep the tractor their runs are pinned on.
inline const SimWorldLiveTruck kSamplePlayerLorry{kSimWorldLorryTech, kSimWorldPlayerLorryKind};

// Writes the sample world into `folder` (created when missing); files already
// there are replaced. False when a file cannot be written.
// Under the test runner the world is written once per run and copied
// (world_cache.h).
bool writeSampleWorld(const std::string& folder, const SimWorldLiveTruck& liveTruck = {});
// The same, always written in full.
bool writeSampleWorldFiles(const std::string& folder, const SimWorldLiveTruck& liveTruck = {});

// Writes the tech cache ".\vehicle.tech" of the sample world in the working
// folder, as the game's first start does from the tech list: a game that
// rebuilds the cache must be started again before it can enter the world.
// Fills the physics' tech tables on the way. False when it cannot be written.
bool writeSampleTechCache();

}  // namespace testkit
