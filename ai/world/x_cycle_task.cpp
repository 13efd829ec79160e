// The cycle task.
#include "ai/world/x_cycle_task.h"

#include "ai/world/ai_cycle.h"
#include "ai/world/game_link.h"
#include "ai/world/trace_buffer.h"

// Keeps the simulation running from a single start: each run does one cycle, then arms the task
// again, which is first added to the room's manager.
XCycleTask::XCycleTask() : Task("doXCycle") {}

void XCycleTask::run() {
    doXCycle();
    activate(1);
}

void startXCycleTask() {
    TraceScope trace("startXCycleTask()");
    GameLink* link = gameLink();
    TaskManager* manager = link ? link->roomTaskManager() : nullptr;
    if (!manager) return;
    auto* task = new XCycleTask;
    manager->add(task);
    task->activateDirect(1);
}
