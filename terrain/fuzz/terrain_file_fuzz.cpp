// Height files of any content and length: a whole file is read and a short
// one refused, and whatever samples arrive (repeated to a whole file here)
// give every grid point a height in range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "terrain/terrain_tiles.h"

namespace {

// Three tiles, all read once from a file of zero samples.
TerrainTileSet& readTiles() {
    static TerrainTileSet tiles;
    static bool ready = false;
    if (!ready) {
        const std::vector<uint8_t> zeros(kTerrainFileBytes, 0);
        for (int t = 0; t < kTerrainFileCount; ++t) tiles.readTile(t, zeros.data(), zeros.size());
        ready = true;
    }
    return tiles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TerrainTileSet& tiles = readTiles();
    if (tiles.readTile(0, data, size) != (size >= kTerrainFileBytes)) std::abort();
    // Repeated to a whole file, read into one of the tiles.
    std::vector<uint8_t> file(kTerrainFileBytes, 0);
    for (size_t at = 0; size && at < file.size(); at += size)
        std::memcpy(file.data() + at, data, std::min(size, file.size() - at));
    if (!tiles.readTile(static_cast<int>(size % kTerrainFileCount), file.data(), file.size())) std::abort();
    for (int i = 0; i <= kTerrainGridLast; i += 7)
        for (int j = 0; j <= kTerrainGridLast; j += 11) {
            const float h = tiles.height(i, j);
            if (!(h >= 424.8f && h <= 525.0f)) std::abort();
        }
    return 0;
}
