// The simulation's small world: its roads and data files.
#include "testkit/sim_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "physics/car_tech.h"
#include "physics/trash_tech.h"
#include "testkit/fixture_vehicle_models.h"
#include "testkit/sample_coast.h"
#include "testkit/sample_towns.h"
#include "testkit/sim_data_writers.h"
#include "testkit/vehicle_fixtures.h"
#include "testkit/vehicle_looks.h"

namespace testkit {

namespace {

struct NodePlace {
    const char* name;
    double x, y;
};

// Every node of the world, metres. The main road runs east along y = 0
// from TOWN_AA through the junction to TOWN_BB; a road runs north from the
// junction to TOWN_CC, and a loop joins TOWN_CC back to TOWN_BB. The road
// from the junction to TOWN_BB is the first order's way, so it stays open:
// the road works stand on the loop, and the loaded semitrailer waiting for
// a tractor ("pos_road_1") at the end of a lay-by south of the main road.
//
// A long road leaves TOWN_AA's fuel node south-west for the race ground.
// It comes to the start gate, four roads in a square whose northern and
// southern sides pass through the gate's two fixed points (-2878, -2722)
// and (-2878, -2776): a race closes one of the two, and the square keeps
// the ground reachable through the other. Past the gate the four starts
// "start1_<slot>" stand 40 m apart in a row that leads east to the first
// check point; the three check points make a triangle of roads about
// 500 m a side, so every leg of the laps runs straight to the next point
// and no road passes within 100 m of a point it does not end at. From the
// first check point a spur runs south over the finish line "finish1_all"
// to the four finishes "finish1_<slot>". The trial course uses the same
// starts and finishes, with its check node "check1_1" before the first
// check point and its finish line "fline1_1" before "finish1_all".
constexpr NodePlace kNodes[] = {
    {"aa_entry", 0, 0},
    {"aa_unload", 0, -300},
    {"aa_fuel", -300, 0},
    {"service_aa", -300, 300},
    {"node_store_0000", -600, 0},
    {"pos_hidden_1", 0, -600},
    {"ambush_police_1", 500, 0},
    {"junction", 1000, 0},
    {"layby_1", 1200, 0},
    {"pos_road_1", 1200, -60},
    {"bb_entry", 2000, 0},
    {"bb_unload", 2000, -300},
    {"pos_base_1", 2000, -600},
    {"bb_fuel", 2300, 0},
    {"park_1", 2300, -300},
    {"park_2", 2300, -400},
    {"park_3", 2300, -500},
    {"park_4", 2300, -600},
    {"pos_parking_1", 2300, -700},
    {"ambush_mafia_1", 1000, 1420},
    {"cc_entry", 1000, 1500},
    {"cc_unload", 1000, 1800},
    {"cc_fuel", 700, 1500},
    {"pos_work_dr_33", 1300, 1500},
    {"ambush_police_2", 1600, 1500},
    {"obst_a", 1700, 1500},
    {"obst_b", 1800, 1500},
    {"pos_work_dr_37", 1900, 1500},
    {"gate_nw", -2938, -2722},
    {"gate_ne", -2818, -2722},
    {"gate_se", -2818, -2776},
    {"gate_sw", -2938, -2776},
    {"start1_4", -2670, -3000},
    {"start1_3", -2630, -3000},
    {"start1_2", -2590, -3000},
    {"start1_1", -2550, -3000},
    {"check1_1", -2520, -3000},
    {"check_point1", -2400, -3000},
    {"check_point2", -1900, -3000},
    {"check_point3", -2150, -2570},
    {"fline1_1", -2400, -3050},
    {"finish1_all", -2400, -3070},
    {"finish1_1", -2400, -3120},
    {"finish1_2", -2400, -3170},
    {"finish1_3", -2400, -3220},
    {"finish1_4", -2400, -3270},
    // The road map's marks of the parking place at Town BB and the repair
    // garage at Town AA: isolated nodes, never joined to a road.
    {"mapPark_bb", 2330, -450},
    {"mapSto_aa", -276, 300},
    // The spur road's end on the beach north of Town CC.
    {kShoreNode, kShoreNodeX, kShoreNodeY},
};

// TOWN_CC, the loop and the race ground lie in a room of their own, from
// this node on.
constexpr const char* kSecondRoomStart = "ambush_mafia_1";

constexpr int kRoadPieces = 3;

// A road's class: the route costs weigh a class 3 road twice its length,
// and traffic is sparser on it.
constexpr int32_t kPlainRoad = 0, kCountryRoad = 3;

// Roads by their end nodes; each a straight polyline of a few pieces.
struct RoadEnds {
    const char* from;
    const char* to;
    int pieces = kRoadPieces;
    int32_t segmentClass = kPlainRoad;
};
constexpr RoadEnds kRoads[] = {
    {"aa_entry", "aa_unload"},
    {"aa_unload", "pos_hidden_1"},
    {"aa_entry", "aa_fuel"},
    {"aa_fuel", "service_aa"},
    {"aa_fuel", "node_store_0000"},
    // The roads from Town AA to Town BB and from the junction to Town CC
    // are country roads: an order's time is 0.1 s per metre of its route's
    // weighted length, and a country road weighs twice its metres, so the
    // first orders at Town AA (grain for Town BB or Town CC) give a driver
    // new to the lorry about twice the drive at 40 km/h.
    {"aa_entry", "ambush_police_1", kRoadPieces, kCountryRoad},
    {"ambush_police_1", "junction", kRoadPieces, kCountryRoad},
    {"junction", "layby_1", kRoadPieces, kCountryRoad},
    {"layby_1", "pos_road_1"},
    {"layby_1", "bb_entry", kRoadPieces, kCountryRoad},
    {"bb_entry", "bb_unload"},
    {"bb_unload", "pos_base_1"},
    {"bb_entry", "bb_fuel"},
    {"bb_fuel", "park_1"},
    {"park_1", "park_2"},
    {"park_2", "park_3"},
    {"park_3", "park_4"},
    {"park_4", "pos_parking_1"},
    {"junction", "ambush_mafia_1", 6, kCountryRoad},
    {"ambush_mafia_1", "cc_entry", kRoadPieces, kCountryRoad},
    {"cc_entry", "cc_unload"},
    {"cc_entry", "cc_fuel"},
    {"cc_entry", "pos_work_dr_33"},
    {"pos_work_dr_33", "ambush_police_2"},
    {"ambush_police_2", "obst_a"},
    {"obst_a", "obst_b"},
    {"obst_b", "pos_work_dr_37"},
    {"pos_work_dr_37", "bb_entry"},
    {"aa_fuel", "gate_nw", 12},
    {"gate_nw", "gate_ne"},
    {"gate_nw", "gate_sw"},
    {"gate_sw", "gate_se"},
    {"gate_ne", "gate_se"},
    {"gate_se", "start1_4"},
    {"start1_4", "start1_3"},
    {"start1_3", "start1_2"},
    {"start1_2", "start1_1"},
    {"start1_1", "check1_1"},
    {"check1_1", "check_point1"},
    {"check_point1", "check_point2"},
    {"check_point2", "check_point3"},
    {"check_point3", "check_point1"},
    {"check_point1", "fline1_1"},
    {"fline1_1", "finish1_all"},
    {"finish1_all", "finish1_1"},
    {"finish1_1", "finish1_2"},
    {"finish1_2", "finish1_3"},
    {"finish1_3", "finish1_4"},
    // The spur road from Town CC's unloading point down to the beach.
    {kShoreRoadFrom, kShoreNode},
};

std::vector<SchemeDatum> gameConfig(const SimWorldLiveTruck& liveTruck) {
    return {
        configPlayerTypes({
            livePlayerType(1, liveTruck.techName, liveTruck.kind),
            // Two truckers with lorries where the descriptions put them,
            // and six with the truckers' models in turn, each with a
            // semitrailer: five with tractors, four to race when one of
            // them waits to be hired.
            describedPlayerType("aitruck", 8,
                                {playerDescription(kSimWorldTruckerLorryTech, 2, 0, -250, 0),
                                 playerDescription(kSimWorldTruckerLorryTech, 2, 2000, -250, 0)}),
            describedPlayerType("police", 1, {playerDescription("sample_car", 4, 500, 10, 0)}),
            describedPlayerType("mafia", 1, {playerDescription("sample_car", 5, 1000, 1400, 0)}),
            countedPlayerType("ghost", 4),
            countedPlayerType("dealer", 2),
        }),
        configStartPosition(50, 0, 0),
        configCount("forsale", 1),
        configCount("forsale_used", 1),
        configCount("forsale_stolen", 0),
        configCount("forhire", 1),
        configCount("fuel", 1),
        configCount("containers", 1),
        configCount("semitrailers", 1),
        configCount("missions", 1),
        configCount("parkings", 1),
    };
}

std::vector<SchemeDatum> townDescriptions() {
    auto town = [](const char* name, const char* text, long index, const char* prefix,
                   std::vector<std::string> goods) {
        const std::string p = prefix;
        TownSpec spec;
        spec.name = name;
        spec.text = text;
        spec.index = index;
        // The unload node first: the game's loading points name a town's
        // nodes by number, and number 0 is where loads are delivered.
        spec.nodes = {{p + "_unload", {"unload"}}, {p + "_entry", {}}, {p + "_fuel", {"fuel"}}};
        spec.merchandise = std::move(goods);
        spec.labelNode = p + "_entry";
        spec.nodeLists = {{p + "_entry"}, {p + "_unload", p + "_fuel"}};
        return townSection(spec);
    };
    ParkingSpec parking;
    parking.name = "PARKING_BB";
    parking.text = "Parking at BB";
    parking.value = 1;
    // Two slots for new vehicles, one for used ones and the delivery point.
    // The dealer of new vehicles takes the last slot for them (the farthest
    // from the others while none is taken), the one at the dealer's sign,
    // first on the way in from the town; the trucker waiting to be hired
    // takes the other, at the far end.
    parking.slots = {{"park_4", {}, {}},
                     {"park_2", 0x20, {}},
                     {"park_3", 0x4, std::string("BB delivery yard")},
                     {"park_1", {}, {}}};
    parking.level = 3.0;
    ServiceSpec service;
    service.key = "PETROL_AA";
    service.text = "Petrol station at AA";
    service.number = 1;
    service.node = "service_aa";
    service.resources = {{"fuel", 1}, {"repair", 3}};
    service.objects = std::vector<long>{1001};
    // Written out of engine order: the start sorts them.
    return {
        // No town deals in FUEL: a town that lists a fuel class is a petrol
        // station to the simulation and the road map, which draws it as a
        // pump without its name and keeps it out of some town searches.
        town("TOWN_CC", "Town CC", 3, "cc", {"GRAIN", "MACHINES"}),
        town("TOWN_AA", "Town AA", 1, "aa", {"GRAIN", "WEAPONS"}),
        town("TOWN_BB", "Town BB", 2, "bb", {"MACHINES"}),
        parkingSection(parking),
        serviceSection(service),
    };
}

std::vector<SchemeDatum> roadDescriptions(const std::string& module) {
    ObstacleSpec obstacle;
    obstacle.name = "ROADWORK_1";
    obstacle.module = module.c_str();
    obstacle.switchName = "roadwork_1";
    obstacle.nodeA = "obst_a";
    obstacle.nodeB = "obst_b";
    obstacle.textOn = "Road closed between Town CC and Town BB";
    obstacle.textOff = "The road between Town CC and Town BB is open again";
    AmbushSpec police1{
        "POLICE_1",   "POLICE", module.c_str(), "police_post_1", "ambush_police_1", "EAST", {1},
        {"POLICE_2"}, 25.0};
    // Met by a driver coming east from Town CC: from Town BB the road works
    // between them turn every way to it round through Town CC.
    AmbushSpec police2{
        "POLICE_2",   "POLICE", module.c_str(), "police_post_2", "ambush_police_2", "EAST", {2},
        {"POLICE_1"}, {}};
    // The racketeers lay their three mines (sample_ambushes.h).
    AmbushSpec mafia{
        "MAFIA_1", "MAFIA", module.c_str(), "mafia_post_1", "ambush_mafia_1", "NORTH", {1001, 1002, 1003},
        {},        {}};
    return {
        obstacleSection(obstacle),
        peopleSection(module.c_str(), {{"UNCONDITIONAL", "crowd_aa", 1.0}, {"DAYONLY", "market_bb", 0.5}}),
        ambushSection(police1),
        ambushSection(police2),
        ambushSection(mafia),
        nodeEventSection("WELCOME_CC", "cc_entry", "NORTH", "Welcome to Town CC"),
        nodeEventSection("JUNCTION", "junction", "ALL",
                         "Junction: Town AA west, Town BB east, Town CC north"),
    };
}

std::vector<SchemeDatum> merchandise() {
    // Mass per unit in kilograms, volume in cubic metres: a lorry's load
    // of 6000 kg in 20 m3 takes six units of grain, not thirteen
    // kilograms of it.
    MerchandiseSpec grain{"GRAIN", 1000.0, 1.5, 400.0, 0.3, {}, {}, 0.9, 1, "Grain"};
    MerchandiseSpec fuel{"FUEL", 800.0, 1.0, 600.0, 0.4, merchandiseFlagNames({"fuel"}), {}, 0.5, 2, "Fuel"};
    MerchandiseSpec weapons{
        "WEAPONS", 2000.0, 0.5, 5000.0,   0.6, merchandiseFlagNames({"illegal", "formafia"}),
        2.0,       0.2,    3,   "Weapons"};
    MerchandiseSpec machines{"MACHINES", 3000.0, 2.0, 2000.0, 0.5, schemeNumber(0L), 0.5, 0.7, 4, "Machines"};
    return {merchandiseEntry(grain), merchandiseEntry(fuel), merchandiseEntry(weapons),
            merchandiseEntry(machines)};
}

std::vector<SchemeDatum> resources() {
    return {resourceEntry("fuel", {{"empty", 0.0}, {"half", 100.0}, {"full", 200.0}}),
            resourceEntry("repair", {{"none", 0.0}, {"basic", 500.0}}),
            resourceEntry("tyres", {{"worn", 0.0}, {"new", 800.0}})};
}

std::vector<VehicleModelEntrySpec> vehicleModels() {
    return {
        {"BMW_M5_1", "sample_car", 1, "car", "dumb", 30000.0, 1.0, {}, {}},
        {"GOLF_1", "sample_car", 2, "car", "dumb", 15000.0, 2.0, {}, {}},
        // Every lorry a computer player drives is the tilt lorry; the
        // player's own lorry is the last model, which no computer player
        // is given, so a person never meets a second copy of it.
        {"KAMAZ_1", kSimWorldTruckerLorryTech, 1, "lorry", "dumb", 50000.0, 3.0, {}, {}},
        {"VOLVO_L", kSimWorldTruckerLorryTech, 2, "lorry", "trucker", 80000.0, 4.0, {}, {}},
        {"RENAULT_L", "sample_tractor", 1, "tractor", "trucker", 90000.0, 5.0, {"TRAILER_1", "TANKER_1"}, {}},
        {"TRAILER_1", "sample_trailer", 1, "semitrailer", "none", 20000.0, 6.0, {}, {}},
        {"TANKER_1", "sample_trailer", 2, "semitrailer", "none", 25000.0, 7.0, {}, 1},
        {"GHOST_CAR", "sample_car", 3, "car", "ghost", 1000.0, 8.0, {}, {}},
        {"GHOST_LORRY", kSimWorldTruckerLorryTech, 3, "lorry", "ghost", 1000.0, 9.0, {}, {}},
        {"POLICE_CAR", "sample_car", 4, "car", "police", 20000.0, 10.0, {}, {}},
        {"MAFIA_CAR", "sample_car", 5, "car", "mafia", 40000.0, 11.0, {}, {}},
        {"MAN_T", "sample_tractor", 2, "tractor", "trucker", 85000.0, 12.0, {"TRAILER_1", "TANKER_1"}, {}},
        {"SCANIA_T", "sample_tractor", 3, "tractor", "trucker", 95000.0, 13.0, {"TRAILER_1"}, {}},
        {"DAF_L", kSimWorldLorryTech, kSimWorldPlayerLorryKind, "lorry", "none", 80000.0, 14.0, {}, {}},
    };
}

struct TrashObject {
    const char* id;
    const char* node;
    const char* kind;
};
constexpr TrashObject kTrashObjects[] = {
    {"PARKED_CAR", "parked_car", "parked"},
    {"FUEL_CAN", "fuel_can", "fuel"},
    {"CARGO_BOX", "cargo_box", "container"},
    {"BARREL", "barrel", "roadwork"},
};

// One kind of each further roadside class: the reader of the list stops at
// the first class without a kind, and the falling tree's kind is the first
// of the last class. None of them stands in the world until the game makes
// one (a felled tree).
struct ClassKind {
    int trashClass;
    const char* node;
    double mass;
};
constexpr ClassKind kClassKinds[] = {
    {1, "barrier", 80.0}, {2, "sign_post", 40.0},    {3, "ball", 20.0},
    {4, "kiosk", 400.0},  {5, "felled_tree", 900.0},
};
// The felled tree's body: a trunk a metre square and eight high standing on
// the tree's base, its mass a third of the way up.
constexpr double kTreeHalfWidth = 0.5, kTreeHeight = 8, kTreeCentreOfMass = 3;

// The ball game's ball: a sphere of kSampleBallRadius whose centre is its
// body's, that bounces off walls and rolls with a solid ball's inertia.
constexpr int kBallClass = 3;
void addBallKind(IniWriter& ini, const std::string& section, double mass, const std::string& node) {
    const double r = kSampleBallRadius;
    ini.setFloat(section, "mass", mass);
    ini.set(section, "node", node);
    ini.setVec(section, "CenterMassInB3D", 0, 0, r);
    ini.setVec(section, "CollisionCenter", 0, 0, r);
    ini.setFloat(section, "CollisionRadius", r);
    const double I = 0.4 * mass * r * r;
    ini.setVec(section, "I", I, I, I);
    ini.setFloat(section, "rubber_collision_coeff", 0.6);
}

void addFelledTreeKind(IniWriter& ini, const std::string& section, double mass, const std::string& node) {
    ini.setFloat(section, "mass", mass);
    ini.set(section, "node", node);
    ini.setVec(section, "CenterMassInB3D", 0, 0, kTreeCentreOfMass);
    ini.setVec(section, "CollisionCenter", 0, 0, kTreeHeight / 2);
    ini.setFloat(section, "CollisionRadius", kTreeHeight / 2);
    int k = 1;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (double z : {0.0, kTreeHeight})
                ini.setVec(section, "Corner_Mark_" + std::to_string(k++), sx * kTreeHalfWidth,
                           sy * kTreeHalfWidth, z);
}

// The vehicle types the models name, in the order of the tech list.
struct TechVehicle {
    TechClass techClass;
    const char* name;
    const char* prefix;
    bool heavyEngine;  // a lorry's mass, engine and gearbox
};

BodyBox bodyBoxOf(TechClass techClass) {
    switch (techClass) {
        case TechClass::Cars:
            return kFixtureCarBox;
        case TechClass::Lorries:
            return kFixtureLorryBox;
        case TechClass::Tractors:
            return kFixtureTractorBox;
        default:
            return kFixtureTrailerBox;
    }
}

// In the tech list's order, class by class. The computer players' lorry is
// the player's lorry in shape, engine and body; only its look differs.
const TechVehicle kTechVehicles[] = {{TechClass::Cars, "sample_car", "car_", false},
                                     {TechClass::Lorries, kSimWorldLorryTech, "lorry_", true},
                                     {TechClass::Lorries, kSimWorldTruckerLorryTech, "tilt_", true},
                                     {TechClass::Tractors, "sample_tractor", "tractor_", true},
                                     {TechClass::SemiTrailers, "sample_trailer", "trailer_", false}};

double bodyRadius(const BodyBox& b) {
    const double y = std::max(std::fabs(b.y0), std::fabs(b.y1)),
                 z = std::max(std::fabs(b.z0), std::fabs(b.z1));
    return std::sqrt(b.hx * b.hx + y * y + z * z);
}

// Ten tonnes, a strong engine and six gears: the cruise search finds a gear
// and a throttle for it, so the record's fuel figure (10 a kilometre) holds.
// Without a gearbox a vehicle has no cruise and burns nothing.
void addHeavyEngine(IniWriter& ini, const std::string& section) {
    ini.setFloat(section, "mass", 10000.0);
    ini.setFloat(section, "maxrotmomentum", 2000.0);
    ini.setFloat(section, "rwheel", 0.5);
    ini.setFloat(section, "rwheel1", 0.5);
    const double gears[] = {7.0, 4.5, 3.0, 2.0, 1.4, 1.0};
    int n = 1;
    for (double g : gears) ini.setFloat(section, "gear_trans_coeff" + std::to_string(n++), g);
}

// The computer truckers take the truckers' identities in table order, the
// least used first, before the live driver is given the one of the
// driver's photo (picture 1 by default): that one comes after as many
// others as there are truckers, so that it is free when the driver takes
// it. The dealers count their own uses from the top of the table: the
// first is a man, who may tow (a woman never takes the deal).
std::vector<SchemeDatum> identities() {
    return {identityEntry({"Sergei Popov", "male", "trucker", 2, {}}),
            identityEntry({"Oleg Orlov", "male", "police", 3, 1}),
            identityEntry({"Pavel Volkov", "male", "police", 4, 0}),
            identityEntry({"Boris Kim", "male", "mafia", 5, {}}),
            identityEntry({"Maria Lebedeva", "female", "trucker", 6, {}}),
            identityEntry({"Anna Sidorova", "female", "trucker", 2, {}}),
            identityEntry({"Elena Smirnova", "female", "trucker", 6, {}}),
            identityEntry({"Dmitri Kozlov", "male", "trucker", 2, {}}),
            identityEntry({"Olga Novikova", "female", "trucker", 6, {}}),
            identityEntry({"Yuri Morozov", "male", "trucker", 2, {}}),
            identityEntry({"Irina Sokolova", "female", "trucker", 6, {}}),
            identityEntry({"Nikolai Pavlov", "male", "trucker", 2, {}}),
            identityEntry({"Tatiana Fedorova", "female", "trucker", 6, {}}),
            identityEntry({"Viktor Egorov", "male", "trucker", 2, {}}),
            identityEntry({"Ivan Petrov", "male", "trucker", 1, {}})};
}

bool simWriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

namespace {

// The road file's node flag of the places police, racketeers and traffic
// are sent to: the towns' entries and the junction.
constexpr uint32_t kNodeFileDestination = 0x2;
// ... and of the nodes no road joins (the road map's marks).
constexpr uint32_t kNodeFileIsolated = 0x1;

bool isWanderingDestination(const std::string& name) {
    return name == "aa_entry" || name == "bb_entry" || name == "cc_entry" || name == "junction";
}

}  // namespace

RoadNetworkBuilder simWorldRoads(const std::string& module) {
    RoadNetworkBuilder net(module);
    std::map<std::string, int> index;
    std::map<std::string, std::string> roomOf;
    std::string room = kSimWorldRooms[0];
    for (const NodePlace& n : kNodes) {
        if (std::string(n.name) == kSecondRoomStart) room = kSimWorldRooms[1];
        net.room(room);
        const bool mapMark = std::strncmp(n.name, "map", 3) == 0;
        index[n.name] = net.node(n.name, {n.x, n.y, 0},
                                 mapMark                          ? kNodeFileIsolated
                                 : isWanderingDestination(n.name) ? kNodeFileDestination
                                                                  : 0);
        roomOf[n.name] = room;
    }
    for (const RoadEnds& road : kRoads) {
        net.room(roomOf.at(road.from));
        net.road(index.at(road.from), index.at(road.to), road.pieces);
        net.lastRoadWidth(kSimWorldRoadWidth);
        if (road.segmentClass != kPlainRoad) net.lastRoad(road.segmentClass, net.roads().back().attributes);
    }
    return net;
}

std::vector<SimNode> simWorldNodes() {
    std::vector<SimNode> nodes;
    std::string room = kSimWorldRooms[0];
    for (const NodePlace& n : kNodes) {
        if (std::string(n.name) == kSecondRoomStart) room = kSimWorldRooms[1];
        nodes.push_back({n.name, room, n.x, n.y});
    }
    return nodes;
}

std::vector<SimRoad> simWorldRoadEnds() {
    std::vector<SimRoad> roads;
    for (const RoadEnds& road : kRoads) roads.push_back({road.from, road.to});
    return roads;
}

std::vector<SimTown> simWorldTowns() {
    return {{"TOWN_CC", 3, "cc_unload"}, {"TOWN_AA", 1, "aa_unload"}, {"TOWN_BB", 2, "bb_unload"}};
}

std::vector<SimEventNode> simWorldEventNodes() {
    std::map<std::string, SimNode> places;
    for (SimNode& n : simWorldNodes()) places[n.name] = n;
    // The node numbers of a town's list (see townDescriptions).
    constexpr int kUnloadNumber = 0, kEntryNumber = 1;
    // Wide enough at a town's entry to hold the player's start on the road.
    constexpr float kLoadingRadius = 60, kUnloadRadius = 25, kServiceRadius = 20;
    // The petrol zone's middle lies this far from the fuel node toward the
    // station, between the crossing and the canopy (which stands 16 to 28 m
    // out, 21 m wide); its reach covers both.
    constexpr double kForecourtMiddle = 11;
    constexpr float kForecourtRadius = 22;
    std::vector<SimEventNode> events;
    auto add = [&](const std::string& name, const std::string& node, float radius, int32_t code,
                   int32_t value) {
        const SimNode& n = places.at(node);
        events.push_back({name, n.room, n.x, n.y, radius, code, value});
    };
    add("repair_aa", "service_aa", kServiceRadius, kSimEventRepair, 0);
    for (const SimTown& town : simWorldTowns()) {
        const std::string prefix = town.unloadNode.substr(0, 2);
        const int32_t base = static_cast<int32_t>(town.index) * 100;
        // The petrol station stands on a corner of its fuel node (the map's
        // mark, where its signs are): the zone that fills the tank reaches
        // from the crossing over the whole forecourt, so a truck under any
        // part of the canopy is filled as one passing the mark is.
        const std::string fuel = prefix + "_fuel";
        const SimNode& mark = places.at(fuel);
        const Vec3 away = samplePetrolStationFrame(fuel).row[1];
        events.push_back({"petrol_" + prefix, mark.room, mark.x + away.x * kForecourtMiddle,
                          mark.y + away.y * kForecourtMiddle, kForecourtRadius, kSimEventPetrol, 1});
        add("loading_" + prefix, prefix + "_entry", kLoadingRadius, kSimEventLoadingPoint,
            base + kEntryNumber);
        add("unloading_" + prefix, town.unloadNode, kUnloadRadius, kSimEventLoadingPoint,
            base + kUnloadNumber);
    }
    // The simulation chooses the slot of each dealer, trucker for hire and
    // delivered vehicle, so every slot of the parking place is a dealer's
    // zone: the buy key buys or hires what stands in whichever it is.
    add("dealer_bb", "park_1", kServiceRadius, kSimEventDealer, 0);
    for (const char* slot : {"park_2", "park_3", "park_4"})
        add(std::string("dealer_bb_") + slot, slot, kServiceRadius, kSimEventDealer, 0);
    // A waiting semitrailer stands on its node; the zone holds a tractor
    // standing in front of it, its fifth wheel under the kingpin.
    constexpr float kSemitrailerRadius = 30;
    for (const char* node : {"pos_base_1", "pos_road_1"})
        add(std::string("semitrailer_") + node, node, kSemitrailerRadius, kSimEventSemitrailers, 0);
    // The guarded place south of Town AA's entry, met in the order 3, 2, 1
    // by a truck driving south.
    const SimNode& entry = places.at("aa_entry");
    for (int i = 0; i < 3; ++i)
        events.push_back({"zone_aa_" + std::to_string(3 - i), entry.room, entry.x, kSimZoneY[i],
                          kSimZoneRadius, kSimEventZone, 3 - i});
    // The return point: one entry (point, then direction), then the room's
    // name in whole words, NUL padded.
    auto bits = [](double f) {
        const float v = static_cast<float>(f);
        uint32_t w;
        std::memcpy(&w, &v, sizeof w);
        return w;
    };
    SimEventNode back{"return_aa",
                      entry.room,
                      entry.x,
                      kSimReturnPointY,
                      kSimZoneRadius,
                      kSimEventReturnPoint,
                      kSimReturnPointId * 10 + 1};
    back.words = {bits(entry.x), bits(kSimReturnPointY), bits(0), bits(0), bits(-1), bits(0)};
    std::string room = entry.room;
    room.resize((room.size() / 4 + 1) * 4, '\0');
    for (size_t i = 0; i < room.size(); i += 4) {
        uint32_t w;
        std::memcpy(&w, room.data() + i, sizeof w);
        back.words.push_back(w);
    }
    events.push_back(std::move(back));
    // The speed camera watches the trucks driving south.
    SimEventNode camera{"speed_camera_aa", entry.room,           entry.x,    kSimSpeedCameraY,
                        kSimZoneRadius,    kSimEventSpeedCamera, kSimRadarId};
    camera.words = {bits(kSimSpeedLimitKmh), bits(0), bits(-1), bits(0)};
    events.push_back(std::move(camera));
    // The main road's camera watches the trucks driving east, away from
    // Town AA; its zone covers both lanes.
    SimEventNode mainRoad{"speed_camera_main", entry.room,           kSimMainCameraX, entry.y,
                          kSimZoneRadius,      kSimEventSpeedCamera, kSimMainRadarId};
    mainRoad.words = {bits(kSimMainCameraLimitKmh), bits(1), bits(0), bits(0)};
    events.push_back(std::move(mainRoad));
    return events;
}

namespace {

// The driver's eye ("OV") where the type's look puts its seat.
void addDriversEye(IniWriter& ini, const std::string& section, int fixture, const std::string& prefix,
                   TechClass techClass) {
    VehicleModelSpec model = fixtureVehicleModel(fixture, prefix);
    model.look = vehicleLookOfClass(techClass);
    const Vec3 eye = vehicleLookEye(model);
    ini.setVec(section, "OV", eye.x, eye.y, eye.z);
}

// A vehicle type's record: its wheels, driver's eye, engine, body and
// what it hitches by.
void addVehicleRecord(IniWriter& ini, const TechVehicle& v) {
    addMinimalVehicle(ini, v.name, v.prefix);
    addDriversEye(ini, v.name, simWorldFixtureOf(v.techClass), v.prefix, v.techClass);
    if (v.heavyEngine) addHeavyEngine(ini, v.name);
    // The body the world vehicles are sized by, as the fixtures'.
    addBodyBox(ini, v.name, bodyBoxOf(v.techClass));
    addReducedCorners(ini, v.name, bodyBoxOf(v.techClass));
    // The semitrailers are tankers: set on fire, they blow up.
    if (v.techClass == TechClass::SemiTrailers) ini.set(v.name, "trailer_type", "tank");
    // A tractor hitches a semitrailer where the fixtures' shapes meet.
    if (v.techClass == TechClass::Tractors) addFifthWheel(ini, v.name);
    if (v.techClass == TechClass::SemiTrailers) addKingpin(ini, v.name);
    // The lorry and the tractors reach as far as their bodies (their
    // models carry the body's hull), so that the roadside's sharp
    // objects and a ball are found before they are inside them.
    if (v.techClass == TechClass::Lorries || v.techClass == TechClass::Tractors)
        ini.setFloat(v.name, "CollisionRadius", bodyRadius(bodyBoxOf(v.techClass)));
}

}  // namespace

void addSimWorldTech(TechListWriter& list) {
    for (const TechVehicle& v : kTechVehicles) list.addVehicle(v.techClass, v.name);
    for (const TechVehicle& v : kTechVehicles) addVehicleRecord(list.ini(), v);
    int section = 1;
    for (const TrashObject& t : kTrashObjects) addTrashObject(list.ini(), section++, 20.0, t.node);
    for (const ClassKind& k : kClassKinds) {
        if (k.trashClass == 5)
            addFelledTreeKind(list.ini(), trashSectionName(k.trashClass, 1), k.mass, k.node);
        else if (k.trashClass == kBallClass)
            addBallKind(list.ini(), trashSectionName(k.trashClass, 1), k.mass, k.node);
        else
            addTrashObject(list.ini(), trashSectionNumber(k.trashClass, 1), k.mass, k.node, 0.5);
    }
}

void addSimWorldTruckTech(TechListWriter& list, TechClass techClass, const std::string& name,
                          const std::string& prefix) {
    const TechVehicle truck{techClass, name.c_str(), prefix.c_str(), true};
    list.addVehicle(truck.techClass, truck.name);
    addVehicleRecord(list.ini(), truck);
}

std::vector<VehicleModelSpec> simWorldVehicleModels() {
    // The tech list orders both sets by class: car, lorry, tractor,
    // semitrailer.
    std::vector<VehicleModelSpec> models;
    for (const TechVehicle& v : kTechVehicles)
        models.push_back(fixtureVehicleModel(simWorldFixtureOf(v.techClass), v.prefix));
    return models;
}

std::vector<std::string> simWorldRoadsideNodes() {
    std::vector<std::string> nodes;
    for (const TrashObject& t : kTrashObjects) nodes.push_back(t.node);
    for (const ClassKind& k : kClassKinds) nodes.push_back(k.node);
    return nodes;
}

void nameSimWorldTechRecords() {
    int i = 0;
    for (const TechVehicle& v : kTechVehicles) {
        _Car_V_STR& record = vehicleTech[i++];
        std::strncpy(record.typeName, v.name, sizeof record.typeName - 1);
        record.typeName[sizeof record.typeName - 1] = '\0';
    }
    vehicleCount = i;
    i = 0;
    for (const TrashObject& t : kTrashObjects) {
        TrashBoxTech& record = trashTech[i++];
        std::strncpy(record.node, t.node, sizeof record.node - 1);
        record.node[sizeof record.node - 1] = '\0';
    }
    trashCount = i;
}

std::vector<SchemeDatum> simWorldMessages() {
    const std::pair<const char*, const char*> texts[] = {
        {"COMPETITOR_ARRIVED", "A competitor has arrived first"},
        {"DISQUALIFIED", "You are disqualified"},
        {"RACES_TO_TAKE_PLACE_IN", "The race starts in %d minutes"},
        // The pay as the simulation hands it, cut to whole cents: the very
        // sum added to the cash (a figure rounded to dollars could stand one
        // above what the cash readouts, which cut to dollars, show gained).
        {"YOU_MADE", "You made $%.2f"},
        {"NO_MONEY_FOR_ADVANCE", "No money for the driver's advance"},
        {"EMPLOYEE_QUIT", "Your driver has quit"},
        {"EMPLOYEES_QUIT", "Your drivers have quit"},
        {"NOT_ENOUGH_MONEY", "Not enough money"},
        {"MONEY_PAID", "Paid: "},
        {"NO_LICENCES", "No licences left"},
        {"NO_MONEY_TO_HIRE", "No money to hire a driver"},
        {"LICENCES_EXPIRED", "Your licences have expired"},
        {"ORDER_EXPIRED", "The order has expired"},
        {"LOAD_AT_AN_OIL_TANK", "Load fuel at an oil tank"},
        {"NEED_A_PETROL_SEMITRAILER", "You need a petrol semitrailer"},
        {"NOT_ENOUGH_SPACE", "Not enough space"},
        {"X_INTEGRITY", "Cargo integrity %d%%"},
        {"LOAD_SEIZED", "Your load was seized"},
        {"FORFEIT", "Forfeit: %.0f"},
        {"ORDER_LOST", "The order is lost"},
        {"X_DAMAGED", "Cargo damaged by %.0f%%"},
        {"VIOLATION_NEGLIGENCE", "Negligence"},
        {"VIOLATION_CHANGING_LANE", "Changing lanes"},
        {"VIOLATION_CROSSING_FULL_LINE", "Crossing a full line"},
        {"VIOLATION_ILLEGAL_PARKING", "Illegal parking"},
        {"VIOLATION_REVERSE_GEAR", "Driving in reverse"},
        {"VIOLATION_WRONG_SIDE", "Driving on the wrong side"},
        {"FINE_STOLEN", "Stolen vehicle: %.0f"},
        {"FINE_BRIBERY", "Attempted bribery: %.0f"},
        {"FINE_RED_LIGHT", "Red light: %.0f"},
        {"FINE_SPEEDING", "Speeding: %.0f"},
        {"FINE_ACCIDENT", "Accident: %.0f"},
        {"FINE_IM", "Illegal cargo: %.0f"},
    };
    std::vector<SchemeDatum> entries;
    for (const auto& [key, text] : texts) entries.push_back(textEntry(key, text));
    // The places of a race and of a competition, by the number of players
    // ahead: the rules look the key up with that number in it.
    const char* const places[] = {"first", "second",  "third",  "fourth", "fifth",
                                  "sixth", "seventh", "eighth", "ninth",  "tenth"};
    for (int n = 0; n < 10; ++n) {
        entries.push_back(textEntry("YOU_CAME_" + std::to_string(n), std::string("You came ") + places[n]));
        entries.push_back(textEntry("YOU_ARE_" + std::to_string(n), std::string("You are ") + places[n]));
    }
    return entries;
}

std::vector<SimWorldFile> simWorldFolderFiles(const SimWorldLiveTruck& liveTruck, const std::string& module) {
    return {{"game.cnf", dataFileText(gameConfig(liveTruck))},
            {"mod_towns.sch", dataFileText(townDescriptions())},
            {"mod_roads.sch", dataFileText(roadDescriptions(module))}};
}

std::vector<SimWorldFile> simProgramFiles(const std::vector<VehicleModelEntrySpec>& moreModels) {
    std::vector<SchemeDatum> models, texts, kinds;
    std::vector<VehicleModelEntrySpec> entries = vehicleModels();
    entries.insert(entries.end(), moreModels.begin(), moreModels.end());
    for (const VehicleModelEntrySpec& m : entries) {
        models.push_back(vehicleModelEntry(m));
        texts.push_back(textEntry(m.id, m.id + " (" + m.techName + ")"));
    }
    for (const TrashObject& t : kTrashObjects) kinds.push_back(entityKindEntry({t.id, t.node, 1, t.kind}));
    return {{"ms.sch", dataFileText(simWorldMessages())}, {"vd.sch", dataFileText(texts)},
            {"names.sch", dataFileText(identities())},    {"merchandise.sch", dataFileText(merchandise())},
            {"restable.sch", dataFileText(resources())},  {"evehicles.sch", dataFileText(models)},
            {"etrashboxes.sch", dataFileText(kinds)}};
}

bool writeSimWorld(const std::string& programFolder, const std::string& worldFolder,
                   const SimWorldLiveTruck& liveTruck) {
    std::error_code ec;
    const std::filesystem::path program(programFolder), world(worldFolder);
    std::filesystem::create_directories(program, ec);
    std::filesystem::create_directories(world, ec);
    bool ok = simWorldRoads().save((world / kSimWorldRoadFile).string());
    for (const SimWorldFile& f : simWorldFolderFiles(liveTruck))
        ok = simWriteText(world / f.name, f.text) && ok;
    for (const SimWorldFile& f : simProgramFiles()) ok = simWriteText(program / f.name, f.text) && ok;
    return ok;
}

}  // namespace testkit
