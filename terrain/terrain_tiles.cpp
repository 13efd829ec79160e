// Reading the height files and deriving the normals.
#include "terrain/terrain_tiles.h"

#include <vector>

#include "engine/dx_errors.h"
#include "engine/math.h"
#include "engine/warning_log.h"
#include "marine/landscape_report.h"
#include "platform/byte_reader.h"
#include "platform/crt.h"

namespace {

// The spacing of the samples for the normals: 3000 / 771.
constexpr float kNormalSpacing = 3.8910506f;
// Normals with both horizontal parts below this are "flat" and jittered.
constexpr float kFlatSlope = 0.1f;

}  // namespace

TerrainTileSet::TerrainTileSet() {
    for (auto& tile : tiles_) tile = std::make_unique<TerrainSample[]>(kTerrainTileSamples);
}

// The size is checked before anything is written, and bytes beyond kTerrainFileBytes are ignored.
// Only heights change, so the normals are stale until computeNormals runs.
bool TerrainTileSet::readTile(int tile, const uint8_t* data, size_t size) {
    if (tile < 0 || tile >= kTerrainFileCount || size < kTerrainFileBytes) return false;
    platform::ByteReader in(data, kTerrainFileBytes);
    TerrainSample* samples = tiles_[tile].get();
    for (int k = 0; k < kTerrainTileSamples; ++k) samples[k].height = terrainSampleHeight(in.u16());
    return true;
}

void TerrainTileSet::load(const TerrainFile* files, int count) {
    if (count != kTerrainFileCount || !files) landscapeFault(kAppErrInvalidParams, {"tdata", 59});
    static constexpr long kStreamLines[kTerrainFileCount] = {64, 69, 74};
    std::vector<uint8_t> bytes(kTerrainFileBytes);
    for (int t = 0; t < kTerrainFileCount; ++t) {
        std::FILE* stream = files[t].stream;
        if (!stream) landscapeFault(kAppErrInvalidParams, {"tdata", kStreamLines[t]});
        std::rewind(stream);
        // A short read is not handled here: readTile refuses the smaller count.
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), stream);
        if (!readTile(t, bytes.data(), got)) {
            const std::string text =
                files[t].path + " is shorter than " + std::to_string(kTerrainFileBytes) + " bytes";
            fatalError(text.c_str());
        }
    }
    // Waits for all three tiles, because neighbours across a block border come from different
    // tiles.
    computeNormals();
}

void TerrainTileSet::computeNormals() {
    const float twoS = 2 * kNormalSpacing;
    for (int i = 0; i < kTerrainGridLast; ++i) {
        for (int j = 0; j < kTerrainGridLast; ++j) {
            // Index 0 has no point before it, so the difference starts at the point itself. The
            // loops end at 770, which keeps j + 1 and i + 1 within the grid.
            const float alongJ = j == 0 ? height(i, 1) - height(i, 0) : height(i, j + 1) - height(i, j - 1);
            const float alongI = i == 0 ? height(0, j) - height(1, j) : height(i - 1, j) - height(i + 1, j);
            // The cross product is proportional to (alongI, -alongJ, twoS), so z is always
            // positive. Ground rising by twoS along i gives a normal leaning evenly between -x and
            // +z.
            qvVector n = normalize(cross(qvVector(0, twoS, alongJ), qvVector(-twoS, 0, alongI)));
            if (n.x > -kFlatSlope && n.x < kFlatSlope && n.y > -kFlatSlope && n.y < kFlatSlope) {
                // Separate statements fix the order of the draws, which a single expression would
                // not. Only flat points use up random numbers.
                const int r1 = platform::crtRand();
                const int r2 = platform::crtRand();
                const int r3 = platform::crtRand();
                const int r4 = platform::crtRand();
                n.x = static_cast<float>(r2 - r1) / platform::kCrtRandMax * 0.5f;
                n.y = static_cast<float>(r4 - r3) / platform::kCrtRandMax * 0.5f;
                n.normalize();
            }
            // Blocks that share a tile write the same samples, and the last grid point visited
            // wins. Later points are unaffected, since the loop reads only heights.
            TerrainSample& s = sampleAt(i, j);
            s.nx = n.x;
            s.ny = n.y;
            s.nz = n.z;
        }
    }
}
