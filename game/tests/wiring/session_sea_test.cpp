// The action monitor's sea through the game's link: the module's materials,
// switching on and off, and nothing at all without a sea.
#include <gtest/gtest.h>

#include <string>

#include "engine/task_manager.h"
#include "game/links/monitor_link.h"
#include "game/wiring/session_sea.h"
#include "marine/marine_task.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"

namespace {

// A room with the sea's rain node and foam material in "common".
class SeaRoom : public MarineRoom {
public:
    SeaRoom() {
        common.setMaterialNames({"zero"});
        auto* scene = new qvGroupNode("scene");
        common.addTopLevelNode(scene);
        scene->pushChild(0, new CallbackNode("rain_node"));
    }
    TaskManager* taskManager() override { return &tasks; }
    qvMatrix cameraMatrix() override { return qvMatrix(); }
    float frameStep() override { return 0.1f; }
    RenderContext* renderContext() override { return nullptr; }
    qvCamera* camera() override { return &lens; }
    bool hasForeground() override { return true; }
    qvModule* findModule(const char* name) override {
        return std::string(name) == "common" ? &common : nullptr;
    }
    qvModule* cameraModule() override { return nullptr; }
    qvModule* currentModule() override { return nullptr; }
    float wind() override { return 0; }
    const NetHistory* replay() override { return nullptr; }  // nothing replayed

    TaskManager tasks;
    qvCamera lens;
    qvModule common{"common"};
};

TEST(SessionSea, TheMonitorSwitchesTheSeaAndGivesItTheModulesMaterials) {
    GameMonitorLink link;
    // Between games (and in a world without one) there is no sea.
    EXPECT_FALSE(worldHasSea());
    startSessionSea();
    EXPECT_FALSE(link.hasSeaTask());
    link.seaEnable(1);
    link.seaMaterials(nullptr);

    SeaRoom room;
    startMarineWorld(room);
    ASSERT_TRUE(link.hasSeaTask());
    qvModule bay("be");
    bay.setMaterialNames({"mat_sea0", "mat_horizon"});
    link.seaMaterials(&bay);
    EXPECT_TRUE(marineTask->materialSet());
    link.seaEnable(1);
    EXPECT_TRUE(marineTask->hasSea());
    link.seaDisable(1);
    EXPECT_FALSE(marineTask->hasSea());
    // A module without the materials leaves the sea with none.
    qvModule bare("bf");
    link.seaMaterials(&bare);
    EXPECT_TRUE(marineTask->materialSet());

    // The room's tasks may go first.
    room.tasks.releaseAll();
    endSessionSea();
    EXPECT_FALSE(link.hasSeaTask());
}

}  // namespace
