// The sample world's coast: the shore in the land, the coast module.
#include "testkit/sample_coast.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "testkit/picture_writer.h"
#include "testkit/sample_land.h"
#include "testkit/sample_land_textures.h"
#include "testkit/session_world.h"
#include "testkit/sim_world.h"
#include "testkit/streaming_world.h"

namespace testkit {

namespace {

using S = SampleSea;
using B = SampleCoastBlock;

// The ground's cells in the coast block.
constexpr double kCell = 50;
// The sand reaches this far inland from the water.
constexpr double kSandWidth = 80;
// Under the water the ground starts a little below the water's level and
// falls to the seabed's depth this far out.
constexpr double kShoreDepth = 0.4, kSeabedDepth = 4, kSeabedReach = 60;
// The sand picture once every kSandTile metres.
constexpr float kSandTile = 16.0f;

// The portals into the coast module ring the coast's block, so that the
// camera is in the coast's room wherever it comes to the water from: each
// piece wide and high enough for a camera that follows a truck through it,
// narrow enough that its near corner stays within the distance the view
// draws a room behind a portal from. One piece lies across the spur road.
constexpr float kPortalHalfWidth = 250, kPortalLow = -20, kPortalHigh = 200;
constexpr float kPortalPiece = 2 * kPortalHalfWidth;
// The ring: the spur road's piece on its southern side, eleven pieces
// along it and five along the others.
constexpr float kRingMinX = static_cast<float>(kShoreNodeX) - 4250,
                kRingMaxX = static_cast<float>(kShoreNodeX) + 1250;
constexpr float kRingMinY = static_cast<float>(kCoastPortalY), kRingMaxY = kRingMinY + 2500;
// The triggers that bring the coast module in: the camera enters one well
// before it reaches a piece of the ring, and stays in one past it.
constexpr float kTriggerOutside = 150, kTriggerRadius = 450;
// The coast room holds the land's ground polygons that reach north of this.
constexpr float kCoastGroundFromY = static_cast<float>(kCoastPortalY) - 200;

double distanceToBox(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = std::max({x0 - x, x - x1, 0.0}), dy = std::max({y0 - y, y - y1, 0.0});
    return std::hypot(dx, dy);
}

// How far (x, y), on the water, lies from the nearest land: the land
// round the sea's rectangle or its south-western corner.
double distanceToLand(double x, double y) {
    const double outer = std::min({x - S::minX, S::maxX - x, y - S::minY, S::maxY - y});
    const double corner = distanceToBox(x, y, S::minX, S::minY, S::landCornerMaxX, S::landCornerMaxY);
    return std::max(0.0, std::min(outer, corner));
}

LandCorner sandCorner(double x, double y) {
    const Vec3 p{static_cast<float>(x), static_cast<float>(y), sampleCoastHeight(x, y)};
    return {p, p.x / kSandTile, p.y / kSandTile};
}

}  // namespace

bool sampleSeaWater(double x, double y) {
    if (x < S::minX || x > S::maxX || y < S::minY || y > S::maxY) return false;
    return x > S::landCornerMaxX || y > S::landCornerMaxY;
}

double distanceToSampleSea(double x, double y) {
    if (sampleSeaWater(x, y)) return 0;
    // The water is the union of two rectangles.
    return std::min(distanceToBox(x, y, S::landCornerMaxX, S::minY, S::maxX, S::maxY),
                    distanceToBox(x, y, S::minX, S::landCornerMaxY, S::maxX, S::maxY));
}

float sampleCoastHeight(double x, double y) {
    if (!sampleSeaWater(x, y)) return 0;
    const double out = std::min(distanceToLand(x, y) / kSeabedReach, 1.0);
    return static_cast<float>(-(kShoreDepth + (kSeabedDepth - kShoreDepth) * out));
}

void addSampleCoast(LandMesh& mesh, std::vector<std::vector<Vec3>>& ground) {
    const int cellsX = static_cast<int>((B::maxX - B::minX) / kCell);
    const int cellsY = static_cast<int>((B::maxY - B::minY) / kCell);
    for (int j = 0; j < cellsY; ++j) {
        const double y0 = B::minY + j * kCell, y1 = y0 + kCell;
        // A row's cells of one kind and a flat ground join into one face.
        int i = 0;
        while (i < cellsX) {
            const double x0 = B::minX + i * kCell;
            auto flatAt = [&](double x) {
                const float h = sampleCoastHeight(x, y0);
                return h == sampleCoastHeight(x, y1) && h == sampleCoastHeight(x + kCell, y0) &&
                       h == sampleCoastHeight(x + kCell, y1);
            };
            auto sandy = [&](double x) { return distanceToSampleSea(x + kCell / 2, y0 + kCell / 2) < kSandWidth; };
            const bool sand = sandy(x0);
            int run = 1;
            if (flatAt(x0))
                while (i + run < cellsX && flatAt(x0 + run * kCell) && sandy(x0 + run * kCell) == sand &&
                       sampleCoastHeight(x0 + run * kCell, y0) == sampleCoastHeight(x0, y0))
                    ++run;
            const double x1 = x0 + run * kCell;
            const int32_t material = sand ? kLandSand : kLandGrass;
            std::vector<std::vector<LandCorner>> faces;
            if (run > 1) {
                faces.push_back({sandCorner(x0, y0), sandCorner(x1, y0), sandCorner(x1, y1), sandCorner(x0, y1)});
            } else {
                // Two triangles, as the cell's corners need not lie in a plane.
                faces.push_back({sandCorner(x0, y0), sandCorner(x1, y0), sandCorner(x1, y1)});
                faces.push_back({sandCorner(x0, y0), sandCorner(x1, y1), sandCorner(x0, y1)});
            }
            for (const std::vector<LandCorner>& face : faces) {
                mesh.face(material, face);
                std::vector<Vec3> polygon;
                for (const LandCorner& c : face) polygon.push_back(c.position);
                ground.push_back(std::move(polygon));
            }
            i += run;
        }
    }
}

std::vector<CoastPortal> sampleCoastPortals() {
    // Round the ring counter-clockwise seen from above, so that the coast
    // lies on the left of each piece.
    const Vec3 corners[] = {{kRingMinX, kRingMinY, 0},
                            {kRingMaxX, kRingMinY, 0},
                            {kRingMaxX, kRingMaxY, 0},
                            {kRingMinX, kRingMaxY, 0}};
    std::vector<CoastPortal> portals;
    for (int side = 0; side < 4; ++side) {
        const Vec3 from = corners[side], to = corners[(side + 1) % 4];
        const Vec3 along{to.x - from.x, to.y - from.y, 0};
        const float length = std::hypot(along.x, along.y);
        const int pieces = static_cast<int>(std::lround(length / kPortalPiece));
        for (int k = 0; k < pieces; ++k) {
            const float t0 = static_cast<float>(k) / pieces, t1 = static_cast<float>(k + 1) / pieces;
            portals.push_back({{from.x + along.x * t0, from.y + along.y * t0, 0},
                               {from.x + along.x * t1, from.y + along.y * t1, 0}});
        }
    }
    return portals;
}

std::vector<B3dNode> sampleCoastNodes() {
    std::vector<B3dNode> nodes;
    int k = 0;
    for (const CoastPortal& p : sampleCoastPortals()) {
        const Vec3 middle{(p.from.x + p.to.x) / 2, (p.from.y + p.to.y) / 2, 0};
        // Its face turns into the ring: it is crossed leaving the land's
        // room towards the water.
        const std::string n = std::to_string(k++);
        nodes.push_back(b3d::portal("portal_coast_" + n, std::string(kCoastModule) + ":" + kCoastRoom,
                                    {p.from.x, p.from.y, kPortalLow}, {p.to.x, p.to.y, kPortalHigh},
                                    {middle, kPortalHalfWidth}));
        // Outside the ring: the piece's outward side is its right.
        const float len = std::hypot(p.to.x - p.from.x, p.to.y - p.from.y);
        const Vec3 out{(p.to.y - p.from.y) / len, -(p.to.x - p.from.x) / len, 0};
        nodes.push_back(streamingTrigger(
            "trigger_coast_" + n, kCoastModule,
            {middle.x + out.x * kTriggerOutside, middle.y + out.y * kTriggerOutside, 0}, kTriggerRadius));
    }
    return nodes;
}

bool writeSampleCoastModule(const std::string& folder, const std::string& landModule) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The land's materials first, so that the land drawn here and in the
    // land's rooms indexes one table, then the sea's.
    const std::vector<MapEntry> landTextures = landTextureEntries();
    const std::vector<std::pair<std::string, std::string>> seaLines =
        seaMaterialLines(static_cast<int>(landTextures.size()) + 1);
    B3dWriter scene;
    for (const std::string& name : landMaterialNames()) scene.material(name);
    for (const auto& [name, line] : seaLines) scene.material(name);
    B3dNode room = b3d::room(kCoastRoom);
    // A room draws only its own nodes with its module's materials: the
    // coast's room draws the whole land as the land's rooms do.
    addSampleLandDrawing(room, sampleLandNodes());
    // Back into the land's room through each piece of the ring, crossed
    // outwards: its face turns away from the water.
    int k = 0;
    for (const CoastPortal& p : sampleCoastPortals()) {
        const Vec3 middle{(p.from.x + p.to.x) / 2, (p.from.y + p.to.y) / 2, 0};
        room.add(b3d::portal("portal_" + landModule + "_" + std::to_string(k++),
                             landModule + ":" + kSimWorldRooms[0], {p.to.x, p.to.y, kPortalLow},
                             {p.from.x, p.from.y, kPortalHigh}, {middle, kPortalHalfWidth}));
    }
    // The module stays asked for while the camera is anywhere in the ring.
    const Vec3 centre{(kRingMinX + kRingMaxX) / 2, (kRingMinY + kRingMaxY) / 2, 0};
    room.add(streamingTrigger("trigger_coast_inside", kCoastModule, centre,
                              std::hypot(kRingMaxX - centre.x, kRingMaxY - centre.y) + kTriggerRadius));
    // A vehicle that follows the camera through the portal drives on in
    // this room: its ground is the land's north of the portal, in the
    // group a room's vehicles find by its name ("road" and the room's
    // name from its fifth letter on).
    std::vector<std::vector<Vec3>> north;
    for (const std::vector<Vec3>& polygon : sampleLandGround())
        if (std::any_of(polygon.begin(), polygon.end(), [](const Vec3& p) { return p.y >= kCoastGroundFromY; }))
            north.push_back(polygon);
    room.add(sampleGroundNode("road" + std::string(kCoastRoom).substr(4), north));
    scene.add(std::move(room));
    if (!scene.write((std::filesystem::path(folder) / (std::string(kCoastModule) + ".b3d")).string()))
        return false;
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry(std::string(kCoastModule) + ".plm", worldPlmFile())});
    std::vector<MapEntry> textures = landTextures;
    for (MapEntry& entry : seaTextureEntries()) textures.push_back(std::move(entry));
    map.section("TEXTUREFILES", std::move(textures));
    std::vector<std::pair<std::string, std::string>> lines = landMaterialLines();
    lines.insert(lines.end(), seaLines.begin(), seaLines.end());
    map.materials(lines);
    for (const std::string& file : moduleResourceFiles(kCoastModule))
        if (!map.writeBinary((std::filesystem::path(folder) / file).string())) return false;
    return true;
}

}  // namespace testkit
