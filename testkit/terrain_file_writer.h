// Builds the terrain's height files ("terrain0.raw" … "terrain2.raw") for
// tests and the sample world: 257 × 257 little-endian 16-bit samples each,
// row r along the grid's x index, from a height function; any file can be
// cut short on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

inline constexpr int kTerrainFileSide = 257;
inline constexpr size_t kTerrainFileSize = 2 * kTerrainFileSide * kTerrainFileSide;

// The sample of file `tile` at (row, column).
using TerrainSampleFunction = std::function<uint16_t(int tile, int row, int column)>;

// The sample that stands for a height (424.9 … 524.9; clamped).
uint16_t terrainSampleFor(double height);

// One file's bytes.
std::vector<uint8_t> terrainFileBytes(int tile, const TerrainSampleFunction& sample);

struct TerrainFilesOptions {
    // File 0 … 2 cut to `shortBytes` bytes; -1 for none.
    int shortFile = -1;
    size_t shortBytes = 0;
};

// Writes the three files into `folder` (created when missing). False when a
// file cannot be written.
bool writeTerrainFiles(const std::string& folder, const TerrainSampleFunction& sample,
                       const TerrainFilesOptions& options = {});

// Rolling hills with a valley, the same in every file: what the sample
// world's terrain looks like.
uint16_t terrainHills(int tile, int row, int column);

}  // namespace testkit
