// The height files' writer.
#include "testkit/terrain_file_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace testkit {

// Heights spread linearly over the 16-bit range, one step being about 0.0015: 474.9 lies in the
// middle and gives 32767.5, rounded to 32768. Clamping comes before the cast, so a height out of
// range cannot wrap round.
uint16_t terrainSampleFor(double height) {
    const double s = ((height - 474.9) / 100.0 + 0.5) * 65535.0;
    return static_cast<uint16_t>(std::lround(std::clamp(s, 0.0, 65535.0)));
}

// The low byte is pushed first by hand, so the result does not depend on the machine's byte order.
// Sample (r, c) starts at byte 2 * (257 * r + c); (1, 0) is at 514.
std::vector<uint8_t> terrainFileBytes(int tile, const TerrainSampleFunction& sample) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kTerrainFileSize);
    for (int r = 0; r < kTerrainFileSide; ++r) {
        for (int c = 0; c < kTerrainFileSide; ++c) {
            const uint16_t s = sample(tile, r, c);
            bytes.push_back(static_cast<uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<uint8_t>(s >> 8));
        }
    }
    return bytes;
}

bool writeTerrainFiles(const std::string& folder, const TerrainSampleFunction& sample,
                       const TerrainFilesOptions& options) {
    std::error_code ec;
    // The error is not looked at here: without a folder the streams below fail to open, and that
    // makes the result false.
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    for (int tile = 0; tile < 3; ++tile) {
        std::vector<uint8_t> bytes = terrainFileBytes(tile, sample);
        // The minimum keeps a large shortBytes from padding the file with zeros.
        if (tile == options.shortFile) bytes.resize(std::min(options.shortBytes, bytes.size()));
        const std::filesystem::path path =
            std::filesystem::path(folder) / ("terrain" + std::to_string(tile) + ".raw");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // One failure stays in the result, yet the remaining files are still tried.
        ok = static_cast<bool>(out) && ok;
    }
    return ok;
}

uint16_t terrainHills(int tile, int row, int column) {
    (void)tile;
    // Periodic in the file's 257 samples, so that the tiles meet without a
    // step; a valley runs across the middle.
    const double k = 2.0 * 3.14159265358979 / 256.0;
    const double hills = 18.0 * std::sin(row * k) * std::cos(column * k) + 7.0 * std::sin(3 * row * k + 1.0) +
                         5.0 * std::cos(2 * column * k);
    // Not periodic but symmetric about column 128, so columns 0 and 256 still agree.
    const double valley = -12.0 * std::exp(-std::pow((column - 128) / 30.0, 2));
    // The waves add at most 30 either way and the valley takes at most 12, so heights stay within
    // 434 and 506 and are never clamped.
    return terrainSampleFor(476.0 + hills + valley);
}

}  // namespace testkit
