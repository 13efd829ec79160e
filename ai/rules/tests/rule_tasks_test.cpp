// The rules' handlers reach the regular game's periodic tasks.
#include "ai/rules/rule_tasks.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/periodic_tasks.h"
#include "ai/world/road_network.h"
#include "ai/world/world_registries.h"

namespace {

using RuleTasksTest = OrderWorldTest;

// Installs the rules' handlers, builds the periodic task list from them and runs two tasks by
// name, checking each by what it leaves in the world: an order on a town's node, then a present in
// the list.
TEST_F(RuleTasksTest, FormOrdersAndUpdatePresentsRunAsTheirTasks) {
    installRuleTaskHandlers();
    AiTaskList list;
    buildPeriodicTasks(list, aiTime(), 1.0);
    list.find("formOrders")->run();
    EXPECT_NE(townAt(TownId(0)).nodes[kOfferSlot].order, nullptr);
    // One place for fuel, far from the live player.
    nodeAt(node("t3")).setName("pos_hidden_t3");
    worldTables().entityKinds.push_back(std::make_unique<EntityKind>());
    worldTables().entityKinds.back()->entityKind = kEntityFuel;
    // The hidden place t3 lies at x = 300, so the player is 4,700 m from it.
    livePlayer(0.0).coordinates = dvector3(5000.0, 0.0, 0.0);
    list.find("updatePresents")->run();
    EXPECT_EQ(presentList().size(), 1u);
    presentList().clear();
    worldTables().entityKinds.clear();
    installPeriodicTaskHandlers({});
}

}  // namespace
