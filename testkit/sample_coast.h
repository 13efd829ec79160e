// The sample world's coast, north of Town CC: the land module cuts the
// shore into its ground (a sand beach, a seabed falling away under the
// water) where the game's sea lies, and a spur road of the road file
// (sim_world.h) leads from Town CC's unloading point down to the beach:
// the map shows it and the computer's drivers may take it.
// The coast module "bd" holds the sea's
// materials (its water and the horizon band) and a room the camera enters
// through the portals of a ring round the coast (one across the spur road
// near the beach): while the camera is in that room the game draws the
// sea, wherever the shore is. Streaming triggers outside the ring bring the
// module in before the camera reaches it, and one inside keeps it.
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"
#include "testkit/land_mesh.h"
#include "testkit/resource_map_writer.h"
#include "testkit/road_network_builder.h"

namespace testkit {

// The water the game's sea covers: a rectangle of the world, less its
// south-western corner, which is land.
struct SampleSea {
    static constexpr double minX = -2650, maxX = 1850, minY = 2500, maxY = 4500;
    static constexpr double landCornerMaxX = -1700, landCornerMaxY = 3750;
};

// The coast module, its room and the land room its portal leads back to.
constexpr const char* kCoastModule = "bd";
constexpr const char* kCoastRoom = "bd_coast";
// The spur road's end on the beach, and the node it leaves from.
constexpr const char* kShoreNode = "shore_end";
constexpr const char* kShoreRoadFrom = "cc_unload";
constexpr double kShoreNodeX = 1000, kShoreNodeY = 2440;
// The portals into the coast module's room ring the coast; the southern
// side of the ring crosses the spur road here. A camera that crosses a
// piece of the ring towards the water is in the coast module.
constexpr double kCoastPortalY = 2300;
struct CoastPortal {
    Vec3 from, to;  // the piece's ends on the ground, the water on its left
};
std::vector<CoastPortal> sampleCoastPortals();

// Whether (x, y) lies over the sea's water.
bool sampleSeaWater(double x, double y);
// Distance (metres, seen from above) from (x, y) to the nearest water; 0
// on the water.
double distanceToSampleSea(double x, double y);

// The block of the land the coast draws (the flat ground leaves it out).
struct SampleCoastBlock {
    static constexpr float minX = -2800, maxX = 2000, minY = 2450, maxY = 4700;
};
// The ground's height in the coast block: 0 on the land, falling under
// the water to the seabed.
float sampleCoastHeight(double x, double y);
// The coast block's ground: sand along the water and under it, grass
// beyond; its faces go to `ground` too, as the polygons the wheels stand
// on there.
void addSampleCoast(LandMesh& mesh, std::vector<std::vector<Vec3>>& ground);

// The nodes a land room adds for the coast: the portals into the coast
// module's room and the streaming triggers that load it.
std::vector<B3dNode> sampleCoastNodes();

// Writes the coast module ("bd.b3d" and its resource maps) into `folder`;
// its room's portal leads back into the room "sim_towns" of `landModule`.
bool writeSampleCoastModule(const std::string& folder, const std::string& landModule);

}  // namespace testkit
