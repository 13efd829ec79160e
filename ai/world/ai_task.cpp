// The task list's runner.
#include "ai/world/ai_task.h"

#include "ai/world/trace_buffer.h"

namespace {

constexpr double kCatchUpPeriods = 8.0;

}  // namespace

// A run clears ready_, so setReady must be called before another can start; with nothing due,
// ready_ stays set.
void AiTaskList::runScheduledTask(double now) {
    if (!ready_) return;
    auto due = tasks_.begin();
    while (due != tasks_.end() && !((*due)->nextRun() < now)) ++due;
    if (due == tasks_.end()) return;
    // The task leaves the list while it runs, so its handler may add events.
    std::unique_ptr<AiTask> task = std::move(*due);
    // While it runs the task is owned here alone: find does not see it and clear cannot delete it.
    tasks_.erase(due);

    TraceBuffer& trace = aiTrace();
    trace.append(kTraceStart.data(), kTraceStart.size());
    trace.appendString(task->name());
    task->run();
    trace.append(kTraceComplete.data(), kTraceComplete.size());
    trace.appendString(task->name());

    // Counted from the planned time, so a late cycle causes no drift. With period 10 and a run
    // planned for 100, a clock of 105 gives 110; at 195, 110 + 80 lies before the clock, so the
    // next run is 205.
    task->setNextRun(task->nextRun() + task->period());
    if (task->nextRun() + kCatchUpPeriods * task->period() < now) task->setNextRun(now + task->period());
    ready_ = false;
    if (!task->isOneShot()) tasks_.push_back(std::move(task));
}

AiTask* AiTaskList::find(const std::string& name) const {
    for (const auto& t : tasks_)
        if (t->name() == name) return t.get();
    return nullptr;
}

bool AiTaskList::moveToFront(const std::string& name) {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if ((*it)->name() == name) {
            // Splicing relinks the list node, so pointers obtained from find stay valid.
            tasks_.splice(tasks_.begin(), tasks_, it);
            return true;
        }
    }
    return false;
}

AiTaskList& aiTaskList() {
    static AiTaskList list;
    return list;
}
