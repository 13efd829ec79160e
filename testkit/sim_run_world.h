// The files a run of the simulation reads, and nothing else: the tech list
// of the simulation world's vehicles and roadside objects, and the
// simulation's world (sim_world.h). The sample world carries them beside
// everything the game draws and plays; the simulation's runs write only
// these, so the sample world can grow (the police helicopters' rooms, the
// network worlds) without moving the world their digests are pinned on.
#pragma once

#include <string>

#include "testkit/sim_world.h"
#include "testkit/tech_file_writer.h"

namespace testkit {

// The tech list's name in the program's folder.
constexpr const char* kSimTechListFile = "trucks.tch";

// Writes the tech list (with the roadside objects' collision planes, dated
// a day back as installed data is) into `folder` and the simulation's world
// into `folder` and its "ENV" folder (created when missing). `moreTech`, when
// given, adds vehicle types after the simulation's own (the sample world's
// network trucks, which no simulation run draws). False when a file cannot be
// written.
bool writeSimRunWorld(const std::string& folder, const SimWorldLiveTruck& liveTruck = {},
                      void (*moreTech)(TechListWriter&) = nullptr);

}  // namespace testkit
