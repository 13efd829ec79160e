// The cycle, the generators and the task-list reset.
#include "ai/world/ai_cycle.h"

#include "ai/world/ai_clock.h"
#include "ai/world/ai_task.h"
#include "ai/world/trace_buffer.h"

namespace {

CycleHooks installedHooks;
constexpr const char* kCompetitionTask = "provideCompetitionRegular";

}  // namespace

CycleTimes& cycleTimes() {
    static CycleTimes times;
    return times;
}

void installCycleHooks(const CycleHooks& hooks) {
    installedHooks = hooks;
}

SubtractiveRandom& worldRandom() {
    static SubtractiveRandom generator;
    return generator;
}

SubtractiveRandom& clockRandom() {
    static SubtractiveRandom generator;
    return generator;
}

void doXCycle() {
    refreshAiTime();
    AiTaskList& tasks = aiTaskList();
    tasks.setReady();
    CycleTimes& times = cycleTimes();
    times.current = aiTime();
    times.sinceGameStart = times.current - times.gameStart;
    if (installedHooks.beforeTask) installedHooks.beforeTask();
    tasks.runScheduledTask(aiTime());
    if (installedHooks.afterTask) installedHooks.afterTask();
    times.previous = times.current;
}

void resetAI() {
    worldRandom().initialize(kWorldSeed);
    if (installedHooks.resetSimulation) installedHooks.resetSimulation();
}

void clearTasks() {
    TraceScope trace("clearTasks()");
    resetAI();
    aiTaskList().clear();
}

void rescheduleCompetitionTask() {
    AiTaskList& tasks = aiTaskList();
    if (tasks.moveToFront(kCompetitionTask)) {
        AiTask* task = tasks.find(kCompetitionTask);
        if (!(task->nextRun() < aiTime())) task->setNextRun(aiTime() - 0.01 * task->period());
    }
}
