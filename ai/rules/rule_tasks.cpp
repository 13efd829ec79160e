// The periodic tasks' handlers.
#include "ai/rules/rule_tasks.h"

#include "ai/rules/competition_staging.h"
#include "ai/rules/dealers.h"
#include "ai/rules/economy_tasks.h"
#include "ai/rules/ghosts.h"
#include "ai/rules/lane_changes.h"
#include "ai/rules/present_placement.h"
#include "ai/rules/race_assembly.h"
#include "ai/rules/town_orders.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/periodic_tasks.h"

// Builds a fresh PeriodicTaskHandlers, points its entries at the rule functions and hands the
// whole set over in one call. An entry not assigned here, such as obstaclesTask or markAmbushes,
// is passed on with the struct's default.
void installRuleTaskHandlers() {
    PeriodicTaskHandlers handlers;
    handlers.formOrders = &formOrders;
    handlers.updateRating = &updateRating;
    handlers.updateCompanies = &updateCompanies;
    handlers.expirePlayerOrders = &expirePlayerOrders;
    handlers.expirePresentOrders = &expirePresentOrders;
    handlers.destroyStraySemitrailers = &destroyStraySemitrailers;
    handlers.expireParkedCars = &expireParkedCars;
    handlers.recoverServices = &recoverServices;
    handlers.updatePresents = &updatePresents;
    handlers.provideRacesRegular = &provideRacesRegular;
    handlers.provideCompetitionRegular = &provideCompetitionRegular;
    handlers.updateDealers = &updateDealers;
    handlers.updateGhosts = &updateGhosts;
    handlers.detectJams = &detectJams;
    handlers.changeLanes = &changeLanes;
    installPeriodicTaskHandlers(handlers);
}

// Writes one entry into a set the caller owns and leaves the other hooks as they were, so several
// modules can add to the same set. Installing that set is left to the caller.
void addRuleLifeCycleHooks(LifeCycleHooks& hooks) {
    hooks.placeStartPresents = &placeStartPresents;
}
