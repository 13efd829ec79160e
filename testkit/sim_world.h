// A complete small world for the simulation, written with the data-file
// writers: a road network of three towns (each with an entry, an unload and
// a fuel node) joined by a main road and a loop; a race ground with the
// regular race's start gate, four starts, a triangle of check points and
// four finishes, where four truckers with tractors can race; a parking
// place with slots for new and used vehicles, a delivery slot and a slot
// to wait for hire; a petrol station; an obstacle; police and
// racketeer ambushes; node events; the "pos_*" present nodes,
// "node_store_0000"; and every data file the simulation reads, consistent
// with the roads and with the tech records of `addSimWorldTech`.
//
// Tests load it as the game does; the sample world carries it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/road_network_builder.h"
#include "testkit/scheme_writer.h"
#include "testkit/sim_data_writers.h"
#include "testkit/tech_file_writer.h"
#include "testkit/vehicle_model_writer.h"

namespace testkit {

// The road network, written as "sim.way". Its module is a world module of
// the game's two-letter names ("ENV\\aa.b3d" in the sample world), whose
// two rooms hold the towns and the race ground. It is the land module the
// height-file terrain belongs to ("aa"): its materials and vegetation come
// from it. A network game's terrain takes them from "tr", the name the
// network worlds give the same module (network_worlds.h).
constexpr const char* kSimWorldModule = "aa";
constexpr const char* kSimWorldRooms[] = {"sim_towns", "sim_track"};
RoadNetworkBuilder simWorldRoads(const std::string& module = kSimWorldModule);
constexpr const char* kSimWorldRoadFile = "sim.way";
// Every road's width, both ways: a lane of 3.5 m each way, so that two
// lorries (2.5 m across) meet and pass, each in its own lane.
constexpr double kSimWorldRoadWidth = 7.0;

// The road nodes with their places (metres) and rooms, and the roads by
// their end nodes' names: a map of the world for a driver that finds its
// way along the roads.
struct SimNode {
    std::string name;
    std::string room;
    double x, y;
};
std::vector<SimNode> simWorldNodes();
struct SimRoad {
    std::string from, to;
};
std::vector<SimRoad> simWorldRoadEnds();

// The towns in the order the files give them, with their engine indexes
// and unload nodes (the towns' coordinate nodes).
struct SimTown {
    std::string name;
    long index;
    std::string unloadNode;
};
std::vector<SimTown> simWorldTowns();

// The event nodes of the world module's rooms: spheres on the ground whose
// tag the game's world events read when the truck's road probe is inside:
// a petrol station (14) at each town's fuel node, a repair place (15) at
// Town AA, a loading point (17, value town index x 100 + the town node's
// number) at each town's entry and an unloading point (17, node 0) at each
// town's unload node, and a dealer (18) at the parking place. On the road
// from Town AA's entry to its unload node lie, one after the other, the
// three zones of a guarded place (27, values 3: outside, 2: the warning
// ring, 1: inside), a return point (11) whose one entry stands there,
// facing down the road, in the towns' room, and a speed camera (30, the
// value its radar's object id; data: the limit in km/h and the way it
// watches) whose radar stands beside the road. A second speed camera
// stands on the main road east of Town AA. Where a semitrailer waits for a
// tractor (the present places "pos_base_<n>" and "pos_road_<n>") lies a
// semitrailer zone (25), in which the coupling key hitches it.
struct SimEventNode {
    std::string name;
    std::string room;
    double x, y;
    float radius;
    int32_t code;
    int32_t value;
    std::vector<uint32_t> words{};  // the node's data
};
constexpr int32_t kSimEventReturnPoint = 11;
constexpr int32_t kSimEventPetrol = 14;
constexpr int32_t kSimEventRepair = 15;
constexpr int32_t kSimEventLoadingPoint = 17;
constexpr int32_t kSimEventDealer = 18;
constexpr int32_t kSimEventSemitrailers = 25;
constexpr int32_t kSimEventZone = 27;
constexpr int32_t kSimEventSpeedCamera = 30;
// The return point's id (its node's value is ten times it plus its one entry).
constexpr int32_t kSimReturnPointId = 7;
// Where the guarded zones and the return point lie: on the road south of
// Town AA's entry, past its loading point.
constexpr double kSimZoneY[] = {-75, -105, -135};
constexpr double kSimReturnPointY = -165;
constexpr float kSimZoneRadius = 10;
constexpr double kSimSpeedCameraY = -190;
constexpr float kSimSpeedLimitKmh = 30;
// The radar's object id (class 3, number 2) and its "anmobj" node, which
// refers to the radar's object "AnmObj0003" of the common module.
constexpr int32_t kSimRadarId = 3002;
constexpr const char* kSimRadarNode = "anmobj0003002";
// A second speed camera (its radar class 3, number 3) beside the main road
// east of Town AA, on the way a new game's truck starts and drives: it
// watches the trucks driving east, with a country road's limit that a
// lorry driven on the accelerator alone passes some 250 m from the start.
constexpr double kSimMainCameraX = 350;
constexpr float kSimMainCameraLimitKmh = 80;
constexpr int32_t kSimMainRadarId = 3003;
constexpr const char* kSimMainRadarNode = "anmobj0003003";
std::vector<SimEventNode> simWorldEventNodes();

// Adds the vehicle types and roadside objects the models and entity kinds
// name to a tech list: five vehicles ("sample_car", "sample_lorry",
// "sample_tilt_lorry", "sample_tractor", "sample_trailer") and four roadside
// objects.
void addSimWorldTech(TechListWriter& list);
// The physics' fixture whose shape a class of the world's vehicles takes
// (vehicle_fixtures.h): car 0, lorry 1, tractor 2, semitrailer 3.
constexpr int simWorldFixtureOf(TechClass techClass) {
    return techClass == TechClass::Cars       ? 0
           : techClass == TechClass::Lorries  ? 1
           : techClass == TechClass::Tractors ? 2
                                              : 3;
}
// Adds a truck type of the world's lorry (six wheels, a load room behind the
// cab) or tractor (its fifth wheel) under a name and node prefix of its
// own, with the lorry's engine and gearbox.
void addSimWorldTruckTech(TechListWriter& list, TechClass techClass, const std::string& name,
                          const std::string& prefix);
// The models of those five vehicle types for the node loader, under their
// prefixes: the shapes of the physics' fixture vehicles, class by class.
std::vector<VehicleModelSpec> simWorldVehicleModels();
// The node names of the roadside objects the tech list adds, in its order
// ("hit_<node>" is an object's hit node).
std::vector<std::string> simWorldRoadsideNodes();
// Names the first records of the physics' vehicle and roadside-object
// tables as those of `addSimWorldTech` and sets their counts, for runs
// that bind the models without reading a tech list.
void nameSimWorldTechRecords();

// The live player's truck of "game.cnf": a model by its tech name and kind
// number. The simulation's tests drive the tractor (which takes loads once a
// semitrailer is coupled); a world can start the player in a truck with its
// own cargo body instead.
struct SimWorldLiveTruck {
    std::string techName = "sample_tractor";
    long kind = 1;
};
// The player's lorry: an orange cab before a violet box. No computer player
// is given its model.
constexpr const char* kSimWorldLorryTech = "sample_lorry";
constexpr long kSimWorldPlayerLorryKind = 1;
// The lorry every computer player drives (traffic, truckers, ghosts): the
// same lorry under a blue cab and a white tilt, so that a person tells it
// from their own at a glance.
constexpr const char* kSimWorldTruckerLorryTech = "sample_tilt_lorry";

// The texts of the files, by file name.
struct SimWorldFile {
    std::string name;
    std::string text;
};
// "game.cnf", "mod_roads.sch" and "mod_towns.sch" of the world folder,
// whose roads lie in `module`.
std::vector<SimWorldFile> simWorldFolderFiles(const SimWorldLiveTruck& liveTruck = {},
                                              const std::string& module = kSimWorldModule);
// "ms.sch", "vd.sch", "names.sch", "merchandise.sch", "restable.sch",
// "evehicles.sch" and "etrashboxes.sch" of the program's folder; models
// after the world's own join "evehicles.sch" and "vd.sch".
std::vector<SimWorldFile> simProgramFiles(const std::vector<VehicleModelEntrySpec>& moreModels = {});
// The message keys the rules look up, each with a text.
std::vector<SchemeDatum> simWorldMessages();

// Writes the program's files into `programFolder` and the road file and the
// world's files into `worldFolder` (both created when missing). False when
// a file cannot be written.
bool writeSimWorld(const std::string& programFolder, const std::string& worldFolder,
                   const SimWorldLiveTruck& liveTruck = {});

}  // namespace testkit
