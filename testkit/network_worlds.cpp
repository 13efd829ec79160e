#include "testkit/network_worlds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testkit/b3d_writer.h"
#include "testkit/copter_bases.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/sample_coast.h"
#include "testkit/sample_land.h"
#include "testkit/sample_terrain.h"
#include "testkit/session_world.h"
#include "testkit/terrain_file_writer.h"
#include "testkit/vehicle_looks.h"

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
    ok = writeSampleCoastModule(folder.string(), kNetworkWorldModule) && ok;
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

namespace {

// ---- the ball game's pitch

// The scene's materials: the floor, then the goals' frames, the goals'
// floors (where the ball scores) and the boards that light up.
enum BallWorldMaterial { kFloorMaterial, kGoalFrameMaterial, kGoalAreaMaterial, kGoalBoardMaterial };

// The road geometry's surface tag: asphalt.
const TagSpec kAsphalt{1, 1, {}};

// A goal's event: type 2, subtype 2, its flag set, and its data block (the
// points as an int, then the shown node's name with its zero), as words.
TagSpec scoringTag(const BallGoal& goal) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(goal.points), static_cast<uint8_t>(goal.points >> 8),
                                  static_cast<uint8_t>(goal.points >> 16),
                                  static_cast<uint8_t>(goal.points >> 24)};
    bytes.insert(bytes.end(), goal.board.begin(), goal.board.end());
    bytes.push_back(0);
    while (bytes.size() % 4) bytes.push_back(0);
    TagSpec tag{kBallGoalEventType | (kBallGoalEventSubtype << 16), 1, {}};
    for (size_t i = 0; i < bytes.size(); i += 4)
        tag.words.push_back(static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                            static_cast<uint32_t>(bytes[i + 2]) << 16 |
                            static_cast<uint32_t>(bytes[i + 3]) << 24);
    return tag;
}

// A goal's area: from its line `depth` metres outwards, `width` wide.
struct GoalBox {
    float x0, x1, y0, y1;
};
GoalBox goalBox(const BallGoal& g) {
    const float outwards = g.lineX > 0 ? 1.0f : -1.0f;
    const float a = g.lineX, b = g.lineX + outwards * kBallGoalDepth;
    return {std::min(a, b), std::max(a, b), g.centreY - kBallGoalWidth / 2, g.centreY + kBallGoalWidth / 2};
}

// The drawn goal: two posts and a crossbar on its line, the same at its
// back, the area's floor a little above the pitch, and the board over the
// crossbar (a switch: nothing, then lit) facing the pitch.
void addGoalLook(B3dNode& room, const BallGoal& g, int index) {
    const GoalBox b = goalBox(g);
    constexpr float kPost = 0.3f, kHeight = 3.0f, kLift = 0.02f;
    std::vector<Vec3> v;
    std::vector<FaceSpec> faces;
    auto quad = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, int material) {
        const int32_t first = static_cast<int32_t>(v.size());
        v.insert(v.end(), {p0, p1, p2, p3});
        faces.push_back({{first, first + 1, first + 2, first + 3}, material, 1});
        // Both sides show.
        faces.push_back({{first + 3, first + 2, first + 1, first}, material, 1});
    };
    auto bar = [&](Vec3 lo, Vec3 hi) {
        quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
             kGoalFrameMaterial);
        quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
             kGoalFrameMaterial);
        quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z},
             kGoalFrameMaterial);
        quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z},
             kGoalFrameMaterial);
        quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
             kGoalFrameMaterial);
    };
    for (float x : {b.x0, b.x1 - kPost}) {
        bar({x, b.y0, 0}, {x + kPost, b.y0 + kPost, kHeight});
        bar({x, b.y1 - kPost, 0}, {x + kPost, b.y1, kHeight});
        bar({x, b.y0, kHeight}, {x + kPost, b.y1, kHeight + kPost});
    }
    quad({b.x0, b.y0, kLift}, {b.x1, b.y0, kLift}, {b.x1, b.y1, kLift}, {b.x0, b.y1, kLift},
         kGoalAreaMaterial);
    const std::string stem = "goal" + std::to_string(index);
    B3dNode pool = b3d::vertexPool("pool_" + stem, v);
    pool.add(b3d::mesh("mesh_" + stem, faces));
    room.add(std::move(pool));

    const float x = g.lineX > 0 ? b.x1 : b.x0;
    const std::vector<Vec3> board = {
        {x, b.y0, kHeight + 1}, {x, b.y1, kHeight + 1}, {x, b.y1, kHeight + 4}, {x, b.y0, kHeight + 4}};
    B3dNode boardPool = b3d::vertexPool("pool_" + g.board, board);
    boardPool.add(b3d::mesh("mesh_" + g.board,
                            {{{0, 1, 2, 3}, kGoalBoardMaterial, 1}, {{3, 2, 1, 0}, kGoalBoardMaterial, 1}}));
    B3dNode shown = b3d::caseNode(g.board, 2, 0);
    shown.add(std::move(boardPool), 1);
    room.add(std::move(shown));
}

B3dNode ballWorldRoom() {
    constexpr float h = kBallWorldHalfSide;
    B3dNode room = b3d::room(kBallWorldRoom);
    B3dNode pool = b3d::vertexPool("pool_tb_floor", {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}});
    pool.add(b3d::mesh("floor_mesh_tb", {{{0, 1, 2, 3}, kFloorMaterial, 1}}));
    room.add(std::move(pool));
    for (size_t i = 0; i < ballGoals().size(); ++i) addGoalLook(room, ballGoals()[i], static_cast<int>(i));

    // The ground the wheels and the ball stand on. A sweep over the road
    // geometry answers with the first shape it hits, so the goals' areas,
    // which lie on the pitch, come first.
    const std::string road = std::string("road") + (kBallWorldRoom + 4);
    B3dNode proxy = b3d::group(road + "_proxy");
    for (const BallGoal& g : ballGoals()) {
        const GoalBox b = goalBox(g);
        proxy.add(b3d::polygonShape(g.board + "_area",
                                    {{{b.x0, b.y0, 0}, {b.x1, b.y0, 0}, {b.x1, b.y1, 0}, {b.x0, b.y1, 0}}},
                                    scoringTag(g)));
    }
    proxy.add(b3d::polygonShape("ground_tb", {{{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}}, kAsphalt));
    B3dNode geometry = b3d::group(road, {}, road + "_proxy");
    geometry.add(std::move(proxy));
    room.add(std::move(geometry));

    // The balls: roadside objects the station whose turn their number is
    // hosts, resting on the pitch at their kick-off spots. A roadside
    // object's place is its body's, and a ball's body is its centre.
    for (const BallSpot& spot : ballSpots()) {
        Matrix43 at;
        at.row[3] = {spot.x, spot.y, kSampleBallRadius};
        const std::string name = ballObjectName(spot.number);
        room.add(b3d::space("place_" + name, at));
        room.add(b3d::objectRef(name, "place_" + name, kBallModel));
    }
    return room;
}

bool writeBallWorld(const std::filesystem::path& folder) {
    B3dWriter scene;
    scene.material(std::string("floor_") + kBallWorldModule);
    for (const char* m : {"tb_goal_frame", "tb_goal_area", "tb_goal_board"}) scene.material(m);
    scene.add(ballWorldRoom());
    if (!scene.write((folder / (std::string(kBallWorldModule) + ".b3d")).string())) return false;
    auto col = [](const char* look) { return "col " + std::to_string(vehicleLookColour(look).entry + 1); };
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry(std::string(kBallWorldModule) + ".plm", worldPlmFile())});
    map.materials({{std::string("floor_") + kBallWorldModule, "col 2"},
                   {"tb_goal_frame", col("look_paint_white")},
                   {"tb_goal_area", col("look_paint_green")},
                   {"tb_goal_board", col("look_paint_yellow")}});
    for (const std::string& file : moduleResourceFiles(kBallWorldModule))
        if (!map.writeBinary((folder / file).string())) return false;
    return true;
}

}  // namespace

const std::vector<BallGoal>& ballGoals() {
    // Each station's first truck faces a goal along its line with a ball
    // in front of it: player 0 from (-20, -40) east, player 1 from
    // (20, -30) west.
    static const std::vector<BallGoal> goals = {
        {40, -40, 100, "goal_east_board"},
        {-40, -30, 100, "goal_west_board"},
    };
    return goals;
}

const std::vector<BallSpot>& ballSpots() {
    // Numbers 0 and 2: with two stations the host keeps both, so the
    // guest's truck plays the host's ball. Each lies 14 m ahead of its
    // truck's start: a lorry's front (4 m ahead of its middle) and the
    // ball's round reach it only after some 9 m of driving.
    static const std::vector<BallSpot> spots = {{0, -6, -40}, {2, 6, -30}};
    return spots;
}

std::string ballObjectName(int number) {
    char name[24];
    std::snprintf(name, sizeof name, "anmobj%07d", 200000 + 1000 * kBallAONumber + number);
    return name;
}

bool writeNetworkWorlds(const std::string& root, const SimWorldLiveTruck& liveTruck) {
    const std::filesystem::path base(root);
    bool ok = true;
    for (const char* folder : kNetworkWorldFolders) ok = writeWorldFolder(base / folder, liveTruck) && ok;
    const std::filesystem::path ball = base / kBallWorldFolder;
    std::error_code ec;
    std::filesystem::create_directories(ball, ec);
    ok = writeBallWorld(ball) && ok;
    // Every network game's terrain: the hills beside the road to Town BB
    // that single play has in "ENV\".
    return writeTerrainFiles((base / kNetworkTerrainFolder).string(), sampleTerrainSample) && ok;
}

}  // namespace testkit
