// The cycle, the generators and the task-list reset.
#include "ai/world/ai_cycle.h"

#include <cstdio>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_task.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

CycleHooks installedHooks;
constexpr const char* kCompetitionTask = "provideCompetitionRegular";

void traceLivePlayer() {
    TraceBuffer& trace = aiTrace();
    dvector3 p;
    if (!trace.isOpen() || !installedHooks.livePlayerCoordinates || !installedHooks.livePlayerCoordinates(p))
        return;
    char line[128];
    const int n = std::snprintf(line, sizeof line, "\nLPP: %g %g %g\n", p.x, p.y, p.z);
    // snprintf returns the length the full text would have had, so a cut-off line is clamped to
    // the 127 characters actually in the buffer; a negative result means a formatting error and
    // nothing is written.
    if (n > 0) trace.append(line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
}

}  // namespace

CycleTimes& cycleTimes() {
    static CycleTimes times;
    return times;
}

void installCycleHooks(const CycleHooks& hooks) {
    installedHooks = hooks;
}

const CycleHooks& cycleHooks() {
    return installedHooks;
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
    traceLivePlayer();
    // The clock is read before anything else that depends on time, since the task list, the cycle
    // times and the hooks below all work from this one value.
    refreshAiTime();
    AiTaskList& tasks = aiTaskList();
    tasks.setReady();
    CycleTimes& times = cycleTimes();
    times.current = aiTime();
    times.sinceGameStart = times.current - times.gameStart;
    if (installedHooks.checkPlayers) installedHooks.checkPlayers();
    if (installedHooks.livePlayerReportedPlace) {
        dvector3 place;
        // Copied only on success, so without a live player the last known place stays.
        if (installedHooks.livePlayerReportedPlace(place)) times.livePlayer = place;
    }
    tasks.runScheduledTask(aiTime());
    if (installedHooks.afterTask) installedHooks.afterTask();
    // Set last: until here `previous` still holds the time of the cycle before, so a task or hook
    // can take the difference to `current`.
    times.previous = times.current;
}

void resetAI() {
    AiStartState& state = aiStartState();
    state.started = false;
    worldRandom().initialize(kWorldSeed);
    state.ghostFactor = 1.0;
    state.jeep = false;
    state.createOtherPlayers = true;
    state.gameMode = 0;
    state.mayLoadSavedState = true;
    state.networkGame = false;
    cycleTimes().sinceGameStart = 0.0;
    // An installed reset replaces resetWorldState instead of adding to it, so it has to clear the
    // registries as well.
    if (installedHooks.resetSimulation)
        installedHooks.resetSimulation();
    else
        resetWorldState();
}

void clearTasks() {
    TraceScope trace("clearTasks()");
    resetAI();
    aiTaskList().clear();
}

void rescheduleCompetitionTask() {
    AiTaskList& tasks = aiTaskList();
    if (tasks.moveToFront(kCompetitionTask)) {
        AiTask* task = tasks.tasks().front().get();
        // A task not yet overdue is dated back by one percent of its period: at time 500 with a
        // period of 60 its next run becomes 499.4. A task already overdue keeps its earlier time.
        if (!(task->nextRun() < aiTime())) task->setNextRun(aiTime() - 0.01 * task->period());
    }
    if (installedHooks.afterCompetitionReschedule) installedHooks.afterCompetitionReschedule();
}
