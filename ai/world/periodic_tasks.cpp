// The regular game's periodic tasks.
#include "ai/world/periodic_tasks.h"

#include <cmath>

#include "ai/world/ai_cycle.h"

namespace {

// Builds the regular game's task list from a fixed table that pairs names and periods with members
// of the installed handler set. Each task gets its handler when the list is built, so handlers
// must be installed before buildPeriodicTasks; a later installation does not reach tasks already
// made.
PeriodicTaskHandlers installedHandlers;

// Periods that depend on the game are computed where the list is built.
constexpr double kGhostPeriod = -1.0;
// Both markers are negative so that they cannot be mistaken for a real period.
constexpr double kDrawnPeriod = -2.0;

struct PeriodicTaskEntry {
    const char* name;
    double period;
    // Names a member of the handler set, not a function, so the table can be constant while the
    // handlers are installed at run time.
    AiTask::Handler PeriodicTaskHandlers::*handler;
};

constexpr PeriodicTaskEntry kPeriodicTasks[] = {
    {"formOrders", 10.0, &PeriodicTaskHandlers::formOrders},
    {"updateRating", 8.0, &PeriodicTaskHandlers::updateRating},
    {"updatePresents", 7.0, &PeriodicTaskHandlers::updatePresents},
    {"updateGhosts", kGhostPeriod, &PeriodicTaskHandlers::updateGhosts},
    {"updateDealers", 27.5, &PeriodicTaskHandlers::updateDealers},
    {"ObstaclesTask", kDrawnPeriod, &PeriodicTaskHandlers::obstaclesTask},
    {"updateAmbushes", 1.0, &PeriodicTaskHandlers::updateAmbushes},
    {"provideRacesRegular", 30.0, &PeriodicTaskHandlers::provideRacesRegular},
    {"provideCompetitionRegular", 30.0, &PeriodicTaskHandlers::provideCompetitionRegular},
    {"updateCompanies", 30.0, &PeriodicTaskHandlers::updateCompanies},
    {"expirePlayerOrders", 1.0, &PeriodicTaskHandlers::expirePlayerOrders},
    {"expirePresentOrders", 1.0, &PeriodicTaskHandlers::expirePresentOrders},
    {"destroyStraySemitrailers", 10.0, &PeriodicTaskHandlers::destroyStraySemitrailers},
    {"expireParkedCars", 19.0, &PeriodicTaskHandlers::expireParkedCars},
    {"updateChasedCars", 3.0, &PeriodicTaskHandlers::updateChasedCars},
    {"markAmbushes", 300.0, &PeriodicTaskHandlers::markAmbushes},
    {"detectJams", 9.2, &PeriodicTaskHandlers::detectJams},
    {"recoverServices", 27.1, &PeriodicTaskHandlers::recoverServices},
    {"changeLanes", 7.3, &PeriodicTaskHandlers::changeLanes},
};

}  // namespace

void installPeriodicTaskHandlers(const PeriodicTaskHandlers& handlers) {
    installedHandlers = handlers;
}

const PeriodicTaskHandlers& periodicTaskHandlers() {
    return installedHandlers;
}

ObstaclesTask::ObstaclesTask(double nextRun, Handler handler)
    : AiTask("ObstaclesTask", nextRun, drawPeriod(), handler) {}

// Draws a new period after each run, so the gap between runs keeps changing.
void ObstaclesTask::run() {
    AiTask::run();
    setPeriod(drawPeriod());
}

// Adds a draw to a floor of 600: a draw of 120 gives 720. The constructor calls this before the
// base exists, so it must not use the object's state.
double ObstaclesTask::drawPeriod() {
    return static_cast<double>(worldRandom()(300) + 600);
}

// Shrinks as difficulty grows: 0 gives 4 * 15 = 60, 0.5 about 23.3 and 1 about 9.
double ghostUpdatePeriod(double difficulty) {
    return 4.0 * std::pow(15.0, 1.0 - 0.7 * difficulty);
}

// Appends in table order, with the same first run time for every task.
void buildPeriodicTasks(AiTaskList& list, double now, double ghostDifficulty) {
    for (const PeriodicTaskEntry& entry : kPeriodicTasks) {
        const AiTask::Handler handler = installedHandlers.*entry.handler;
        // Comparing doubles exactly works because the table holds this very constant.
        if (entry.period == kDrawnPeriod) {
            list.pushBack(std::make_unique<ObstaclesTask>(now, handler));
            continue;
        }
        const double period = entry.period == kGhostPeriod ? ghostUpdatePeriod(ghostDifficulty) : entry.period;
        list.pushBack(std::make_unique<AiTask>(entry.name, now, period, handler));
    }
}
