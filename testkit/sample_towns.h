// The towns of the sample world drawn on its land: houses along the town
// roads, a warehouse with its dock and "LOADING" / "UNLOAD" signs at every
// loading and unloading point, a petrol station with a canopy at every fuel
// node (its pumps are the station object's, sample_land.h), the repair garage at Town AA, the dealer's and
// the parking place's signs at Town BB, the towns' name signs on the roads in, street lamps, the traffic
// lights of the junction, the road works' barriers, the police and racketeer posts and the helicopters' pad.
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"
#include "testkit/land_mesh.h"

namespace testkit {

// True within a town's built-up area, where no tree grows.
bool nearSampleTown(double x, double y);

void addSampleTowns(LandMesh& mesh);

// The middle of the yard of a town's loading or unloading point at `node`
// ("aa_entry", "bb_unload", ...) on the ground: the foot of the dock, with
// the warehouse behind it. An unloading point's yard stands beside its node,
// its apron between the road and the dock.
Vec3 sampleYardPlace(const std::string& node);

// The frame of the petrol station at a fuel node: x along its row of three
// pumps, y away from the road under the canopy (which covers x -10 to 10,
// y 0 to 12), z up; the pumps stand at (-9, 1), (0, 1) and (8, 1) of it.
Matrix43 samplePetrolStationFrame(const std::string& node);
// Where pump 0, 1 or 2 of that station stands on the ground (world).
Vec3 samplePumpPlace(const std::string& node, int pump);
// Where pump 0, 1 or 2 stands in its station's frame (z 0).
Vec3 samplePumpLocal(int pump);

// A street lamp: the foot of its post, and the way of the road it stands
// beside (a unit vector); its arm reaches over the road on the left of
// that way.
struct StreetLamp {
    double x, y;
    double dx, dy;
};
std::vector<StreetLamp> sampleStreetLamps();
// The group (0 … 15) that switches lamp k of sampleStreetLamps.
int streetLampGroup(size_t lamp);
// The sixteen street lamp groups "ILLUM_LEVEL_00" … "ILLUM_LEVEL_15" the
// weather switches by the hour: each a switch whose first child is dark
// (the land draws the lamps' dark heads) and whose second holds the lamp
// "ILLUM_LEVEL_<nn>_lamp" over the group's lit heads, their halos (each a
// static glow, street_lamp_glows.h) and their pools of warm light on the
// road, drawn without fog so that they shine through the night.
std::vector<B3dNode> streetLampNodes();

}  // namespace testkit
