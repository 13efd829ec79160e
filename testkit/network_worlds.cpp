#include "testkit/network_worlds.h"

#include <filesystem>
#include <fstream>

#include "testkit/copter_bases.h"
#include "testkit/sample_land.h"
#include "testkit/sample_terrain.h"
#include "testkit/session_world.h"
#include "testkit/terrain_file_writer.h"

namespace testkit {

namespace {

// The half side of the ball world's floor: room for eight trucks 20 m to
// either side of its middle, and to drive.
constexpr float kBallWorldHalfSide = 300;

// A world folder: the session's world module with its props, the rooms of
// the simulation's roads with the land drawn in them (roads, hills, trees,
// towns) as single play has it, in the module "tr", the helicopters' bases, the road file and
// the world's data files.
bool writeWorldFolder(const std::filesystem::path& folder, const SimWorldLiveTruck& liveTruck) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = writeSessionWorldModule(folder.string());
    ok = writeSampleLandModule(folder.string(), kNetworkWorldModule) && ok;
    ok = simWorldRoads(kNetworkWorldModule).save((folder / kSimWorldRoadFile).string()) && ok;
    // The bases the roads' rooms ask for (no helicopters fly in a network
    // game, but the triggers load their modules all the same).
    ok = writeCopterBases(folder.string()) && ok;
    for (const SimWorldFile& f : simWorldFolderFiles(liveTruck, kNetworkWorldModule)) {
        std::ofstream out(folder / f.name, std::ios::binary | std::ios::trunc);
        out << f.text;
        ok = static_cast<bool>(out) && ok;
    }
    return ok;
}

}  // namespace

bool writeNetworkWorlds(const std::string& root, const SimWorldLiveTruck& liveTruck) {
    const std::filesystem::path base(root);
    bool ok = true;
    for (const char* folder : kNetworkWorldFolders) ok = writeWorldFolder(base / folder, liveTruck) && ok;
    const std::filesystem::path ball = base / kBallWorldFolder;
    std::error_code ec;
    std::filesystem::create_directories(ball, ec);
    std::vector<B3dNode> rooms;
    rooms.push_back(roadRoom(kBallWorldRoom, kBallWorldHalfSide));
    ok = writeRoadModule(ball.string(), kBallWorldModule, std::move(rooms)) && ok;
    // Every network game's terrain: the hills beside the road to Town BB
    // that single play has in "ENV\".
    return writeTerrainFiles((base / kNetworkTerrainFolder).string(), sampleTerrainSample) && ok;
}

}  // namespace testkit
