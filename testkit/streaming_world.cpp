// The module files of the streaming fixtures.
#include "testkit/streaming_world.h"

#include <cstdint>

#include "testkit/b3d_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"

namespace testkit {

namespace {

// Writes small world modules as a scene file and a resource file that share the module's name. The
// scene gets a room with a floor, a portal for each neighbour and, if asked for, a trigger; the
// resource file gets the floor's material and, if asked for, a grey colour table whose entry i is
// i, i, i. Portals refer to other modules by name alone, so a neighbour's files can be written
// before or after.
std::vector<uint8_t> greyPalette() {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<uint8_t>(i));
    return plmFile(rgb);
}

// The module name as the trigger's tag word: its bytes, low first.
uint32_t nameWord(const std::string& name) {
    // "ab" gives 0x61 | 0x62 << 8 = 0x6261. Shorter names leave the high bytes zero, and bytes
    // after the fourth are dropped.
    uint32_t word = 0;
    for (size_t i = 0; i < name.size() && i < 4; ++i)
        word |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return word;
}

}  // namespace

B3dNode streamingTrigger(const std::string& name, const std::string& module, Vec3 centre, float radius,
                         bool inside) {
    return b3d::sphereShape(name, centre, radius, inside, {kStreamingTriggerCode, 0, {nameWord(module)}});
}

// Rooms and the portals leading to them both take the name from here, so the two stay matched.
std::string streamingRoom(const std::string& module) {
    return "room_" + module;
}

bool writeStreamingModule(const std::string& folder, const StreamingModule& module) {
    B3dWriter scene;
    scene.material("floor");
    const std::string roomName = streamingRoom(module.name);
    B3dNode room = b3d::room(roomName);
    room.add(b3d::polygonShape("floor_" + module.name,
                               {{{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}}, {1, 0, {}}));
    for (size_t i = 0; i < module.neighbours.size(); ++i) {
        // Successive neighbours get x 10, -10, 20, -20: the sign alternates and the distance grows
        // after each pair.
        const float x = (i % 2 == 0 ? 10.0f : -10.0f) * static_cast<float>(1 + i / 2);
        // The corners' order turns the portal's face outwards: it is
        // crossed leaving the room.
        const float side = x > 0 ? 5.0f : -5.0f;
        room.add(b3d::portal("portal_" + module.name + "_" + module.neighbours[i],
                             module.neighbours[i] + ":" + streamingRoom(module.neighbours[i]), {x, side, 0},
                             {x, -side, 10}));
    }
    if (!module.trigger.empty())
        room.add(streamingTrigger("trigger_" + module.name, module.trigger, {0, 0, 1}, 3, true));
    scene.add(std::move(room));
    // The extra rooms are empty and numbered from 2; no portal made here leads into them.
    for (int i = 0; i < module.extraRooms; ++i) scene.add(b3d::room(roomName + std::to_string(i + 2)));
    if (!scene.write(folder + "/" + module.name + ".b3d")) return false;

    ResourceMapWriter map;
    if (module.palette) map.section("PALETTEFILES", {fileEntry(module.name + ".plm", greyPalette())});
    map.materials({{"floor", "col 3"}});
    return map.writeBinary(folder + "/" + module.name + ".res");
}

bool writeStreamingPair(const std::string& folder) {
    // If "aa" fails, "ab" is not attempted. Only "aa" carries the colour table.
    return writeStreamingModule(folder, {"aa", true, {"ab"}, "ab"}) &&
           writeStreamingModule(folder, {"ab", false, {"aa"}, ""});
}

}  // namespace testkit
