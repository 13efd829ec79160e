// The drivers' cab module.
#include "testkit/cab_module.h"

#include <cstdint>

#include "testkit/b3d_writer.h"
#include "testkit/overlay_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"

namespace testkit {

namespace {

constexpr const char* kModule = "cabines";
constexpr int kDropTextureSide = 64;
// The police helicopter's model, which the game looks up by name.
constexpr const char* kCopterModel = "k50";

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

// The police helicopter's model: a body of two boxes (cabin and tail) with
// the keys of its search, blink and steady lights and of its two guns.
B3dNode copterModel() {
    B3dNode model = b3d::group(kCopterModel, {{0, 0, 0}, 8});
    const std::vector<Vec3> corners = {{-1.2f, -2, -1}, {1.2f, -2, -1}, {1.2f, 2, -1},    {-1.2f, 2, -1},
                                       {-1.2f, -2, 1},  {1.2f, -2, 1},  {1.2f, 2, 1},     {-1.2f, 2, 1},
                                       {-0.3f, -7, 0},  {0.3f, -7, 0},  {0.3f, -2, 0.4f}, {-0.3f, -2, 0.4f}};
    B3dNode pool = b3d::vertexPool(std::string(kCopterModel) + "_pool", corners);
    pool.add(b3d::mesh(std::string(kCopterModel) + "_body", {{{0, 1, 2, 3}, 0, 1},
                                                             {{4, 5, 6, 7}, 0, 1},
                                                             {{0, 1, 5, 4}, 0, 1},
                                                             {{2, 3, 7, 6}, 0, 1},
                                                             {{8, 9, 10, 11}, 0, 1}}));
    model.add(std::move(pool));
    for (const char* key : {"SearchLightKey", "BlinkLightKey", "StaticLightKey", "GunLeftKey", "GunRightKey"})
        model.add(b3d::caseNode(key, 2, 0));
    return model;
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
    room.add(copterModel());
    scene.add(std::move(room));
    if (!scene.write(folder + "/" + name + ".b3d")) return false;
    // The helicopter's cluster, which sizes a helicopter in the world's
    // budget.
    OverlayWriter overlays;
    overlays.cluster(std::string(kCopterModel) + "_car_cl", {});
    for (const std::string& file : resourceFiles)
        if (!overlays.write(folder + "/" + file.substr(0, file.size() - 3) + "ovl")) return false;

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
