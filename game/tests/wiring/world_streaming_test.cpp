// The world's camera in a new game on the sample world: the world view
// takes the common module's camera and, since it starts in no room, a
// background loader; the player's viewer places the camera at the truck
// every frame, and the streaming triggers at its place load the modules
// near the player: set down at a town, the truck brings the police
// helicopters' bases around it in, and their helicopters fly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/math.h"
#include "engine/world/module_pump.h"
#include "game/tests/sample_session_fixture.h"
#include "game/wiring/player_session_wiring.h"
#include "render/camera.h"
#include "render/node.h"
#include "testkit/copter_bases.h"
#include "testkit/sim_world.h"
#include "vehicles/helicopters/copter_fleet.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

using sample_session::SampleSessionTest;

// Frames a town's bases (up to three) may take to load, one after the other.
constexpr int kBaseLoadFrames = 600;

int helicoptersFlying() {
    int count = 0;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) count += v->helicopter ? 1 : 0;
    return count;
}

class WorldStreamingTest : public SampleSessionTest {
protected:
    // Runs frames until the bases `modules` are loaded; the loader's
    // worker gets a moment while it reads.
    bool framesUntilLoaded(const std::vector<std::string>& modules) {
        GameWorld* world = app->world();
        for (int frame = 0; frame < kBaseLoadFrames; ++frame) {
            bool all = true;
            for (const std::string& m : modules) all = all && world->findModule(m.c_str()) != nullptr;
            if (all) return true;
            frames(1);
            if (const ModulePump* pump = world->modulePump(); pump && pump->busy() && !pump->done())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // In the road node's room, a metre over it.
    static void setTruckDownAt(_Vehicle& truck, const std::string& node) {
        qvMatrix there = truck.getM();
        qvNode* room = truck.getRoom();
        for (const testkit::SimNode& n : testkit::simWorldNodes()) {
            if (n.name != node) continue;
            there.row[3] = qvVector(static_cast<float>(n.x), static_cast<float>(n.y), 1);
            room = findNodeIn(nullptr, n.room.c_str());
        }
        ASSERT_NE(room, nullptr) << node;
        truck.place(room, there, 0);
    }
    static std::vector<std::string> basesAround(const std::string& entry) {
        std::vector<std::string> modules;
        const std::vector<testkit::SimNode> nodes = testkit::simWorldNodes();
        for (const testkit::CopterBaseTrigger& t : testkit::copterBaseTriggers())
            for (const testkit::SimNode& n : nodes)
                if (n.name == entry && n.x == t.x && n.y == t.y) modules.push_back(t.module);
        return modules;
    }
};

TEST_F(WorldStreamingTest, TheCameraFollowsTheTruckAndItsTriggersLoadTheBasesNearIt) {
    startNewGame();
    GameWorld* world = app->world();
    ASSERT_NE(world->camera(), nullptr) << "the common module's camera is the world's";
    ASSERT_NE(world->modulePump(), nullptr) << "a camera that starts in no room streams";
    _Vehicle* truck = playerVehicle();
    ASSERT_NE(truck, nullptr) << warnings();
    const std::vector<std::string> townA = basesAround("aa_entry");
    const std::vector<std::string> townB = basesAround("bb_entry");
    const std::vector<std::string> townC = basesAround("cc_entry");
    ASSERT_EQ(townA.size(), 1u);
    ASSERT_EQ(townB.size(), 2u);
    ASSERT_EQ(townC.size(), 3u);

    // At the start town: the viewer keeps the camera in the truck's room,
    // near the truck, which brings the start town's base in, and only it.
    frames(20);
    EXPECT_EQ(world->camera()->root, truck->getRoom());
    EXPECT_LT(length(world->cameraPoint - truck->getM().row[3]), 50.0f);
    EXPECT_EQ(helicopterCount(), 6);
    ASSERT_TRUE(framesUntilLoaded(townA)) << warnings();
    for (const std::string& m : townB) EXPECT_EQ(world->findModule(m.c_str()), nullptr) << m;
    EXPECT_EQ(helicoptersFlying(), 1);

    // Set down at each of the other towns, the truck brings its bases in.
    setTruckDownAt(*truck, "bb_entry");
    ASSERT_TRUE(framesUntilLoaded(townB)) << warnings();
    for (const std::string& m : townC) EXPECT_EQ(world->findModule(m.c_str()), nullptr) << m;
    EXPECT_EQ(helicoptersFlying(), 3);
    setTruckDownAt(*truck, "cc_entry");
    ASSERT_TRUE(framesUntilLoaded(townC)) << warnings();
    for (const std::string& m : townB) EXPECT_NE(world->findModule(m.c_str()), nullptr) << m;
    EXPECT_EQ(helicoptersFlying(), 6);
    EXPECT_EQ(warnings().find("FATAL"), std::string::npos) << warnings();
}

}  // namespace
