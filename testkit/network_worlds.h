// The worlds of network games in the sample world: "MENV\", the world a
// host offers first, holds what "ENV\" holds for single play (the world
// modules with the land drawn, the road file and the simulation's world
// files), and "MTR\" holds the terrain of every network game (the height
// files of "ENV\") and, as the host's second world, the same world again. The third, "MTB\", has no simulation: its
// module "tb" is one room "room_tb_000" with a floor, where every station's
// truck stands at its player's place.
#pragma once

#include <string>

#include "testkit/sim_world.h"

namespace testkit {

constexpr const char* kNetworkWorldFolders[] = {"MENV", "MTR"};
// The module of the roads' rooms and the land in "MENV\" and "MTR\": a
// network game's terrain takes its materials and plants from "tr".
constexpr const char* kNetworkWorldModule = "tr";
constexpr const char* kNetworkTerrainFolder = "MTR";
constexpr const char* kBallWorldFolder = "MTB";
constexpr const char* kBallWorldModule = "tb";
constexpr const char* kBallWorldRoom = "room_tb_000";

// Writes the three folders under `root` (created when missing). False when a file
// cannot be written.
bool writeNetworkWorlds(const std::string& root, const SimWorldLiveTruck& liveTruck = {});

}  // namespace testkit
