// The session world: the folders a game session loads, built in code. The
// common modules "COMMON\common", "COMMON\cabines" and "COMMON\trucks" (each
// with the resource file of every texture state), the resource sets
// "COMMON\esc" and "COMMON\IND" for both pixel modes, a world module
// "ENV\ca" whose room holds the session's props as "anmobj" nodes (two
// mines, a pin, a radar and a petrol station), the simulation's world and
// data files (sim_world.h), the helicopters' bases its triggers name
// (copter_bases.h) and the three terrain files in "ENV\".
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"

namespace testkit {

constexpr const char* kSessionWorldModule = "ca";
// The "anmobj" node names of the world module, in the room's order.
std::vector<std::string> sessionWorldObjectNames();

// Writes every file into `folder` (created when missing); false when one
// cannot be written.
bool writeSessionWorld(const std::string& folder);

// The objects the props refer to ("AnmObj0001" to "AnmObj0004"), with
// their switch nodes: "MineKey", "PinKey", "RadarKey" and the petrol
// station's four lamps. A module that holds them must be loaded before the
// world module. With `lookMaterials` (the first look material of the scene
// file's table, vehicle_looks.h) the police posts' switch "PinKey" draws
// the post in its first two states, and the racketeers' "MineKey" a mine
// once laid (1, 2) and its scorch (3).
// With them the radar's and the petrol station's objects also hold a body
// of their own, drawn in every state: the camera's post and housing
// ("RadarBody") and the station's price sign ("BenzoBody").
inline constexpr const char* kRadarBodyName = "RadarBody";
inline constexpr const char* kPetrolBodyName = "BenzoBody";
std::vector<B3dNode> propObjects(int lookMaterials = -1);
// The world module "ca" into `folder` (its resource file under the names
// of every texture state), its room holding the "anmobj" nodes.
bool writeSessionWorldModule(const std::string& folder);

// A module of one room with a floor: "<name>.b3d" in `folder` and its
// resource map (a palette and the floor's material) under every name in
// `resourceFiles`.
bool writeFloorModule(const std::string& folder, const std::string& name,
                      const std::vector<std::string>& resourceFiles);
// A room of a module of roads: its floor, the square of half side `half`
// around (x, y) at height 0, drawn and standing as the collision ground (an
// asphalt surface) of the room's road geometry.
B3dNode roadRoom(const std::string& name, float half, float x = 0, float y = 0);
// A module of such rooms: "<name>.b3d" in `folder` with the floors'
// material (and any plain-coloured ones more), and its resource map under
// the names of every texture state.
bool writeRoadModule(const std::string& folder, const std::string& name, std::vector<B3dNode> rooms,
                     const std::vector<std::string>& plainMaterials = {});
// The world module of the simulation's roads, "<kSimWorldModule>.b3d"
// (sim_world.h), into `folder`: each of its two rooms a road room under all
// of the roads, with the event nodes of `simWorldEventNodes` and the
// streaming triggers of the helicopters' bases (copter_bases.h) in their
// rooms, and its resource file under the names of every texture state.
bool writeSimWorldModule(const std::string& folder);
// The vehicle types' texture clusters "<prefix><v>_car_cl" (v = 1 to 6, a
// cluster per model variant), and (writeVehicleClusters) the overlay files
// of the module's every resource file name holding them: empty clusters, so
// a loaded vehicle costs nothing of the world's budget.
constexpr int kVehicleClusterVariants = 6;
std::vector<std::string> vehicleClusterNames(const std::vector<std::string>& prefixes);
bool writeVehicleClusters(const std::string& folder, const std::string& module,
                          const std::vector<std::string>& prefixes);
// A resource set of pictures for both pixel modes, "<name>15.res" and
// "<name>16.res": a palette alone (the sets' pictures are not needed to
// start a session).
bool writeResourceSet(const std::string& folder, const std::string& name);
// The resource files a module is looked up under, one per texture state:
// "<name>.res", "<name>1.res", "<name>2.res" and "<name>3.res".
std::vector<std::string> moduleResourceFiles(const std::string& name);

}  // namespace testkit
