// The height-file terrain of the sample world, placed beside the road from
// Town AA to Town BB. The terrain's square always lies at x 2050 … 5050,
// y -6000 … -3000 about 425 m up in its own frame; the land module puts
// that frame under a space that moves it to x -400 … 2600, y -3100 … -100
// with its road level at height 0, so that the player drives past its
// hills. The three height files tile the square in 3 × 3 blocks that share
// their heights, so each file is flat wherever any block that reads it
// meets a road or a town, and rises into wooded hills elsewhere; the two
// blocks the terrain leaves out are drawn by the module itself. The wheels
// stand on the module's polygons over the terrain's hills, as they do on
// the module's own hills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/b3d_writer.h"
#include "testkit/land_mesh.h"

namespace testkit {

// The terrain's place in the world.
inline constexpr float kSampleTerrainMinX = -400, kSampleTerrainMaxX = 2600;
inline constexpr float kSampleTerrainMinY = -3100, kSampleTerrainMaxY = -100;
// The height files' height that lies at the roads' level; vegetation grows
// on hills above 467, none on the flat ground between 457 and 467.
inline constexpr float kSampleTerrainRoadLevel = 460;

// Whether (x, y) lies in the terrain's square.
bool insideSampleTerrain(double x, double y);
// The terrain's ground height over the roads' level at (x, y) of the world
// (inside its square).
float sampleTerrainRelief(double x, double y);

// The sample of height file `tile` at (row, column).
uint16_t sampleTerrainSample(int tile, int row, int column);

// The two square blocks the terrain leaves out, as the module draws them:
// faces following the terrain's heights.
void addSampleTerrainHoles(LandMesh& mesh, int32_t material);

// The ground the wheels stand on over the terrain's square: its hills as
// polygons of 50 m cells following the terrain's heights (flat cells are
// left to the module's flat ground).
void addSampleTerrainGround(std::vector<std::vector<Vec3>>& ground);

// The nodes a land room adds for the terrain: the space that places it, and
// under it the terrain's drawing callback; `withTreeRoom`
// adds the group the terrain hangs its trees' collision nodes in
// ("room_aa_000").
std::vector<B3dNode> sampleTerrainNodes(const std::string& room, bool withTreeRoom);

}  // namespace testkit
