// The session world: the folders a game session loads, built in code. The
// common modules "COMMON\common", "COMMON\cabines" and "COMMON\trucks" (each
// with the resource file of every texture state), the resource sets
// "COMMON\esc" and "COMMON\IND" for both pixel modes, a world module
// "ENV\ca" whose room holds the session's props as "anmobj" nodes (two
// mines, a pin, a radar and a petrol station), the simulation's world and
// data files (sim_world.h) and the three terrain files in "ENV\".
#pragma once

#include <string>
#include <vector>

namespace testkit {

constexpr const char* kSessionWorldModule = "ca";
// The "anmobj" node names of the world module, in the room's order.
std::vector<std::string> sessionWorldObjectNames();

// Writes every file into `folder` (created when missing); false when one
// cannot be written.
bool writeSessionWorld(const std::string& folder);

// A module of one room with a floor: "<name>.b3d" in `folder` and its
// resource map (a palette and the floor's material) under every name in
// `resourceFiles`.
bool writeFloorModule(const std::string& folder, const std::string& name,
                      const std::vector<std::string>& resourceFiles);
// A resource set of pictures for both pixel modes, "<name>15.res" and
// "<name>16.res": a palette alone (the sets' pictures are not needed to
// start a session).
bool writeResourceSet(const std::string& folder, const std::string& name);
// The resource files a module is looked up under, one per texture state:
// "<name>.res", "<name>1.res", "<name>2.res" and "<name>3.res".
std::vector<std::string> moduleResourceFiles(const std::string& name);

}  // namespace testkit
