// The terrain's heights: three height files ("terrain0.raw", "terrain1.raw",
// "terrain2.raw"), each 257 × 257 little-endian 16-bit samples with no
// header, tiled over a grid of 772 × 772 points (indices 0 … 771), and a
// unit normal for every sample, all computed once at load.
//
// Sample (r, c) of a file lies at byte 2·(257·r + c); rows run along the
// grid's x index. Grid point (i, j) reads sample (i mod 257, j mod 257) of
// the tile its 257-wide block chooses: tile 0 fills the band along the
// anti-diagonal of the 3 × 3 blocks, tile 1 that band's two outer corners
// (and the index 771 just past the data), tile 2 repeats in the six other
// blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

inline constexpr int kTerrainTileSide = 257;
inline constexpr int kTerrainTileSamples = kTerrainTileSide * kTerrainTileSide;
inline constexpr size_t kTerrainFileBytes = 2 * static_cast<size_t>(kTerrainTileSamples);  // 132,098
inline constexpr int kTerrainFileCount = 3;
inline constexpr int kTerrainGridLast = 771;

// A sample's height: (s × 1/65535 − 0.5) × 100 + 474.9, so 424.9 … 524.9.
inline float terrainSampleHeight(uint16_t s) {
    return (static_cast<float>(s) * 1.5259022e-05f - 0.5f) * 100.0f + 474.9f;
}

struct TerrainSample {
    float height = 0;
    float nx = 0, ny = 0, nz = 0;
};

// One height file's samples, kTerrainTileSide square, row-major: sample
// (r, c) is number kTerrainTileSide × r + c.
using TerrainTile = std::unique_ptr<TerrainSample[]>;

// An open height file and the path it was opened from (for reports).
struct TerrainFile {
    std::FILE* stream = nullptr;
    std::string path;
};

class TerrainTileSet {
public:
    // Three zeroed tiles.
    TerrainTileSet();

    // Reads the three tiles from the files (each from its start) and
    // computes the normals. A count other than 3 or a missing stream is a
    // fatal report, as is a file shorter than its 132,098 bytes (naming
    // it); nothing past a file's samples is read.
    void load(const TerrainFile* files, int count);

    // The heights of one tile from a file's bytes; false (the tile left as
    // it was) when fewer than kTerrainFileBytes are given.
    bool readTile(int tile, const uint8_t* data, size_t size);
    // Every grid point's normal from the heights around it; flat ground gets
    // a jitter from the C runtime's generator in its current state.
    void computeNormals();

    // The tile grid point (i, j) reads; i and j in 0 … 771.
    static int tileOf(int i, int j) {
        const int bi = i / kTerrainTileSide;
        const int bj = j / kTerrainTileSide;
        if (bi == 3 || bj == 3) return 1;
        if (bi + bj != 2) return 2;
        if (bi == 1) return 0;
        if (bi == 0) return j - i < 514 ? 0 : 1;
        return i - j < 514 ? 0 : 1;
    }
    const TerrainSample& at(int i, int j) const {
        return tiles_[tileOf(i, j)][(i % kTerrainTileSide) * kTerrainTileSide + j % kTerrainTileSide];
    }
    float height(int i, int j) const { return at(i, j).height; }

private:
    TerrainSample& sampleAt(int i, int j) {
        return tiles_[tileOf(i, j)][(i % kTerrainTileSide) * kTerrainTileSide + j % kTerrainTileSide];
    }
    TerrainTile tiles_[kTerrainFileCount];
};
