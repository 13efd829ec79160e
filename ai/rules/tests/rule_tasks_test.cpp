// The rules' handlers reach the regular game's periodic tasks.
#include "ai/rules/rule_tasks.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/periodic_tasks.h"

namespace {

using RuleTasksTest = OrderWorldTest;

TEST_F(RuleTasksTest, FormOrdersRunsAsItsTask) {
    installRuleTaskHandlers();
    AiTaskList list;
    buildPeriodicTasks(list, aiTime(), 1.0);
    list.find("formOrders")->run();
    EXPECT_NE(townAt(TownId(0)).nodes[kOfferSlot].order, nullptr);
    installPeriodicTaskHandlers({});
}

}  // namespace
