// What the sample world's ambushes lay: the spike strip, the racketeers'
// booth and their mines.
#include "testkit/sample_ambushes.h"

#include <bit>
#include <cstdio>

#include "testkit/land_mesh.h"
#include "testkit/sample_land_textures.h"
#include "testkit/sim_world.h"

namespace testkit {

namespace {

// The event record of a spike strip: its kind, the type word the vehicles
// take, then its ends and its width.
constexpr int32_t kSpikeStripEvent = 31;
constexpr uint32_t kSpikeStripType = 7;
// A strip lies a hand's breadth over the road, so that it shows over the
// asphalt's drawn layers.
constexpr float kStripLift = 0.09f;

// The racketeers' post, where the road descriptions put it, and the row
// of mines their ambush lays across the road north of it.
constexpr float kRacketeerPostX = 1000, kRacketeerPostY = 1420;
constexpr float kRoadsideOffset = 11;
constexpr float kMinesY = 1450;
constexpr float kMineXs[] = {998.5f, 1000.0f, 1001.5f};

// The strip: a dark steel band with a row of spikes standing from it.
void addSpikeStrip(LandMesh& mesh) {
    using S = SampleSpikeStrip;
    const float half = S::width / 2;
    mesh.box({S::x, (S::y0 + S::y1) / 2, kStripLift}, {S::width, S::y1 - S::y0, 0.04f}, 0, kLandMetal,
             kLandMetal);
    constexpr float kSpikeSpacing = 0.35f;
    for (float y = S::y0 + kSpikeSpacing / 2; y < S::y1; y += kSpikeSpacing)
        for (float dx : {-half / 2, half / 2})
            mesh.pyramid({S::x + dx, y, kStripLift + 0.04f}, 0.06f, 0.12f, 3, kLandStripes, kLandMetal);
}

// The racketeers' booth beside the road, dark under a red-and-white
// barrier's arm raised over the verge.
void addRacketeerPost(LandMesh& mesh) {
    const float x = kRacketeerPostX + kRoadsideOffset, y = kRacketeerPostY;
    mesh.box({x, y, 0}, {2.4f, 2.0f, 2.4f}, 0, kLandWallBrick, kLandRoof);
    mesh.box({x - 3.0f, y, 1.0f}, {3.6f, 0.2f, 0.2f}, 0, kLandStripes, kLandStripes);
    mesh.box({x - 5.0f, y, 0}, {0.2f, 0.2f, 1.0f}, 0, kLandMetal, kLandMetal);
}

// A case node of two children: nothing (off) and `on`.
B3dNode ambushSwitch(const std::string& name, std::vector<B3dNode> on) {
    B3dNode node = b3d::caseNode(name, 2, 0);
    node.lists.resize(2);
    for (B3dNode& child : on) node.add(std::move(child), 1);
    return node;
}

}  // namespace

const char* sampleDrivenRoom() {
    return kSimWorldRooms[0];
}

std::vector<SampleMine> sampleRacketeerMines() {
    std::vector<SampleMine> mines;
    int number = 1;
    for (float x : kMineXs) {
        char node[16];
        std::snprintf(node, sizeof node, "anmobj0001%03d", number);
        mines.push_back({node, number, x, kMinesY});
        ++number;
    }
    return mines;
}

std::vector<B3dNode> sampleAmbushSwitchNodes(const std::string& room) {
    std::vector<B3dNode> nodes;
    if (room == sampleDrivenRoom()) {
        using S = SampleSpikeStrip;
        LandMesh mesh(std::string(S::kSwitch) + "_strip");
        addSpikeStrip(mesh);
        std::vector<B3dNode> on = mesh.nodes();
        const Vec3 p1{S::x, S::y0, 0}, p2{S::x, S::y1, 0};
        const std::vector<uint32_t> words = {kSpikeStripType,
                                             std::bit_cast<uint32_t>(p1.x),
                                             std::bit_cast<uint32_t>(p1.y),
                                             std::bit_cast<uint32_t>(p1.z),
                                             std::bit_cast<uint32_t>(p2.x),
                                             std::bit_cast<uint32_t>(p2.y),
                                             std::bit_cast<uint32_t>(p2.z),
                                             std::bit_cast<uint32_t>(S::width)};
        on.push_back(b3d::sphereShape(std::string(S::kSwitch) + "_spikes", {S::x, (S::y0 + S::y1) / 2, 0},
                                      S::kEventRadius, false,
                                      TagSpec{kSpikeStripEvent, S::kObjectId, words}));
        nodes.push_back(ambushSwitch(S::kSwitch, std::move(on)));
    }
    if (room == sampleDrivenRoom()) {
        LandMesh mesh(std::string(kSampleRacketeerSwitch) + "_booth");
        addRacketeerPost(mesh);
        nodes.push_back(ambushSwitch(kSampleRacketeerSwitch, mesh.nodes()));
    }
    return nodes;
}

}  // namespace testkit
