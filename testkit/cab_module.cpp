// The drivers' cab module.
#include "testkit/cab_module.h"

#include <cstdint>

#include "testkit/b3d_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"

namespace testkit {

namespace {

constexpr const char* kModule = "cabines";
constexpr int kDropTextureSide = 64;

// A drop: a small disc, opaque in the middle, fainter at its rim (the
// values' high nibble is the drop's alpha).
std::vector<uint8_t> dropMask(int radius) {
    const int side = 2 * radius + 1;
    std::vector<uint16_t> values(static_cast<size_t>(side) * side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x - radius, dy = y - radius, d2 = dx * dx + dy * dy;
            if (d2 <= radius * radius)
                values[static_cast<size_t>(y) * side + x] = d2 * 2 < radius * radius ? 0xF0 : 0x80;
        }
    return maskFile("MASK", side, side, values);
}

}  // namespace

bool writeCabModule(const std::string& folder, const std::vector<std::string>& resourceFiles) {
    const std::string name = kModule;
    B3dWriter scene;
    scene.material("floor_" + name);
    scene.material("glass");
    const float half = 5;
    B3dNode pool = b3d::vertexPool("pool_" + name,
                                   {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}});
    pool.add(b3d::mesh("floor_mesh_" + name, {{{0, 1, 2, 3}, 0, 1}}));
    B3dNode room = b3d::room("room_" + name);
    room.add(std::move(pool));
    // The glass: its key shows the outside or the inside picture; the rain
    // and the blades hang beside it.
    room.add(b3d::caseNode("GlassKey", 2, 0));
    room.add(b3d::group("rain_node"));
    for (const char* blade : {"Wiper", "Wiper1", "Wiper2"}) {
        room.add(b3d::space(std::string(blade) + "Space"));
        room.add(b3d::group(blade));
    }
    scene.add(std::move(room));
    if (!scene.write(folder + "/" + name + ".b3d")) return false;

    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry(name + ".plm", greyPlmFile())});
    // The drops' layer: a true-colour texture the drops are drawn into,
    // kept in memory ("memfix") since the drops are drawn by the program.
    TgaPicture glass;
    glass.width = glass.height = kDropTextureSide;
    glass.pixels.assign(static_cast<size_t>(kDropTextureSide) * kDropTextureSide * 2, 0);
    map.section("TEXTUREFILES", {fileEntry("txr\\glass.txr memfix", tgaFile(glass))});
    map.section("MASKFILES",
                {fileEntry("txr\\glass_1.msk", dropMask(2)), fileEntry("txr\\glass_2.msk", dropMask(1))});
    map.materials({{"floor_" + name, "col 2"}, {"glass", "tex 1"}});
    for (const std::string& file : resourceFiles)
        if (!map.writeBinary(folder + "/" + file)) return false;
    return true;
}

}  // namespace testkit
