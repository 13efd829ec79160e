// The sample world's towns and roadside furniture.
#include "testkit/sample_towns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>

#include "testkit/sample_land.h"
#include "testkit/sample_land_textures.h"
#include "testkit/sim_world.h"
#include "testkit/street_lamp_glows.h"

namespace testkit {

namespace {

struct Town {
    const char* prefix;
    double x, y, radius;  // the built-up area
    int32_t nameSign;
};
constexpr Town kTowns[] = {
    {"aa", -150, 0, 420, kLandSignTownAA},
    {"bb", 2150, -300, 460, kLandSignTownBB},
    {"cc", 950, 1650, 380, kLandSignTownCC},
};

struct Place {
    double x, y;
};

const std::map<std::string, Place>& nodePlaces() {
    static const std::map<std::string, Place> places = [] {
        std::map<std::string, Place> out;
        for (const RoadNetworkBuilder::Node& n : sampleRoads().nodes())
            out[n.name] = {n.position.x, n.position.y};
        return out;
    }();
    return places;
}

Place at(const std::string& node) {
    return nodePlaces().at(node);
}

Vec3 ground(double x, double y, float lift = 0) {
    return {static_cast<float>(x), static_cast<float>(y), lift};
}

// The unit directions of the roads drawn that leave a node, seen from
// above.
std::vector<Place> roadsFrom(const std::string& node) {
    std::vector<Place> out;
    const Place p = at(node);
    const std::vector<RoadNetworkBuilder::Node>& nodes = sampleRoads().nodes();
    for (const RoadNetworkBuilder::Road& r : sampleRoads().roads()) {
        std::string other;
        if (nodes[static_cast<size_t>(r.from)].name == node) other = nodes[static_cast<size_t>(r.to)].name;
        if (nodes[static_cast<size_t>(r.to)].name == node) other = nodes[static_cast<size_t>(r.from)].name;
        if (other.empty()) continue;
        const Place q = at(other);
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len > 0) out.push_back({(q.x - p.x) / len, (q.y - p.y) / len});
    }
    return out;
}

// A spot about `reach` metres from a node, on the diagonal farthest from
// its roads (where a yard can stand).
Place freeCorner(const std::string& node, double reach) {
    const Place p = at(node);
    Place best = p;
    double bestRoom = -1;
    for (int k = 0; k < 8; ++k) {
        const double a = 3.14159265 * (k + 0.5) / 4;
        const Place c{p.x + reach * std::cos(a), p.y + reach * std::sin(a)};
        const double room = distanceToSampleRoad(c.x, c.y);
        if (room > bestRoom) bestRoom = room, best = c;
    }
    return best;
}

// The pumps of a petrol station in its own frame, and the canopy's height.
constexpr int kStationPumps = 3;
constexpr Place kPumpPlaces[kStationPumps] = {{-9, 1}, {0, 1}, {8, 1}};
constexpr float kStationCanopyHeight = 4.2f;

// A sign board on two posts beside a road, `along` metres out from a node
// along the road's direction d and `aside` metres to its right, facing the
// traffic that comes towards the node.
void roadSign(LandMesh& mesh, Place p, Place d, double along, double aside, int32_t material, float width = 6,
              float height = 3) {
    const double x = p.x + d.x * along + d.y * aside, y = p.y + d.y * along - d.x * aside;
    const Vec3 facing{static_cast<float>(d.x), static_cast<float>(d.y), 0};
    mesh.signOnPosts(x, y, facing, width, height, 2.5f, material, kLandMetal);
}

// A warehouse with a raised dock before it beside one of the point's
// roads, its sign on the wall facing the road and on a post by the road,
// and the point's sign on the road at each of the node's roads. A loading
// point's yard lies down one of its roads (its zone is wide): Town AA's on
// the main road east, where a new game's truck starts and looks; elsewhere
// on the road with the most room beside it. An unloading point's zone is
// small and the load goes off as the truck arrives in it, so its yard
// stands beside the node itself, a concrete apron from the road's edge to
// the dock for the truck to drive onto: what a driver sees as the place to
// unload is where the load goes off.
constexpr double kYardAlong = 80, kYardAside = 26;
constexpr double kUnloadYardAside = 18;
// The apron of an unloading yard: from the road's verge to the dock.
constexpr double kApronFrom = kSimWorldRoadWidth / 2 + 0.6, kApronLength = 30;
constexpr float kApronLift = 0.06f;

bool isUnloadingPoint(const std::string& node) {
    return node.size() > 7 && node.compare(node.size() - 7, 7, "_unload") == 0;
}

double yardAlong(const std::string& node) {
    return isUnloadingPoint(node) ? 0 : kYardAlong;
}

double yardAside(const std::string& node) {
    return isUnloadingPoint(node) ? kUnloadYardAside : kYardAside;
}

// The road from a loading point's node its yard lies beside.
Place yardRoad(const std::string& node) {
    const Place p = at(node);
    const double along = yardAlong(node), aside = yardAside(node);
    Place d{1, 0};
    double best = -1;
    for (const Place& r : roadsFrom(node)) {
        double room = distanceToSampleRoad(p.x + r.x * along + r.y * aside, p.y + r.y * along - r.x * aside);
        if (node == "aa_entry" && r.x > 0.9) room = 1e9;
        if (room > best) best = room, d = r;
    }
    return d;
}

}  // namespace

Vec3 sampleYardPlace(const std::string& node) {
    const Place p = at(node), d = yardRoad(node);
    const double along = yardAlong(node), aside = yardAside(node);
    return ground(p.x + d.x * along + d.y * aside, p.y + d.y * along - d.x * aside);
}

namespace {

// The middle of a loading point's yard.
Place yardOf(const std::string& node) {
    const Vec3 c = sampleYardPlace(node);
    return {c.x, c.y};
}

void loadingPoint(LandMesh& mesh, const std::string& node, int32_t sign) {
    const Place p = at(node);
    const Place d = yardRoad(node);
    const Place right{d.y, -d.x};
    const Place c = yardOf(node);
    const double cx = c.x, cy = c.y;
    const float yaw = static_cast<float>(std::atan2(d.y, d.x));
    mesh.box(ground(cx + right.x * 8, cy + right.y * 8), {30, 14, 9}, yaw, kLandWallBrick, kLandRoof);
    mesh.box(ground(cx - right.x * 2, cy - right.y * 2), {24, 6, 1.2f}, yaw, kLandConcrete, kLandConcrete);
    mesh.board(ground(cx + right.x * 0.9, cy + right.y * 0.9, 3.2f),
               {static_cast<float>(-right.x), static_cast<float>(-right.y), 0}, 14, 5, sign);
    if (isUnloadingPoint(node)) {
        const double near = kApronFrom, far = yardAside(node) - 5;
        std::vector<LandCorner> apron;
        for (const auto& [a, s] : {std::pair{-1.0, near}, {1.0, near}, {1.0, far}, {-1.0, far}}) {
            const double along = a * kApronLength / 2;
            apron.push_back(
                {ground(p.x + d.x * along + right.x * s, p.y + d.y * along + right.y * s, kApronLift),
                 static_cast<float>(along / 4), static_cast<float>(s / 4)});
        }
        // Counter-clockwise seen from above: the right side runs clockwise
        // from the road's direction, so the corners go the other way round.
        std::reverse(apron.begin(), apron.end());
        mesh.face(kLandConcrete, apron);
        // Before the yard on each of the node's roads, on the verge of the
        // yard's side, facing the traffic that comes to it.
        for (const Place& r : roadsFrom(node)) roadSign(mesh, p, r, kApronLength / 2 + 8, 7, sign);
        return;
    }
    // On the verge before the yard, facing the way out of the point.
    roadSign(mesh, p, {-d.x, -d.y}, -(kYardAlong - 22), -7, sign);
    for (const Place& r : roadsFrom(node)) roadSign(mesh, p, r, 22, 7, sign);
}

void petrolStation(LandMesh& mesh, const std::string& node) {
    const Place p = at(node);
    const Matrix43 f = samplePetrolStationFrame(node);
    const Vec3 across = f.row[0], away = f.row[1];
    const float yaw = static_cast<float>(std::atan2(away.y, away.x));
    auto local = [&](double x, double y, float lift = 0) {
        return ground(f.row[3].x + across.x * x + away.x * y, f.row[3].y + across.y * x + away.y * y, lift);
    };
    // The canopy over the pumps, on a pillar at each corner.
    mesh.box(local(0, 6, kStationCanopyHeight), {12, 20, 0.6f}, yaw, kLandSignPetrol, kLandConcrete, 10);
    for (double y : {0.5, 11.5})
        for (double x : {-10.5, 10.5})
            mesh.box(local(x, y), {0.3f, 0.3f, kStationCanopyHeight}, yaw, kLandMetal, kLandMetal);
    // The pumps are no part of the land: each station's object draws them,
    // standing or blown (petrolPumpLook).
    mesh.box(local(0, 18), {8, 10, 4}, yaw, kLandWall, kLandRoof);
    // The signs stand on the verges of the station's corner, by the
    // forecourt, not across the crossing from it.
    std::vector<Place> byTheStation;
    for (const Place& d : roadsFrom(node))
        if (d.y * away.x - d.x * away.y > 0) byTheStation.push_back(d);
    if (byTheStation.empty()) byTheStation = roadsFrom(node);
    for (const Place& d : byTheStation) roadSign(mesh, p, d, 18, 7, kLandSignPetrol, 4, 2);
}

// Houses along a town's roads, a row on each side, kept off every road and
// away from the marked points.
void houses(LandMesh& mesh, const Town& town) {
    int n = 0;
    for (const RoadNetworkBuilder::Road& road : sampleRoads().roads()) {
        for (size_t k = 1; k < road.points.size(); ++k) {
            const RoadPoint& a = road.points[k - 1];
            const RoadPoint& b = road.points[k];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0) continue;
            const double dx = (b.x - a.x) / len, dy = (b.y - a.y) / len;
            for (double s = 10; s < len; s += 26) {
                const double mx = a.x + dx * s, my = a.y + dy * s;
                if (std::hypot(mx - town.x, my - town.y) > town.radius) continue;
                for (int side : {-1, 1}) {
                    ++n;
                    const double w = 10 + (n * 7 % 6), depth = 9 + (n * 5 % 5), h = 6 + (n * 11 % 9);
                    const double off = 12 + depth / 2;
                    const double hx = mx - dy * side * off, hy = my + dx * side * off;
                    if (distanceToSampleRoad(hx, hy) < depth / 2 + 9) continue;
                    bool clear = true;
                    for (const auto& [name, place] : nodePlaces())
                        if (std::hypot(place.x - hx, place.y - hy) < 55) clear = false;
                    // The loading points' yards and the way to them.
                    for (const Town& t : kTowns)
                        for (const char* kind : {"_entry", "_unload"}) {
                            const std::string node = std::string(t.prefix) + kind;
                            const Place yard = yardOf(node), from = at(node);
                            if (std::hypot(yard.x - hx, yard.y - hy) < 45 ||
                                std::hypot((yard.x + from.x) / 2 - hx, (yard.y + from.y) / 2 - hy) < 40)
                                clear = false;
                        }
                    if (!clear) continue;
                    const float yaw = static_cast<float>(std::atan2(dy, dx));
                    mesh.box(ground(hx, hy),
                             {static_cast<float>(w), static_cast<float>(depth), static_cast<float>(h)}, yaw,
                             n % 3 ? kLandWall : kLandWallBrick, kLandRoof);
                }
            }
        }
    }
}

// The street lamps of a town: along its roads, on the right of the way
// out.
// A street lamp's post stands this far right of its road's middle: off the
// verge, its head (which reaches back over the road) clear of the asphalt.
constexpr double kLampAside = kSimWorldRoadWidth / 2 + 3;

std::vector<StreetLamp> townLamps(const Town& town) {
    std::vector<StreetLamp> out;
    for (const RoadNetworkBuilder::Road& road : sampleRoads().roads()) {
        for (size_t k = 1; k < road.points.size(); ++k) {
            const RoadPoint& a = road.points[k - 1];
            const RoadPoint& b = road.points[k];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0) continue;
            const double dx = (b.x - a.x) / len, dy = (b.y - a.y) / len;
            for (double s = 15; s < len; s += 40) {
                const double x = a.x + dx * s + dy * kLampAside, y = a.y + dy * s - dx * kLampAside;
                if (std::hypot(x - town.x, y - town.y) > town.radius) continue;
                out.push_back({x, y, dx, dy});
            }
        }
    }
    return out;
}

// The street lamp groups the weather keeps lit all night (8 … 15; 0 … 7
// burn only in the evening and the morning). The town lamps take them in
// turn, so that each group switches a share of every town's lamps.
constexpr int kAllNightGroups[] = {8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kStreetLampGroups = 16;
// A lit lamp's pool of light on the ground below its head: an octagon
// this wide, a hand's breadth over the asphalt.
constexpr double kPoolRadius = 6;
constexpr float kPoolLift = 0.06f;

std::vector<LandCorner> lampPool(double x, double y) {
    constexpr int kSides = 8;
    std::vector<LandCorner> corners;
    for (int k = 0; k < kSides; ++k) {
        const double a = 6.283185307 * k / kSides;
        const double c = std::cos(a), s = std::sin(a);
        corners.push_back({ground(x + kPoolRadius * c, y + kPoolRadius * s, kPoolLift),
                           static_cast<float>(0.5 + 0.5 * c), static_cast<float>(0.5 + 0.5 * s)});
    }
    return corners;
}

// The lamp's arm reaches over the road; its head hangs this high.
constexpr double kLampArm = 0.8;
constexpr float kLampHeadHeight = 6.8f;

void lamps(LandMesh& mesh, const Town& town) {
    for (const StreetLamp& lamp : townLamps(town)) {
        const float yaw = static_cast<float>(std::atan2(lamp.dy, lamp.dx));
        mesh.box(ground(lamp.x, lamp.y), {0.2f, 0.2f, 7}, yaw, kLandMetal, kLandMetal);
        mesh.box(ground(lamp.x - lamp.dy * kLampArm, lamp.y + lamp.dx * kLampArm, kLampHeadHeight),
                 {0.4f, 1.8f, 0.3f}, yaw, kLandMetal, kLandLampGlass);
    }
}

void trafficLights(LandMesh& mesh, const std::string& node) {
    const Place p = at(node);
    for (const Place& d : roadsFrom(node)) {
        const double x = p.x + d.x * 9 + d.y * 5, y = p.y + d.y * 9 - d.x * 5;
        mesh.box(ground(x, y), {0.25f, 0.25f, 3}, 0, kLandMetal, kLandMetal);
        mesh.board(ground(x + d.x * 0.2, y + d.y * 0.2, 3),
                   {static_cast<float>(d.x), static_cast<float>(d.y), 0}, 0.6f, 1.5f, kLandSignalLights);
    }
}

void townSigns(LandMesh& mesh, const Town& town) {
    const std::string entry = std::string(town.prefix) + "_entry";
    const Place p = at(entry);
    for (const Place& d : roadsFrom(entry)) {
        const Place q{p.x + d.x * (town.radius - 40), p.y + d.y * (town.radius - 40)};
        if (distanceToSampleRoad(q.x, q.y) > 2) continue;
        roadSign(mesh, p, d, town.radius - 40, 6, town.nameSign, 4, 2.5f);
    }
}

}  // namespace

Matrix43 samplePetrolStationFrame(const std::string& node) {
    const Place p = at(node);
    const Place yard = freeCorner(node, 22);
    const double len = std::hypot(yard.x - p.x, yard.y - p.y);
    const double ax = (yard.x - p.x) / len, ay = (yard.y - p.y) / len;
    Matrix43 m;
    m.row[0] = {static_cast<float>(ay), static_cast<float>(-ax), 0};
    m.row[1] = {static_cast<float>(ax), static_cast<float>(ay), 0};
    m.row[2] = {0, 0, 1};
    // The pumps' row stands 16 m out from the node, toward the free corner.
    m.row[3] = ground(p.x + ax * 16, p.y + ay * 16);
    return m;
}

Vec3 samplePumpLocal(int pump) {
    const Place q = kPumpPlaces[std::clamp(pump, 0, kStationPumps - 1)];
    return {static_cast<float>(q.x), static_cast<float>(q.y), 0};
}

Vec3 samplePumpPlace(const std::string& node, int pump) {
    const Matrix43 f = samplePetrolStationFrame(node);
    const Place q = kPumpPlaces[std::clamp(pump, 0, kStationPumps - 1)];
    return ground(f.row[3].x + f.row[0].x * q.x + f.row[1].x * q.y,
                  f.row[3].y + f.row[0].y * q.x + f.row[1].y * q.y);
}

bool nearSampleTown(double x, double y) {
    for (const Town& t : kTowns)
        if (std::hypot(x - t.x, y - t.y) < t.radius) return true;
    for (const char* node :
         {"junction", "pos_base_1", "ambush_police_1", "ambush_mafia_1", "obst_a", "obst_b"}) {
        const Place p = at(node);
        if (std::hypot(x - p.x, y - p.y) < 40) return true;
    }
    return false;
}

void addSampleTowns(LandMesh& mesh) {
    for (const Town& town : kTowns) {
        const std::string prefix = town.prefix;
        loadingPoint(mesh, prefix + "_entry", kLandSignLoading);
        loadingPoint(mesh, prefix + "_unload", kLandSignUnloading);
        // At the town's crossing, an unloading sign a little way down the
        // road to its unloading point, facing a driver at the crossing.
        const Place entry = at(prefix + "_entry"), unload = at(prefix + "_unload");
        const double len = std::hypot(unload.x - entry.x, unload.y - entry.y);
        if (len > 0) {
            const Place toUnload{(unload.x - entry.x) / len, (unload.y - entry.y) / len};
            roadSign(mesh, entry, {-toUnload.x, -toUnload.y}, -24, -7, kLandSignUnloading);
        }
        petrolStation(mesh, prefix + "_fuel");
        houses(mesh, town);
        lamps(mesh, town);
        townSigns(mesh, town);
    }
    // The repair garage of Town AA.
    const Place service = at("service_aa");
    mesh.box(ground(service.x + 24, service.y), {16, 20, 7}, 0, kLandWall, kLandRoof);
    for (const Place& d : roadsFrom("service_aa"))
        roadSign(mesh, service, d, 16, 7, kLandSignRepair, 5, 2.5f);
    // The dealer's and the parking place's signs at Town BB.
    const Place dealer = at("park_1");
    mesh.box(ground(dealer.x + 26, dealer.y - 40), {18, 40, 6}, 0, kLandWall, kLandRoof);
    for (const Place& d : roadsFrom("park_1")) roadSign(mesh, dealer, d, 14, 7, kLandSignDealer);
    for (const Place& d : roadsFrom("park_3")) roadSign(mesh, at("park_3"), d, 12, 7, kLandSignParking, 4, 3);
    trafficLights(mesh, "junction");
    // The road works on the loop between Town CC and Town BB: barriers on
    // the verges.
    for (const char* node : {"obst_a", "obst_b"}) {
        const Place p = at(node);
        for (int side : {-1, 1})
            mesh.box(ground(p.x, p.y + side * 4.2), {6, 0.3f, 1.1f}, 0, kLandStripes, kLandStripes, 3);
    }
    // The police posts' booths and the speed camera, the racketeers' shack,
    // the helicopters' pad.
    for (const char* node : {"ambush_police_1", "ambush_police_2"}) {
        const Place p = at(node);
        mesh.box(ground(p.x + 6, p.y + 14), {3, 3, 2.8f}, 0, kLandSignRepair, kLandMetal, 3);
        mesh.box(ground(p.x - 6, p.y - 6), {0.3f, 0.3f, 3.5f}, 0, kLandMetal, kLandMetal);
        mesh.box(ground(p.x - 6, p.y - 6, 3.5f), {0.6f, 0.9f, 0.6f}, 0, kLandMetal, kLandLampGlass);
    }
    const Place mafia = at("ambush_mafia_1");
    mesh.box(ground(mafia.x + 15, mafia.y), {5, 4, 3}, 0.3f, kLandWallBrick, kLandMetal);
    const Place pad = at("pos_base_1");
    mesh.box(ground(pad.x + 30, pad.y), {22, 22, 0.15f}, 0, kLandConcrete, kLandConcrete);
}

std::vector<StreetLamp> sampleStreetLamps() {
    std::vector<StreetLamp> out;
    for (const Town& town : kTowns)
        for (const StreetLamp& lamp : townLamps(town)) out.push_back(lamp);
    return out;
}

int streetLampGroup(size_t lamp) {
    return kAllNightGroups[lamp % std::size(kAllNightGroups)];
}

std::vector<B3dNode> streetLampNodes() {
    const std::vector<StreetLamp> all = sampleStreetLamps();
    std::vector<B3dNode> nodes;
    for (int group = 0; group < kStreetLampGroups; ++group) {
        char name[24];
        std::snprintf(name, sizeof name, "ILLUM_LEVEL_%02d", group);
        // The lit heads and their pools of light on the road.
        LandMesh lit(std::string(name) + "_lit");
        // The heads' halos, drawn late by the twins of their static glows.
        std::vector<B3dNode> glows;
        for (size_t k = 0; k < all.size(); ++k) {
            if (streetLampGroup(k) != group) continue;
            const StreetLamp& lamp = all[k];
            const float yaw = static_cast<float>(std::atan2(lamp.dy, lamp.dx));
            const double hx = lamp.x - lamp.dy * kLampArm, hy = lamp.y + lamp.dx * kLampArm;
            // A little larger than the dark head, so that it covers it.
            lit.box(ground(hx, hy, kLampHeadHeight - 0.02f), {0.46f, 1.86f, 0.34f}, yaw, kLandLampLit,
                    kLandLampLit);
            // Its underside, which a person on the road looks up at.
            const float c = std::cos(yaw), sn = std::sin(yaw), z = kLampHeadHeight - 0.03f;
            std::vector<LandCorner> under;
            for (const auto& [u, v] :
                 {std::pair{-0.23f, -0.93f}, {-0.23f, 0.93f}, {0.23f, 0.93f}, {0.23f, -0.93f}})
                under.push_back(
                    {{static_cast<float>(hx) + u * c - v * sn, static_cast<float>(hy) + u * sn + v * c, z},
                     u + 0.5f,
                     v + 0.5f});
            lit.face(kLandLampLit, under);
            lit.face(kLandLampPool, lampPool(hx, hy));
            glows.push_back(
                streetLampGlow(static_cast<int>(k), ground(hx, hy, kLampHeadHeight - 0.5f), kLandLampLit));
        }
        // Child 0 dark (the land draws the dark heads), child 1 lit: the
        // group's lamp shining down on the pools, and within it a second
        // shining up at the heads' undersides, so that both show their
        // own colours in the dark.
        B3dNode key = b3d::caseNode(name, 2, 0);
        LampSpec down;
        down.kind = 1;
        down.direction = {0, 0, -1};
        LampSpec up = down;
        up.direction = {0, 0, 1};
        B3dNode lamp = b3d::lamp(std::string(name) + "_lamp", down);
        B3dNode under = b3d::lamp(std::string(name) + "_under", up);
        for (B3dNode& node : lit.nodes()) under.add(std::move(node));
        for (B3dNode& node : glows) under.add(std::move(node));
        lamp.add(std::move(under));
        key.add(std::move(lamp), 1);
        nodes.push_back(std::move(key));
    }
    return nodes;
}

}  // namespace testkit
