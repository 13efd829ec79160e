// Tasks, their activations and the scheduler.
#include "engine/task_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/block_pool.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"

namespace {

BlockPool& activationPool() {
    static BlockPool pool;
    if (!pool.initialized()) pool.init(sizeof(TaskActivation), kActivationPoolSize);
    return pool;
}

Task* current = nullptr;

// The activation whose task is running, and whether the run destroyed it or
// its task. A run queued with activateDirect has no current-task guard, so
// a task may end itself from inside it; the scheduler then leaves both alone
// afterwards instead of touching freed memory.
struct RunningActivation {
    TaskActivation* activation = nullptr;
    Task* task = nullptr;
    bool activationGone = false;
    bool taskGone = false;
};
RunningActivation running;

std::unique_ptr<char[]> copyName(const char* name) {
    if (!name) return nullptr;
    size_t n = std::strlen(name);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), name, n + 1);
    return copy;
}

}  // namespace

Task* currentTask() {
    return current;
}

// ---- Task

Task::Task(const char* name) : Task(0, name) {}

Task::Task(int priority, const char* name) : priority_(priority), name_(copyName(name)) {}

Task::~Task() {
    detach();
    if (running.task == this) running.taskGone = true;
}

void Task::queue(int frames, int kind) {
    if (!manager_) return;
    TaskActivation* a = TaskActivation::create(this, frames, kind);
    if (!a) {
        manager_->dumpPending();
        fatalError("Not enough blocks in user-defined heap for Task's activation");
    }
    manager_->enqueue(a);
}

void Task::activate(int frames) {
    queue(frames, TaskActivation::kRun);
}
void Task::activateDirect(int frames) {
    queue(frames, TaskActivation::kDirectRun);
}
void Task::releaseLater(int frames) {
    queue(frames, TaskActivation::kRelease);
}

void Task::detach() {
    if (manager_) manager_->remove(this);
    manager_ = nullptr;
}

void Task::cancelActivations() {
    if (manager_) manager_->cancelActivations(this);
}

int Task::pendingActivations() const {
    return manager_ ? manager_->countActivations(this) : 0;
}

// ---- TaskActivation

TaskActivation* TaskActivation::create(Task* task, int frames, int kind) {
    void* block = activationPool().alloc();
    if (!block) return nullptr;
    auto* a = new (block) TaskActivation;
    a->task = task;
    a->dueFrame = frames;
    a->kind = kind;
    return a;
}

void TaskActivation::destroy(TaskActivation* activation) {
    if (!activation) return;
    if (activation == running.activation) running.activationGone = true;
    activation->~TaskActivation();
    activationPool().free(activation);
}

bool TaskActivation::isLive(const void* activation) {
    return activationPool().isInUse(activation);
}

// ---- TaskManager

TaskManager::~TaskManager() {
    releaseAll();
}

void TaskManager::add(Task* task) {
    if (task->manager_) fatalError("TaskManager::add(Task*t) used twice");
    if (!tasks_)
        tasks_ = task;
    else
        task->linkAfter(tasks_);
    task->manager_ = this;
}

Task* TaskManager::remove(Task* task) {
    cancelActivations(task);
    bool head = task == tasks_;
    Task* successor = static_cast<Task*>(task->unlink());
    if (head) tasks_ = successor;
    task->manager_ = nullptr;
    return successor;
}

void TaskManager::enqueue(TaskActivation* a) {
    if (!a) return;
    if (!a->task) {
        TaskActivation::destroy(a);
        return;
    }
    a->dueFrame += frameCounter_;
    if (!queue_) {
        queue_ = a;
        return;
    }
    for (TaskActivation* q = queue_; q; q = q->nextActivation()) {
        if (q->task == a->task && q->dueFrame == a->dueFrame && q->kind == a->kind) {
            TaskActivation::destroy(a);
            return;
        }
    }
    int priority = a->task->priority();
    if (queue_->dueFrame > a->dueFrame ||
        (queue_->dueFrame == a->dueFrame && queue_->task->priority() < priority)) {
        a->setNext(queue_);
        queue_->setPrevious(a);
        queue_ = a;
        return;
    }
    // Equal priorities of one frame go before the queued ones, but never
    // before the head.
    TaskActivation* pos = queue_;
    while (pos->nextActivation() && pos->nextActivation()->dueFrame < a->dueFrame)
        pos = pos->nextActivation();
    while (pos->nextActivation() && pos->nextActivation()->dueFrame == a->dueFrame &&
           pos->nextActivation()->task->priority() > priority)
        pos = pos->nextActivation();
    a->linkAfter(pos);
}

int TaskManager::tick() {
    while (queue_ && queue_->dueFrame <= frameCounter_) runActivation(queue_);
    return ++frameCounter_;
}

void TaskManager::runActivation(TaskActivation* a) {
    Task* task = a->task;
    task->dueFrame_ = a->dueFrame;
    if (a->kind == TaskActivation::kRelease) {
        remove(task);  // deletes a with the task's other activations
        delete task;
        return;
    }
    RunningActivation outer = running;
    running = RunningActivation{a, task, false, false};
    if (a->kind == TaskActivation::kDirectRun) {
        task->runCount_ = 0;
        task->run();
        if (!running.taskGone) ++task->runCount_;
        if (!running.activationGone) deleteActivation(a);
        running = outer;
        return;
    }
    Task* outerCurrent = current;
    current = task;
    if (!TaskActivation::isLive(a)) fatalError("incorrect request to task");
    MappedFile& trace = taskTrace();
    if (traceFlag) {
        char text[160];
        std::snprintf(text, sizeof text, "BEGIN TASK %s %d", task->name() ? task->name() : "(null)",
                      task->priority());
        trace.append(text);
    }
    task->run();
    if (traceFlag) trace.append("END TASK\n");
    current = outerCurrent;
    if (running.activationGone) fatalError("incorrect request to task(1)");
    running = outer;
    ++task->runCount_;
    deleteActivation(a);
}

void TaskManager::unlinkActivation(TaskActivation* a) {
    if (a == queue_) {
        queue_ = a->nextActivation();
        if (queue_) queue_->setPrevious(nullptr);
        a->setNext(nullptr);
    } else {
        a->unlink();
    }
}

void TaskManager::deleteActivation(TaskActivation* a) {
    unlinkActivation(a);
    TaskActivation::destroy(a);
}

void TaskManager::cancelActivations(Task* task) {
    if (task == current) fatalError("Error in detach of the task");
    for (TaskActivation* a = queue_; a;) {
        TaskActivation* next = a->nextActivation();
        if (a->task == task) deleteActivation(a);
        a = next;
    }
}

int TaskManager::countActivations(const Task* task) const {
    int n = 0;
    for (TaskActivation* a = queue_; a; a = a->nextActivation())
        if (a->task == task) ++n;
    return n;
}

void TaskManager::dumpPending() const {
    for (TaskActivation* a = queue_; a; a = a->nextActivation()) warning(a->task->name(), a->kind);
}

void TaskManager::releaseAll() {
    frameCounter_ = 0;
    while (queue_) deleteActivation(queue_);
    while (tasks_) delete tasks_;
}
