// The sample world's road network with the police helicopters' home rooms:
// the simulation's roads (sim_world.h) and, apart from them, three small
// rooms with a road each where three of the six helicopters start — the
// others start over the nearest road of the network.
#pragma once

#include <string>

namespace testkit {

// The helicopters' home rooms.
constexpr const char* kCopterHomeRooms[] = {"room_al_082", "room_aq_008", "room_at_004"};

// Writes the network as the simulation's road file into the world folder,
// in place of the simulation's own; false when it cannot be written.
bool writeCopterRoads(const std::string& worldFolder);

}  // namespace testkit
