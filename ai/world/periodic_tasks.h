// The periodic tasks that a regular game (mode 0) runs through the task
// list, in their list order, with their periods. The handlers belong to the
// business rules, which install them; a task without a handler runs empty.
#pragma once

#include "ai/world/ai_task.h"

struct PeriodicTaskHandlers {
    AiTask::Handler formOrders = nullptr;
    AiTask::Handler updateRating = nullptr;
    AiTask::Handler updatePresents = nullptr;
    AiTask::Handler updateGhosts = nullptr;
    AiTask::Handler updateDealers = nullptr;
    AiTask::Handler obstaclesTask = nullptr;
    AiTask::Handler updateAmbushes = nullptr;
    AiTask::Handler provideRacesRegular = nullptr;
    AiTask::Handler provideCompetitionRegular = nullptr;
    AiTask::Handler updateCompanies = nullptr;
    AiTask::Handler expirePlayerOrders = nullptr;
    AiTask::Handler expirePresentOrders = nullptr;
    AiTask::Handler destroyStraySemitrailers = nullptr;
    AiTask::Handler expireParkedCars = nullptr;
    AiTask::Handler updateChasedCars = nullptr;
    AiTask::Handler markAmbushes = nullptr;
    AiTask::Handler detectJams = nullptr;
    AiTask::Handler recoverServices = nullptr;
    AiTask::Handler changeLanes = nullptr;
};
void installPeriodicTaskHandlers(const PeriodicTaskHandlers& handlers);
const PeriodicTaskHandlers& periodicTaskHandlers();

// Runs its handler, then draws its next period: 600 to 899 s from the
// world generator.
class ObstaclesTask : public AiTask {
public:
    ObstaclesTask(double nextRun, Handler handler);
    void run() override;
    static double drawPeriod();
};

// The period of "updateGhosts" for the ghost difficulty factor d:
// 4 * 15^(1 - 0.7 d) seconds (60 s for d = 0, about 9 s for d = 1).
double ghostUpdatePeriod(double difficulty);

// Appends the regular game's tasks to the list, each first due at `now`.
void buildPeriodicTasks(AiTaskList& list, double now, double ghostDifficulty);
