// A creation record for a module whose load is under way: the factory waits
// for the load and completes it before it makes the object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "engine/world/module_pump.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/streaming_world.h"
#include "vehicles/placement/world_object_factory.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/traffic/player_sync.h"

namespace {

// 203004 / 1000 gives block 203, one of the classes SetUp registers.
constexpr int32_t kSimVehicle = 203004;

class WorldObjectModuleLoad : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        setWarningLogName("warn.log");
        testkit::StreamingModule module;
        module.name = "ab";
        // Writes the module into the working directory, where the pump's request for "ab" finds
        // it.
        ASSERT_TRUE(testkit::writeStreamingModule(".", module));
        registry = scene.world.anmRegistry();
        for (int block : {100, 101, 203}) registry->addClass(block);
        scene.world.createModulePump();
        pump = scene.world.modulePump();
        ASSERT_NE(pump, nullptr);
    }
    void TearDown() override {
        // The start vehicle is cleared and the tasks are released while the scene is still up; the
        // base teardown follows last.
        setStartVehicle(nullptr);
        scene.world.taskManager().releaseAll();
        registry->reset();
        VehicleWorld::TearDown();
    }

    testkit::RecordingVehicleGameLink link;
    AnmRegistry* registry = nullptr;
    ModulePump* pump = nullptr;
};

TEST_F(WorldObjectModuleLoad, ACreateCompletesTheLoadUnderWayFirst) {
    // Starts the load without finishing it: the pump is busy, and the registry knows "ab" but has
    // it as not wanted.
    pump->request(0, "ab");
    ASSERT_TRUE(pump->busy());
    ASSERT_NE(registry->findStateMod("ab"), nullptr);
    ASSERT_EQ(registry->findStateMod("ab")->state(), qvStateMod::kNotWanted);
    // Nothing in the test runs the pump, so the idle pump and the module found below are the work
    // of this call. The object added proves that it went on to create after the load.
    createWorldObject(&scene.world, "ab", "room_ab", "anmobj0203004", 0, 0, kSimVehicle, qvMatrix(), 9);
    EXPECT_FALSE(pump->busy());
    EXPECT_NE(scene.world.findModule("ab"), nullptr);
    EXPECT_EQ(link.objectsAdded, std::vector<int32_t>{kSimVehicle});
}

}  // namespace
