// The sample world's height-file terrain and its place.
#include "testkit/sample_terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "terrain/terrain_tiles.h"
#include "testkit/sample_land.h"
#include "testkit/sample_towns.h"
#include "testkit/terrain_file_writer.h"

namespace testkit {

namespace {

// The terrain's own frame: its square's centre and side, its grid of
// 3 × 256 steps.
constexpr float kTerrainCentreX = 3550, kTerrainCentreY = -4500, kTerrainSide = 3000;
// 3000 / 768 = 3.90625, which a float holds exactly, so 768 steps add up to the full side without
// drift.
constexpr float kGridStep = kTerrainSide / 768;
// An index, not a count: 768 steps have 769 points, 0 to 768, along each axis.
constexpr int kLastGridPoint = 768;
constexpr int kSide = kTerrainFileSide;
// Hills rise from this far beside a road or a town and stand full this
// much farther out; they fall to the roads' level at every block's edge,
// where blocks of different files meet.
constexpr double kTerrainFlatBeside = 40, kTerrainHillRise = 160, kEdgeFall = 24;
constexpr double kHighestHill = 60;

// Eases from 0 to 1 with level ends, so slopes begin and finish without a crease; t outside 0 to 1
// is held at the nearer end.
double terrainSmoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The rolling hills of file `tile` before they fall to the roads.
double hillsOf(int tile, int row, int column) {
    // One full wave per 256 samples. Each sine below takes a whole multiple of it, so the pattern
    // repeats every 256 rows or columns; `tile` only shifts the phases, which gives each file its
    // own hills.
    const double k = 2.0 * 3.14159265358979 / 256.0;
    const double h = 26 + 14 * std::sin(2 * row * k + tile) * std::cos(3 * column * k - 0.7 * tile) +
                     10 * std::sin(5 * (row + column) * k + 2 * tile) +
                     6 * std::cos(7 * row * k - 4 * column * k);
    // The waves add at most 30 either way to 26, a span of -4 to 56, so the lower bound is what
    // keeps a valley from dipping under the roads' level.
    return std::clamp(h, 0.0, kHighestHill);
}

double worldX(int i) {
    return kSampleTerrainMinX + i * static_cast<double>(kGridStep);
}
double worldY(int j) {
    return kSampleTerrainMinY + j * static_cast<double>(kGridStep);
}

// Every file's heights over the roads' level, per sample.
struct TerrainReliefs {
    std::array<std::vector<float>, kTerrainFileCount> tile;
    // Works in two passes, because several grid points can read the same sample: the first finds
    // the least road distance for each sample, the second turns it into a height. Setting heights
    // during the first pass would let a hill stand on a road that a later grid point brings near.
    TerrainReliefs() {
        for (auto& t : tile) t.assign(static_cast<size_t>(kSide) * kSide, 0.0f);
        // The nearest road or town to each sample over all the grid points
        // that read it.
        std::array<std::vector<double>, kTerrainFileCount> nearest;
        for (auto& n : nearest) n.assign(static_cast<size_t>(kSide) * kSide, 1e30);
        for (int i = 0; i <= kLastGridPoint; ++i)
            for (int j = 0; j <= kLastGridPoint; ++j) {
                const double x = worldX(i), y = worldY(j);
                // A point near a town counts as distance 0, which keeps it flat however far the
                // next road is.
                const double d = nearSampleTown(x, y) ? 0 : distanceToSampleRoad(x, y);
                double& n = nearest[TerrainTileSet::tileOf(i, j)][index(i % kSide, j % kSide)];
                n = std::min(n, d);
            }
        for (int t = 0; t < kTerrainFileCount; ++t)
            for (int r = 0; r < kSide; ++r)
                for (int c = 0; c < kSide; ++c) {
                    // The last block's last samples lie on the square's
                    // high edges (grid 766 … 768): level there too.
                    const double edge = std::max(0, std::min({r, kSide - 3 - r, c, kSide - 3 - c}));
                    // Both factors must be above 0 for a hill to show. A sample 120 from the
                    // nearest road gives (120 - 40) / 160 = 0.5, eased to 0.5; if it also lies 12
                    // samples inside the block's edge, the second factor is 0.5 too and a quarter
                    // of the hill remains.
                    const double rise = terrainSmoothStep((nearest[t][index(r, c)] - kTerrainFlatBeside) / kTerrainHillRise) *
                                        terrainSmoothStep(edge / kEdgeFall);
                    tile[t][index(r, c)] = static_cast<float>(rise * hillsOf(t, r, c));
                }
    }
    static size_t index(int r, int c) { return static_cast<size_t>(r) * kSide + c; }
    // Takes grid points of the whole square, not samples of a file; indices beyond the square read
    // its edge.
    float at(int i, int j) const {
        i = std::clamp(i, 0, kLastGridPoint);
        j = std::clamp(j, 0, kLastGridPoint);
        return tile[TerrainTileSet::tileOf(i, j)][index(i % kSide, j % kSide)];
    }
};

// Built at the first call and kept, since the constructor tests some 590,000 grid points against
// the towns and roads.
const TerrainReliefs& reliefs() {
    static const TerrainReliefs r;
    return r;
}

}  // namespace

bool insideSampleTerrain(double x, double y) {
    return x >= kSampleTerrainMinX && x <= kSampleTerrainMaxX && y >= kSampleTerrainMinY &&
           y <= kSampleTerrainMaxY;
}

// Height over the roads' level, blended between the four grid points around (x, y); a place
// outside the square gets the height of the nearest edge.
float sampleTerrainRelief(double x, double y) {
    const double u = std::clamp((x - kSampleTerrainMinX) / kGridStep, 0.0, double(kLastGridPoint));
    const double v = std::clamp((y - kSampleTerrainMinY) / kGridStep, 0.0, double(kLastGridPoint));
    // Capped one short of the last point so that i + 1 exists: on the high edge i is 767 and fu is
    // 1, which yields point 768 itself.
    const int i = std::min(static_cast<int>(u), kLastGridPoint - 1);
    const int j = std::min(static_cast<int>(v), kLastGridPoint - 1);
    const double fu = u - i, fv = v - j;
    const TerrainReliefs& r = reliefs();
    const double low = r.at(i, j) + fu * (r.at(i + 1, j) - r.at(i, j));
    const double high = r.at(i, j + 1) + fu * (r.at(i + 1, j + 1) - r.at(i, j + 1));
    return static_cast<float>(low + fv * (high - low));
}

// Rows run along x and columns along y, as the reliefs are indexed. Unlike the relief, the result
// includes the roads' level; indices out of range give level ground.
uint16_t sampleTerrainSample(int tile, int row, int column) {
    const TerrainReliefs& r = reliefs();
    if (tile < 0 || tile >= kTerrainFileCount || row < 0 || row >= kSide || column < 0 || column >= kSide)
        return terrainSampleFor(kSampleTerrainRoadLevel);
    return terrainSampleFor(kSampleTerrainRoadLevel + r.tile[tile][TerrainReliefs::index(row, column)]);
}

void addSampleTerrainHoles(LandMesh& mesh, int32_t material) {
    // The terrain's first and last cells of 256 steps: its low and its
    // high corner.
    constexpr float kHole = 256 * kGridStep, kCell = 50, kTile = 16;
    const float corners[2][2] = {{kSampleTerrainMinX, kSampleTerrainMinY},
                                 {kSampleTerrainMaxX - kHole, kSampleTerrainMaxY - kHole}};
    auto corner = [](float x, float y) {
        // Texture coordinates come from the world position, so the picture runs on unbroken from
        // cell to cell, repeating every 16 units.
        return LandCorner{{x, y, sampleTerrainRelief(x, y)}, x / kTile, y / kTile};
    };
    for (const auto& c : corners) {
        // 1000 / 50 = 20 cells a side, two triangles each, so 800 faces for each corner square.
        const int cells = static_cast<int>(kHole / kCell);
        for (int a = 0; a < cells; ++a)
            for (int b = 0; b < cells; ++b) {
                const float x0 = c[0] + a * kCell, y0 = c[1] + b * kCell;
                const float x1 = x0 + kCell, y1 = y0 + kCell;
                mesh.face(material, {corner(x0, y0), corner(x1, y0), corner(x1, y1)});
                mesh.face(material, {corner(x0, y0), corner(x1, y1), corner(x0, y1)});
            }
    }
}

// Appends to `ground` and leaves what it already holds.
void addSampleTerrainGround(std::vector<std::vector<Vec3>>& ground) {
    constexpr float kCell = 50;
    const int cellsX = static_cast<int>((kSampleTerrainMaxX - kSampleTerrainMinX) / kCell);
    const int cellsY = static_cast<int>((kSampleTerrainMaxY - kSampleTerrainMinY) / kCell);
    auto corner = [](float x, float y) { return Vec3{x, y, sampleTerrainRelief(x, y)}; };
    for (int a = 0; a < cellsX; ++a)
        for (int b = 0; b < cellsY; ++b) {
            const float x0 = kSampleTerrainMinX + a * kCell, y0 = kSampleTerrainMinY + b * kCell;
            const Vec3 p00 = corner(x0, y0), p10 = corner(x0 + kCell, y0),
                       p11 = corner(x0 + kCell, y0 + kCell), p01 = corner(x0, y0 + kCell);
            // Cells whose four corners all lie under 0.2 add no triangles, which leaves out the
            // level land along roads and in towns.
            if (std::max({p00.z, p10.z, p11.z, p01.z}) < 0.2f) continue;
            ground.push_back({p00, p10, p11});
            ground.push_back({p00, p11, p01});
        }
}

std::vector<B3dNode> sampleTerrainNodes(const std::string& room, bool withTreeRoom) {
    Matrix43 place;
    // Moves the terrain's own low corner, (3550 - 1500, -4500 - 1500) = (2050, -6000), onto the
    // sample square's, and lowers it by the roads' level so that road height lands at z = 0,
    // matching sampleTerrainRelief.
    place.row[3] = {kSampleTerrainMinX - (kTerrainCentreX - kTerrainSide / 2),
                    kSampleTerrainMinY - (kTerrainCentreY - kTerrainSide / 2), -kSampleTerrainRoadLevel};
    const std::string space = "terrain_place_" + room;
    std::vector<B3dNode> nodes;
    nodes.push_back(b3d::space(space, place));
    // In the terrain's own frame, before the move. The radius of 2250 exceeds the square's half
    // diagonal of about 2121, so the corners lie inside.
    const Sphere whole{{kTerrainCentreX, kTerrainCentreY, kSampleTerrainRoadLevel + 30},
                       kTerrainSide * 0.75f};
    B3dNode group = b3d::spaceGroup("terrain_" + room, space, "", whole);
    group.add(b3d::callback(room + "_terrain", "", "$$GeneratorOfTerrain", {}, whole));
    nodes.push_back(std::move(group));
    // Shares the space node above by its name, so both groups get the same placement.
    if (withTreeRoom) nodes.push_back(b3d::spaceGroup("room_aa_000", space, "", whole));
    return nodes;
}

}  // namespace testkit
