// The periodic tasks' handlers.
#include "ai/rules/rule_tasks.h"

#include "ai/rules/present_placement.h"
#include "ai/rules/town_orders.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/periodic_tasks.h"

void installRuleTaskHandlers() {
    PeriodicTaskHandlers handlers;
    handlers.formOrders = &formOrders;
    handlers.updatePresents = &updatePresents;
    installPeriodicTaskHandlers(handlers);
}

void addRuleLifeCycleHooks(LifeCycleHooks& hooks) {
    hooks.placeStartPresents = &placeStartPresents;
}
