// The sample world's land: roads, ground, hills, mountains and trees.
#include "testkit/sample_land.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "testkit/copter_bases.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/sample_ambushes.h"
#include "testkit/sample_bell_mouths.h"
#include "testkit/sample_coast.h"
#include "testkit/sample_land_textures.h"
#include "testkit/sample_speed_cameras.h"
#include "testkit/sample_road_signs.h"
#include "testkit/sample_terrain.h"
#include "testkit/sample_towns.h"
#include "testkit/session_world.h"
#include "testkit/sim_world.h"
#include "testkit/tree_nodes.h"

namespace testkit {

namespace {

// The hills' grid covers the roads and a margin beyond the farthest of
// them (the weather's far plane hides what lies farther): cells of kLandCell
// metres.
constexpr double kLandCell = 100;
constexpr double kGridX = -3700, kGridY = -3900;
constexpr int kCellsX = 68, kCellsY = 66;
// Hills begin this far from a road: farther than a cell's diagonal, so a
// cell a road crosses stays flat and never covers it.
constexpr double kFlatBeside = 150;
constexpr double kHillRise = 450;

// Heights of the drawn layers over the ground, so that none hides another.
constexpr float kVergeLift = 0.03f, kPadLift = 0.05f, kRoadLift = 0.07f;
// Gravel beside the asphalt; lane lines once every kLaneRepeat metres.
constexpr float kVergeWidth = 1.5f, kLaneRepeat = 8.0f;
// The asphalt is laid in pieces at most this long. The renderer lights a
// face at its corners: a lorry's lamps throw a pool some 20 m across on
// the road ahead, and on a face whose corners lie hundreds of metres apart
// (a road between its points in one face) the pool showed nowhere.
constexpr double kAsphaltPiece = 6.0;
// How far beside the road's middle a roadside thing stands.
constexpr double kLandRoadsideOffset = 9;
// The grass picture once every kGrassTile metres.
constexpr float kGrassTile = 16.0f;

struct Segment {
    double ax, ay, bx, by;
};

const std::vector<Segment>& roadSegments() {
    static const std::vector<Segment> segments = [] {
        std::vector<Segment> out;
        for (const RoadNetworkBuilder::Road& road : sampleRoads().roads())
            for (size_t k = 1; k < road.points.size(); ++k)
                out.push_back(
                    {road.points[k - 1].x, road.points[k - 1].y, road.points[k].x, road.points[k].y});
        return out;
    }();
    return segments;
}

double smoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The height the hills' grid holds at (x, y): rolling hills rising away
// from the roads.
// The height-file terrain draws the land of its square: the hills fall to
// the ground's level towards it, so that they meet its edge.
constexpr double kTerrainApproach = 200;

double outsideTerrain(double x, double y) {
    const double dx = std::max({kSampleTerrainMinX - x, x - kSampleTerrainMaxX, 0.0});
    const double dy = std::max({kSampleTerrainMinY - y, y - kSampleTerrainMaxY, 0.0});
    return std::hypot(dx, dy);
}

// The hills fall to the ground's level toward the sea's shore too.
constexpr double kFlatBesideSea = 100, kSeaApproach = 300;

double reliefAt(double x, double y) {
    if (insideSampleTerrain(x, y)) return 0;
    const double rise = smoothStep((distanceToSampleRoad(x, y) - kFlatBeside) / kHillRise) *
                        smoothStep(outsideTerrain(x, y) / kTerrainApproach) *
                        smoothStep((distanceToSampleSea(x, y) - kFlatBesideSea) / kSeaApproach);
    if (rise <= 0) return 0;
    const double hills = 40 + 28 * std::sin(x / 610 + 1.3) * std::cos(y / 830 - 0.4) +
                         14 * std::sin((x + y) / 370) + 8 * std::cos(x / 190 - y / 260);
    return rise * std::max(hills, 0.0);
}

struct HeightGrid {
    std::vector<float> h;
    HeightGrid() : h(static_cast<size_t>(kCellsX + 1) * (kCellsY + 1)) {
        for (int j = 0; j <= kCellsY; ++j)
            for (int i = 0; i <= kCellsX; ++i)
                h[static_cast<size_t>(j) * (kCellsX + 1) + i] =
                    static_cast<float>(reliefAt(kGridX + i * kLandCell, kGridY + j * kLandCell));
    }
    float at(int i, int j) const { return h[static_cast<size_t>(j) * (kCellsX + 1) + i]; }
    Vec3 corner(int i, int j) const {
        return {static_cast<float>(kGridX + i * kLandCell), static_cast<float>(kGridY + j * kLandCell), at(i, j)};
    }
};

const HeightGrid& heightGrid() {
    static const HeightGrid grid;
    return grid;
}

LandCorner grassCorner(Vec3 p) {
    return {p, p.x / kGrassTile, p.y / kGrassTile};
}

// The flat ground: a square under everything, reaching past the far
// plane, less the terrain's square (the terrain and the blocks it leaves
// out draw the ground there) and the coast's block (sample_coast.h).
constexpr float kGroundHalf = 9000;

void addGround(LandMesh& mesh) {
    const float g = kGroundHalf;
    const float tx0 = kSampleTerrainMinX, ty0 = kSampleTerrainMinY, tx1 = kSampleTerrainMaxX,
                ty1 = kSampleTerrainMaxY;
    auto rectangle = [&](float x0, float y0, float x1, float y1) {
        mesh.face(kLandGrass, {grassCorner({x0, y0, 0}), grassCorner({x1, y0, 0}), grassCorner({x1, y1, 0}),
                               grassCorner({x0, y1, 0})});
    };
    using C = SampleCoastBlock;
    rectangle(-g, -g, g, ty0);
    rectangle(-g, ty1, g, C::minY);
    rectangle(-g, ty0, tx0, ty1);
    rectangle(tx1, ty0, g, ty1);
    rectangle(-g, C::maxY, g, g);
    rectangle(-g, C::minY, C::minX, C::maxY);
    rectangle(C::maxX, C::minY, g, C::maxY);
    addSampleTerrainHoles(mesh, kLandGrass);
}

// The hills: the grid's cells that rise off the ground, each two
// triangles split along its (i, j)–(i + 1, j + 1) diagonal.
void addHills(LandMesh& mesh, std::vector<std::vector<Vec3>>& ground) {
    const HeightGrid& grid = heightGrid();
    for (int j = 0; j < kCellsY; ++j)
        for (int i = 0; i < kCellsX; ++i) {
            const Vec3 a = grid.corner(i, j), b = grid.corner(i + 1, j), c = grid.corner(i + 1, j + 1),
                       d = grid.corner(i, j + 1);
            const float top = std::max({a.z, b.z, c.z, d.z});
            if (top < 0.2f) continue;
            const float mean = (a.z + b.z + c.z + d.z) / 4;
            const int32_t material = mean > 70 ? kLandRock : kLandGrass;
            mesh.face(material, {grassCorner(a), grassCorner(b), grassCorner(c)});
            mesh.face(material, {grassCorner(a), grassCorner(c), grassCorner(d)});
            ground.push_back({a, b, c});
            ground.push_back({a, c, d});
        }
    addSampleTerrainGround(ground);
}

// An octagon of radius r around (x, y) at height z.
void addPad(LandMesh& mesh, double x, double y, float r, float z, int32_t material) {
    std::vector<LandCorner> corners;
    for (int k = 0; k < 8; ++k) {
        const double a = 6.283185307 * (k + 0.5) / 8;
        const float px = static_cast<float>(x + r * std::cos(a)),
                    py = static_cast<float>(y + r * std::sin(a));
        corners.push_back({{px, py, z}, px / 4, py / 4});
    }
    mesh.face(material, corners);
}

// A strip beside or along a segment: from `inner` to `outer` metres left
// of its middle line (negative: right), at height z; in faces at most
// `piece` metres long (0: one face).
void addStrip(LandMesh& mesh, const Segment& s, float right, float left, float z, int32_t material, float v0,
              float repeat, double piece = 0) {
    const double dx = s.bx - s.ax, dy = s.by - s.ay, length = std::hypot(dx, dy);
    if (length <= 0) return;
    const double nx = -dy / length, ny = dx / length;  // to the left
    auto at = [&](double px, double py, float off) {
        return Vec3{static_cast<float>(px + nx * off), static_cast<float>(py + ny * off), z};
    };
    const int pieces = piece > 0 ? std::max(1, static_cast<int>(std::ceil(length / piece))) : 1;
    for (int i = 0; i < pieces; ++i) {
        const double t0 = static_cast<double>(i) / pieces, t1 = static_cast<double>(i + 1) / pieces;
        const double x0 = s.ax + dx * t0, y0 = s.ay + dy * t0, x1 = s.ax + dx * t1, y1 = s.ay + dy * t1;
        const float w0 = v0 + static_cast<float>(length * t0) / repeat;
        const float w1 = v0 + static_cast<float>(length * t1) / repeat;
        mesh.face(material, {{at(x0, y0, right), 1, w0},
                             {at(x1, y1, right), 1, w1},
                             {at(x1, y1, left), 0, w1},
                             {at(x0, y0, left), 0, w0}});
    }
}

void addRoads(LandMesh& mesh) {
    for (const RoadNetworkBuilder::Road& road : sampleRoads().roads()) {
        const float half = static_cast<float>(road.widths[0]) / 2;
        float v = 0;
        for (size_t k = 0; k < road.points.size(); ++k) {
            const RoadPoint& p = road.points[k];
            addPad(mesh, p.x, p.y, half + kVergeWidth, kVergeLift, kLandVerge);
            addPad(mesh, p.x, p.y, half * 1.08f, kPadLift, kLandAsphalt);
            if (k == 0) continue;
            const Segment s{road.points[k - 1].x, road.points[k - 1].y, p.x, p.y};
            addStrip(mesh, s, -half, half, kRoadLift, kLandRoad, v, kLaneRepeat, kAsphaltPiece);
            addStrip(mesh, s, half, half + kVergeWidth, kVergeLift, kLandVerge, 0, kVergeWidth);
            addStrip(mesh, s, -half - kVergeWidth, -half, kVergeLift, kLandVerge, 0, kVergeWidth);
            v += static_cast<float>(std::hypot(s.bx - s.ax, s.by - s.ay)) / kLaneRepeat;
        }
    }
}

// A repeatable pseudo-random value in [0, 1) for a cell and a purpose.
double chance(int i, int j, unsigned salt) {
    uint32_t h =
        static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(j) * 2246822519u ^ salt * 3266489917u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / 16777216.0;
}

// Trees in a band beside the roads and scattered on the hills, bushes near
// the verges; none on a road, in a town or on the mountains.
void addTrees(LandMesh& mesh) {
    constexpr double kTreeCell = 40;
    const int from = static_cast<int>(-4000 / kTreeCell), to = static_cast<int>(3000 / kTreeCell);
    for (int j = from; j < to; ++j)
        for (int i = from; i < to; ++i) {
            const double x = (i + chance(i, j, 1)) * kTreeCell, y = (j + chance(i, j, 2)) * kTreeCell;
            const double road = distanceToSampleRoad(x, y);
            if (road < 12 || nearSampleTown(x, y) || distanceToSampleSea(x, y) < kFlatBesideSea) continue;
            const double p = road < 90 ? 0.3 : road < kFlatBeside ? 0.05 : 0.08;
            if (chance(i, j, 3) >= p) continue;
            const float z = sampleLandHeight(x, y) - 0.3f;
            if (z > 110) continue;
            const Vec3 base{static_cast<float>(x), static_cast<float>(y), z};
            const double size = chance(i, j, 4);
            if (road < 30 && size < 0.5) {
                mesh.pyramid(base, static_cast<float>(1.2 + size), static_cast<float>(1.4 + size), 5,
                             kLandBush, kLandCrownDark);
            } else {
                mesh.pyramid(base, static_cast<float>(2.2 + 1.6 * size), static_cast<float>(8 + 7 * size), 4,
                             kLandCrown, kLandCrownDark);
            }
        }
}

// The room of the simulation's node `node` (empty when there is none).
std::string fuelRoom(const std::string& node) {
    for (const SimNode& n : simWorldNodes())
        if (n.name == node) return n.room;
    return {};
}

// A petrol station as its object, its event record and its pumps' sharp
// objects (samplePetrolStations).
std::vector<B3dNode> petrolStationNodes(const SamplePetrolStationPlace& station) {
    constexpr int32_t kStationEventKind = 32, kSharpSpheres = 1;
    constexpr uint32_t kPumpEvent = 2u | 3u << 16;
    constexpr float kPumpReach = 3, kStationRadius = 25;
    const Matrix43 frame = samplePetrolStationFrame(station.fuelNode);
    std::vector<B3dNode> nodes;
    const std::string place = "place_" + station.objectNode;
    nodes.push_back(b3d::space(place, frame));
    nodes.push_back(b3d::objectRef(station.objectNode, place, "AnmObj0004"));
    const Vec3 o = frame.row[3], away = frame.row[1];
    const Vec3 middle{o.x + away.x * 6, o.y + away.y * 6, 0};
    nodes.push_back(b3d::sphereShape("station_" + station.fuelNode, middle, kStationRadius, false,
                                     TagSpec{kStationEventKind, station.objectId, {}}));
    for (uint32_t pump = 0; pump < 3; ++pump) {
        const Vec3 p = samplePumpPlace(station.fuelNode, static_cast<int>(pump));
        nodes.push_back(b3d::polylineShape(
            "sharp_pump_" + station.fuelNode + "_" + std::to_string(pump), {{p.x, p.y, 0.6f}, {p.x, p.y, 1.3f}},
            TagSpec{kSharpSpheres, static_cast<int32_t>(SamplePetrolStation::kPumpRadius * 100),
                    {std::bit_cast<uint32_t>(kPumpReach), kPumpEvent, pump}}));
    }
    return nodes;
}

// A room of the module: its floor and the ground the wheels stand on (a
// road room), its events and triggers, and the land drawn in it.
B3dNode landRoom(const std::string& name, const std::vector<SimEventNode>& events,
                 const std::vector<B3dNode>& land, const std::vector<std::vector<Vec3>>& hills) {
    B3dNode room = b3d::room(name);
    room.add(sampleGroundNode("road" + name.substr(4), hills));
    // Every room draws the whole land under names of its own.
    addSampleLandDrawing(room, land);
    for (const SimEventNode& e : events) {
        if (name != sampleDrivenRoom()) continue;
        const Vec3 centre{static_cast<float>(e.x), static_cast<float>(e.y), 0};
        room.add(b3d::sphereShape(e.name, centre, e.radius, false, TagSpec{e.code, e.value, e.words}));
    }
    if (name == kSimWorldRooms[0]) {
        // The speed camera's radar, beside the road south of Town AA.
        Matrix43 at;
        at.row[3] = {static_cast<float>(kLandRoadsideOffset), static_cast<float>(kSimSpeedCameraY), 0};
        room.add(b3d::space(std::string("place_") + kSimRadarNode, at));
        room.add(b3d::objectRef(kSimRadarNode, std::string("place_") + kSimRadarNode, "AnmObj0003"));
        // The main road's radar, on the verge of the lane that drives east,
        // its lens toward the trucks coming from Town AA.
        Matrix43 beside;
        beside.row[3] = {static_cast<float>(kSimMainCameraX), -static_cast<float>(kLandRoadsideOffset), 0};
        room.add(b3d::space(std::string("place_") + kSimMainRadarNode, beside));
        room.add(b3d::objectRef(kSimMainRadarNode, std::string("place_") + kSimMainRadarNode, "AnmObj0003"));
    }
    for (const SamplePetrolStationPlace& station : samplePetrolStations()) {
        if (fuelRoom(station.fuelNode) != name) continue;
        for (B3dNode& node : petrolStationNodes(station)) room.add(std::move(node));
    }
    if (name == kSimWorldRooms[0]) {
        using D = SampleDamageBox;
        Matrix43 at;
        at.row[0] = {0, 1, 0};
        at.row[1] = {-1, 0, 0};
        at.row[3] = {D::x, D::y, sampleLandHeight(D::x, D::y)};
        const std::string place = std::string("place_") + D::kNode;
        room.add(b3d::space(place, at));
        room.add(b3d::objectRef(D::kNode, place, D::kModel));
    }
    for (const SampleAmbushPost& post : sampleAmbushPosts()) {
        if (post.room != name) continue;
        Matrix43 at;
        const float c = std::cos(post.yaw), s = std::sin(post.yaw);
        at.row[0] = {c, s, 0};
        at.row[1] = {-s, c, 0};
        at.row[3] = {post.x, post.y, sampleLandHeight(post.x, post.y)};
        room.add(b3d::space("place_" + post.node, at));
        room.add(b3d::objectRef(post.node, "place_" + post.node, post.object));
    }
    for (B3dNode& node : sampleAmbushSwitchNodes(name)) room.add(std::move(node));
    for (B3dNode& trigger : copterBaseTriggerNodes(name)) room.add(std::move(trigger));
    for (B3dNode& node : sampleTerrainNodes(name, name == kSimWorldRooms[0])) room.add(std::move(node));
    // The street lamps' groups the weather switches, found by their names:
    // in the first room, where the towns are.
    if (name == kSimWorldRooms[0])
        for (B3dNode& node : streetLampNodes()) room.add(std::move(node));
    // The way into the coast module, where the sea shows, in the room the
    // camera stays in.
    if (name == kSimWorldRooms[0])
        for (B3dNode& node : sampleCoastNodes()) room.add(std::move(node));
    if (name == kSimWorldRooms[0]) {
        using T = SampleRoadsideTree;
        const Vec3 base{T::x, T::y, sampleLandHeight(T::x, T::y)};
        room.add(treeNode(T::kName, base, T::size, loadedTreeTag({false, true, T::number, T::kind})));
    }
    return room;
}

}  // namespace

std::vector<SamplePetrolStationPlace> samplePetrolStations() {
    // Town AA's keeps number 2, the others follow.
    std::vector<SamplePetrolStationPlace> stations;
    int number = 2;
    for (const char* town : {"aa", "bb", "cc"}) {
        char node[16];
        std::snprintf(node, sizeof node, "anmobj0004%03d", number);
        stations.push_back({std::string(town) + "_fuel", node, 4000 + number});
        ++number;
    }
    return stations;
}

std::vector<SampleAmbushPost> sampleAmbushPosts() {
    // Beside the road, clear of its verge; each turned so that its road
    // lies on the model's −y side (ambushPostLook).
    const float off = static_cast<float>(kLandRoadsideOffset) + 2;
    constexpr float kHalfTurn = 3.14159265f;
    std::map<std::string, SimNode> nodes;
    for (const SimNode& n : simWorldNodes()) nodes[n.name] = n;
    auto at = [&](const char* nodeName, const char* anmobj, const char* object, float dx, float dy, float yaw) {
        const SimNode& n = nodes[nodeName];
        return SampleAmbushPost{anmobj, object, sampleDrivenRoom(), static_cast<float>(n.x) + dx, static_cast<float>(n.y) + dy,
                                yaw};
    };
    std::vector<SampleAmbushPost> posts = {
        // The police's first post, south of the road from Town AA east.
        at("ambush_police_1", "anmobj0002001", "AnmObj0002", 0, -off, kHalfTurn),
        // Their second, north of the road from Town CC east.
        at("ambush_police_2", "anmobj0002002", "AnmObj0002", 0, off, 0),
    };
    // The racketeers' mines on the road north to Town CC (their booth is
    // drawn by their ambush's switch, sample_ambushes.h).
    for (const SampleMine& mine : sampleRacketeerMines())
        posts.push_back({mine.node, "AnmObj0001", sampleDrivenRoom(), mine.x, mine.y, 0});
    return posts;
}

void addSampleLandDrawing(B3dNode& room, const std::vector<B3dNode>& land) {
    for (const B3dNode& node : land) {
        B3dNode copy = node;
        copy.name = room.name + "_" + copy.name;
        for (auto& list : copy.lists)
            for (B3dNode& child : list) child.name = room.name + "_" + child.name;
        room.add(std::move(copy));
    }
}

B3dNode sampleGroundNode(const std::string& road, const std::vector<std::vector<Vec3>>& polygons) {
    // The flat ground the wheels stand on, as wide as the drawn ground
    // less the coast's block (whose faces are among the polygons); the
    // polygons over it.
    const float g = kGroundHalf;
    using C = SampleCoastBlock;
    auto rectangle = [](float x0, float y0, float x1, float y1) {
        return std::vector<Vec3>{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    };
    constexpr int32_t kAsphaltSurface = 1, kGroundSurface = 10;
    B3dNode proxy = b3d::group(road + "_proxy");
    proxy.add(landGroundShape("ground_" + road,
                              {rectangle(-g, -g, g, C::minY), rectangle(-g, C::maxY, g, g),
                               rectangle(-g, C::minY, C::minX, C::maxY), rectangle(C::maxX, C::minY, g, C::maxY)},
                              kAsphaltSurface));
    // The polygons in blocks, so that a query near the roads meets few of them.
    constexpr size_t kBlock = 400;
    for (size_t k = 0; k < polygons.size(); k += kBlock) {
        const std::vector<std::vector<Vec3>> block(
            polygons.begin() + static_cast<long>(k),
            polygons.begin() + static_cast<long>(std::min(k + kBlock, polygons.size())));
        proxy.add(landGroundShape("hills_" + road + "_" + std::to_string(k / kBlock), block, kGroundSurface));
    }
    B3dNode geometry = b3d::group(road, {}, road + "_proxy");
    geometry.add(std::move(proxy));
    return geometry;
}

const RoadNetworkBuilder& sampleRoads() {
    static const RoadNetworkBuilder roads = simWorldRoads();
    return roads;
}

double distanceToSampleRoad(double x, double y) {
    double best = 1e30;
    for (const Segment& s : roadSegments()) {
        const double dx = s.bx - s.ax, dy = s.by - s.ay, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - s.ax) * dx + (y - s.ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = s.ax + t * dx - x, ey = s.ay + t * dy - y;
        best = std::min(best, ex * ex + ey * ey);
    }
    return std::sqrt(best);
}

float sampleLandHeight(double x, double y) {
    if (insideSampleTerrain(x, y)) return sampleTerrainRelief(x, y);
    if (sampleSeaWater(x, y)) return sampleCoastHeight(x, y);
    const double u = (x - kGridX) / kLandCell, v = (y - kGridY) / kLandCell;
    if (u < 0 || v < 0 || u >= kCellsX || v >= kCellsY) return 0;
    const int i = static_cast<int>(u), j = static_cast<int>(v);
    const double fu = u - i, fv = v - j;
    const HeightGrid& g = heightGrid();
    const double h00 = g.at(i, j), h10 = g.at(i + 1, j), h11 = g.at(i + 1, j + 1), h01 = g.at(i, j + 1);
    // The triangles of the cell: (00, 10, 11) below the diagonal, (00, 11, 01) above it.
    if (fu >= fv) return static_cast<float>(h00 + fu * (h10 - h00) + fv * (h11 - h10));
    return static_cast<float>(h00 + fv * (h01 - h00) + fu * (h11 - h01));
}

void addSampleLand(LandMesh& mesh, std::vector<std::vector<Vec3>>& ground) {
    addGround(mesh);
    addSampleCoast(mesh, ground);
    mesh.nextLayer();
    addHills(mesh, ground);
    mesh.nextLayer();
    addRoads(mesh);
    addSampleBellMouths(mesh);
    mesh.nextLayer();
    addTrees(mesh);
    mesh.nextLayer();
    addSampleTowns(mesh);
    addSampleSpeedCameraSigns(mesh);
    addSampleCrossingWarnings(mesh);
}

namespace {

// The module's scene and pictures are the same in every world folder that
// holds it: made once per process.
struct LandBuild {
    LandMesh mesh{"land"};
    std::vector<std::vector<Vec3>> ground;
    LandBuild() { addSampleLand(mesh, ground); }
};

const LandBuild& landBuild() {
    static const LandBuild build;
    return build;
}

const std::vector<uint8_t>& landSceneBytes() {
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<std::vector<Vec3>>& hills = landBuild().ground;
        const std::vector<B3dNode>& land = sampleLandNodes();
        const std::vector<SimEventNode> events = simWorldEventNodes();
        B3dWriter scene;
        for (const std::string& name : landMaterialNames()) scene.material(name);
        for (const char* name : kSimWorldRooms) scene.add(landRoom(name, events, land, hills));
        return scene.bytes();
    }();
    return bytes;
}

const std::vector<MapEntry>& landTextures() {
    static const std::vector<MapEntry> entries = landTextureEntries();
    return entries;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

const std::vector<std::vector<Vec3>>& sampleLandGround() {
    return landBuild().ground;
}

const std::vector<B3dNode>& sampleLandNodes() {
    static const std::vector<B3dNode> nodes = landBuild().mesh.nodes();
    return nodes;
}

bool writeSampleLandModule(const std::string& folder, const std::string& module) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!writeFile(folder + "/" + module + ".b3d", landSceneBytes())) return false;
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry(module + ".plm", worldPlmFile())});
    map.section("TEXTUREFILES", landTextures());
    map.materials(landMaterialLines());
    const std::vector<uint8_t> bytes = map.binary();
    for (const std::string& file : moduleResourceFiles(module))
        if (!writeFile(folder + "/" + file, bytes)) return false;
    return true;
}

}  // namespace testkit
