// The land of the sample world's module "aa" (sim_world.h): its roads drawn
// along their polylines as asphalt with lane and edge lines, pads at their
// nodes and bends, gravel verges; a grass ground; hills that rise away from
// the roads and a ring of mountains on the horizon; trees and bushes beside
// the roads and on the hills; the towns (sample_towns.h); the shore of the
// sea (sample_coast.h). The roads and
// the flat ground lie at height 0 where the road file puts them, and the
// ground the wheels stand on is the flat square and the hills' faces.
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"
#include "testkit/land_mesh.h"
#include "testkit/road_network_builder.h"
#include "testkit/sim_world.h"

namespace testkit {

// The roads drawn on the land, built once: the sample network's
// (sim_world.h), with the spur road to the beach (sample_coast.h).
const RoadNetworkBuilder& sampleRoads();

// The ground's height at (x, y) as the hills' faces draw it: 0 on and near
// the roads and the towns.
float sampleLandHeight(double x, double y);

// Distance (metres, seen from above) from (x, y) to the nearest road of the
// sample network.
double distanceToSampleRoad(double x, double y);

// The tree of the landscape beside the road from Town AA toward the
// junction, in the first room: a working tree with a collision node, so
// that a vehicle driving into it fells it.
struct SampleRoadsideTree {
    static constexpr const char* kName = "roadside_tree_1";
    static constexpr float x = 110, y = 7, size = 9;
    static constexpr int number = 3, kind = 1;  // the crown "tree23", a pointed trunk
};

// The ambush posts' props ("anmobj" nodes referring to the police's and
// the racketeers' post objects, session_world.h), by the ambushes' nodes:
// the world object a post's ambush switches is its node's number.
struct SampleAmbushPost {
    std::string node;    // "anmobj<class><number>"
    std::string object;  // "AnmObj0002" (police) or "AnmObj0001"
    std::string room;
    float x, y, yaw;
};
std::vector<SampleAmbushPost> sampleAmbushPosts();

// The towns' petrol stations as world objects: each one's "anmobj" node (a
// petrol station prop, class 4) refers to the station object "AnmObj0004"
// of the common module "trucks" in the station's frame
// (samplePetrolStationFrame), which draws its three pumps standing or
// blown; its event record (kind 32, the object's id as its number) covers
// the station, and each of its pumps carries a sharp object whose event
// (type 2, subtype 3, the pump's number) a fast body that touches it
// raises: the pump blows up.
struct SamplePetrolStationPlace {
    std::string fuelNode;    // "<town>_fuel"
    std::string objectNode;  // "anmobj0004<number>"
    int objectId;            // 4000 + number
};
std::vector<SamplePetrolStationPlace> samplePetrolStations();

// Town AA's petrol station, the first of samplePetrolStations.
struct SamplePetrolStation {
    static constexpr const char* kFuelNode = "aa_fuel";
    static constexpr const char* kObjectNode = "anmobj0004002";
    static constexpr int kObjectId = 4002;
    static constexpr float kPumpRadius = 0.6f;
};

// A damage box beside the road east of Town AA's loading point, before the
// tree: a roadside object of the kiosk kind (the first kind of its class,
// number 61 of the world's object table, subtype 1), its "anmobj" node
// referring to the kind's model and turned so that its front (its own +y)
// faces the trucks that come from the loading point.
struct SampleDamageBox {
    static constexpr const char* kNode = "anmobj0261001";
    static constexpr const char* kModel = "kiosk";
    static constexpr int kObjectId = 261001;
    static constexpr float x = 60, y = 7;
};

// Adds the land's faces (roads, ground, hills, mountains, trees, towns) to
// `mesh`, and the polygons of the hills the wheels stand on to `ground`.
void addSampleLand(LandMesh& mesh, std::vector<std::vector<Vec3>>& ground);

// The polygons of the ground the wheels stand on over the flat ground (the
// hills, the coast), as addSampleLand gives them; made once.
const std::vector<std::vector<Vec3>>& sampleLandGround();
// The land's drawing (the pools with their meshes), made once, and the
// land drawn in a room: copies of them named after the room. Their faces
// index the module's material table from landMaterialNames() on.
const std::vector<B3dNode>& sampleLandNodes();
void addSampleLandDrawing(B3dNode& room, const std::vector<B3dNode>& land);
// A room's group `road` with its proxy of the ground the wheels stand on:
// the flat ground (less the coast's block) and `polygons` over it.
B3dNode sampleGroundNode(const std::string& road, const std::vector<std::vector<Vec3>>& polygons);

// Writes the world module "aa" of the sample world into `folder`: the
// rooms of writeSimWorldModule (their event nodes, the helicopters'
// triggers, the ground the wheels stand on) each drawing the land, and its
// resource map with the land's pictures under every texture state's name.
// `module` names it ("tr" in the network worlds).
bool writeSampleLandModule(const std::string& folder, const std::string& module = kSimWorldModule);

}  // namespace testkit
