// Tasks, their activations and the scheduler.
#include "engine/task_manager.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/block_pool.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"

namespace {

// The pool is set up by whichever call comes first. Its block size is that of TaskActivation, so
// the placement new in create fits a block exactly.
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
// runActivation saves this record and puts it back afterwards, so a run started inside another run
// reports on its own activation only.
RunningActivation running;

// A null name stays null, so name() can return null. Otherwise the copy takes n + 1 bytes to
// include the terminator.
std::unique_ptr<char[]> copyName(const char* name) {
    if (!name) return nullptr;
    size_t n = std::strlen(name);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), name, n + 1);
    return copy;
}

}  // namespace

int freeTaskActivations() {
    return kActivationPoolSize - static_cast<int>(activationPool().usedCount());
}

Task* currentTask() {
    return current;
}

// ---- Task

Task::Task(const char* name) : Task(0, name) {}

Task::Task(int priority, const char* name) : priority_(priority), name_(copyName(name)) {}

// Detaching comes first: it destroys the pending activations, which marks the running one as gone,
// and only then is the task itself marked. Deleting an attached task inside its own kRun run is
// fatal, because cancelActivations refuses the current task.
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
    // The activation must not be used after this call, since enqueue destroys it at once when it
    // is a duplicate.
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

// The flag is set before the block goes back, so runActivation can learn of the loss without
// reading the freed activation.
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

namespace {

// Slots of the group table: a power of two, more than twice the pool, so
// probes stay short.
constexpr unsigned kGroupSlots = 1024;
static_assert(kGroupSlots > 2 * static_cast<unsigned>(kActivationPoolSize),
              "the group table must outgrow the pool");
static_assert((kGroupSlots & (kGroupSlots - 1)) == 0, "slots are taken modulo a power of two");

// Whether n sorts after (due, priority): due later, or due in the same frame
// with a lower priority.
bool sortsAfter(const TaskActivation* n, int due, int priority) {
    // For a new key of due 10 and priority 5, an activation with due 10 and priority 3 sorts after
    // it, while one with due 10 and priority 5 does not.
    return n->dueFrame > due || (n->dueFrame == due && n->task->priority() < priority);
}

// The arithmetic is unsigned, so negative priorities hash without overflow. The shift mixes high
// bits into the low ones that the mask keeps.
unsigned groupHome(int due, int priority) {
    uint32_t h = static_cast<uint32_t>(due) * 0x9e3779b1u ^ static_cast<uint32_t>(priority) * 0x85ebca77u;
    return (h ^ (h >> 15)) & (kGroupSlots - 1);
}

}  // namespace

struct TaskManager::Group {
    int due = 0;
    int priority = 0;
    TaskActivation* front = nullptr;  // null: an empty slot
};

TaskManager::TaskManager() : groups_(std::make_unique<Group[]>(kGroupSlots)) {}

TaskManager::~TaskManager() {
    releaseAll();
}

// The probe ends at the first empty slot. There always is one: each group has at least one queued
// activation, so at most 500 of the 1024 slots are filled.
TaskManager::Group* TaskManager::findGroup(int due, int priority) const {
    for (unsigned i = groupHome(due, priority);; i = (i + 1) & (kGroupSlots - 1)) {
        Group& g = groups_[i];
        if (!g.front) return nullptr;
        if (g.due == due && g.priority == priority) return &g;
    }
}

// Adds the group or replaces its front; a null front removes the group, and does nothing when the
// group is absent.
void TaskManager::setGroupFront(int due, int priority, TaskActivation* front) {
    unsigned i = groupHome(due, priority);
    while (groups_[i].front && !(groups_[i].due == due && groups_[i].priority == priority))
        i = (i + 1) & (kGroupSlots - 1);
    if (front) {
        groups_[i] = Group{due, priority, front};
        return;
    }
    if (!groups_[i].front) return;
    // Linear-probing removal: move later entries of the probe run back into
    // the hole when their home allows it.
    groups_[i].front = nullptr;
    for (unsigned j = (i + 1) & (kGroupSlots - 1); groups_[j].front; j = (j + 1) & (kGroupSlots - 1)) {
        unsigned home = groupHome(groups_[j].due, groups_[j].priority);
        // An entry stays when its home lies after the hole i and no later than its own slot j,
        // counted round the table. With the hole at 5 and an entry at 7, home 6 stays but home 5
        // moves back, as a probe from 5 would now stop at the hole. The second form covers a run
        // that wraps past the last slot.
        bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        groups_[i] = groups_[j];
        groups_[j].front = nullptr;
        i = j;
    }
}

// A further task is linked behind the first one, so the head of the list does not change.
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
    // Noted before unlinking, because the head pointer must then move on to the successor.
    bool head = task == tasks_;
    Task* successor = static_cast<Task*>(task->unlink());
    if (head) tasks_ = successor;
    task->manager_ = nullptr;
    return successor;
}

// The queue is sorted by due frame and, within a frame, by priority (higher
// first); among equal keys a new activation goes first, except that it
// never displaces the head. Priorities are fixed, so the order holds, and
// the place is found from the group of equal keys or from the tail.
void TaskManager::enqueue(TaskActivation* a) {
    if (!a) return;
    if (!a->task) {
        TaskActivation::destroy(a);
        return;
    }
    // A delay of 3 at frame 10 becomes due frame 13. A delay of 0 gives 10, which a tick under way
    // still runs.
    a->dueFrame += frameCounter_;
    const int due = a->dueFrame;
    const int priority = a->task->priority();
    // A task holds at most one activation per due frame and kind. The running activation stays in
    // this chain until its run returns, so a task that activates itself for the same frame and
    // kind is dropped here, which keeps tick from looping on it.
    for (TaskActivation* q = a->task->activations_; q; q = q->taskNext) {
        if (q->dueFrame == due && q->kind == a->kind) {
            TaskActivation::destroy(a);
            return;
        }
    }
    if (!queue_) {
        linkActivation(a, nullptr);
        setGroupFront(due, priority, a);
        return;
    }
    if (Group* g = findGroup(due, priority)) {
        // If equal keys A, B stand at the head, a new C gives A, C, B and A remains the group's
        // front. Elsewhere the result is C, A, B and C becomes the front.
        if (g->front == queue_) {
            linkActivation(a, queue_);
        } else {
            linkActivation(a, g->front->previousActivation());
            g->front = a;
        }
        return;
    }
    TaskActivation* after = nullptr;
    // Once the head is known not to sort after the key, the walk back from the tail must stop at
    // the head at the latest. With due frames 5, 8, 9 and a new 7, it passes 9 and 8 and links
    // after 5.
    if (!sortsAfter(queue_, due, priority)) {
        after = tail_;
        while (sortsAfter(after, due, priority)) after = after->previousActivation();
    }
    linkActivation(a, after);
    setGroupFront(due, priority, a);
}

// Null means in front of the head. The group table is left to the caller; the task's own chain
// takes the newest first.
void TaskManager::linkActivation(TaskActivation* a, TaskActivation* after) {
    if (!after) {
        a->setNext(queue_);
        if (queue_) queue_->setPrevious(a);
        queue_ = a;
        if (!tail_) tail_ = a;
    } else {
        a->linkAfter(after);
        if (after == tail_) tail_ = a;
    }
    Task* task = a->task;
    a->taskPrevious = nullptr;
    a->taskNext = task->activations_;
    if (task->activations_) task->activations_->taskPrevious = a;
    task->activations_ = a;
}

// The head is read afresh on each pass because a run may add or cancel activations. The counter
// advances only after the loop, so a delay of 1 given during a run falls to the next tick.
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
        // A direct run may have deleted its task or cancelled its activation, so each is touched
        // only if its flag is still clear. During the run the count reads 0, and afterwards 1.
        if (!running.taskGone) ++task->runCount_;
        if (!running.activationGone) deleteActivation(a);
        running = outer;
        return;
    }
    Task* outerCurrent = current;
    // While this is set, cancelActivations ends the program for this task, so it cannot detach
    // itself from here; releaseLater lets it end itself instead.
    current = task;
    if (!TaskActivation::isLive(a)) fatalError("incorrect request to task");
    if (traceFlag) {
        char text[160];
        std::snprintf(text, sizeof text, "BEGIN TASK %s %d", task->name() ? task->name() : "(null)",
                      task->priority());
        taskTrace().append(text);
    }
    task->run();
    if (traceFlag) taskTrace().append("END TASK\n");
    current = outerCurrent;
    if (running.activationGone) fatalError("incorrect request to task(1)");
    running = outer;
    ++task->runCount_;
    deleteActivation(a);
}

void TaskManager::unlinkActivation(TaskActivation* a) {
    const int priority = a->task->priority();
    Group* g = findGroup(a->dueFrame, priority);
    // The front passes to the next activation only if that one has the same key; otherwise the
    // group is removed. This must precede the unlinking, which loses the neighbour, and it reads
    // the priority, so the task must still exist.
    if (g && g->front == a) {
        TaskActivation* next = a->nextActivation();
        if (next && next->dueFrame == a->dueFrame && next->task->priority() == priority)
            g->front = next;
        else
            setGroupFront(a->dueFrame, priority, nullptr);
    }
    if (a == tail_) tail_ = a->previousActivation();
    if (a == queue_) {
        queue_ = a->nextActivation();
        if (queue_) queue_->setPrevious(nullptr);
        a->setNext(nullptr);
    } else {
        a->unlink();
    }
    Task* task = a->task;
    if (a->taskPrevious)
        a->taskPrevious->taskNext = a->taskNext;
    else
        task->activations_ = a->taskNext;
    if (a->taskNext) a->taskNext->taskPrevious = a->taskPrevious;
    a->taskPrevious = a->taskNext = nullptr;
}

void TaskManager::deleteActivation(TaskActivation* a) {
    unlinkActivation(a);
    TaskActivation::destroy(a);
}

// Fatal for the current task even when nothing is pending. Each deletion moves the chain's head
// on, which ends the loop.
void TaskManager::cancelActivations(Task* task) {
    if (task == current) fatalError("Error in detach of the task");
    while (task->activations_) deleteActivation(task->activations_);
}

int TaskManager::countActivations(const Task* task) const {
    int n = 0;
    for (TaskActivation* a = task->activations_; a; a = a->taskNext) ++n;
    return n;
}

void TaskManager::dumpPending() const {
    for (TaskActivation* a = queue_; a; a = a->nextActivation()) warning(a->task->name(), a->kind);
}

// Activations go first, while their tasks still exist. Deleting a task detaches it and so advances
// tasks_, which means attached tasks must have been made with new.
void TaskManager::releaseAll() {
    frameCounter_ = 0;
    while (queue_) deleteActivation(queue_);
    while (tasks_) delete tasks_;
}
