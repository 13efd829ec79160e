// The engine's cooperative per-frame scheduler.
//
// Everything that works over time is a Task: a named object with a priority
// whose run operation is called when one of its activations falls due.
// Activations are counted in frames; a task runs again only when something
// (usually the task itself, from its run) activates it again. A TaskManager
// keeps its tasks and one queue of pending activations, ordered by due frame
// and, within a frame, by priority (higher first); its owner calls tick once
// per frame.
//
// Activations come from one pool of 500 blocks shared by every manager, so
// the pending work of the whole program is bounded; running out lists the
// pending activations in the warning log and ends the program.
#pragma once

#include <memory>

#include "engine/qv_object.h"

class TaskManager;
class TaskActivation;

// Size of the activation pool.
constexpr int kActivationPoolSize = 500;
// The blocks of the activation pool not in use now.
int freeTaskActivations();

class Task : public qvObject {
public:
    explicit Task(const char* name = nullptr);
    Task(int priority, const char* name);
    // Detaches the task: its pending activations are dropped.
    ~Task() override;

    // One run `frames` frames from now (0: in the current tick when one is
    // under way). Nothing happens while the task is not attached.
    void activate(int frames);
    // A run without the current-task checks; its run count starts again at 0.
    virtual void activateDirect(int frames);
    // After `frames` frames the task is removed from its manager and
    // deleted, so it must have been made with new.
    virtual void releaseLater(int frames);

    void detach();
    void cancelActivations();
    int pendingActivations() const;

    // The task's work.
    virtual void run() {}

    TaskManager* manager() const { return manager_; }
    const char* name() const { return name_.get(); }
    // Fixed at construction: the queue stays sorted by it.
    int priority() const { return priority_; }
    int runCount() const { return runCount_; }
    // The due frame of the activation being (or last) handled.
    int dueFrame() const { return dueFrame_; }

private:
    friend class TaskManager;
    void queue(int frames, int kind);

    TaskManager* manager_ = nullptr;
    TaskActivation* activations_ = nullptr;  // this task's pending activations
    int runCount_ = 0;
    int priority_ = 0;
    int dueFrame_ = 0;
    std::unique_ptr<char[]> name_;
};

// One pending activation: a block of the activation pool.
class TaskActivation : public qvObject {
public:
    enum Kind { kRun = 0, kRelease = 1, kDirectRun = 2 };

    // A block from the pool, or null when the pool is exhausted.
    static TaskActivation* create(Task* task, int frames, int kind);
    // Destroys the activation and returns its block to the pool.
    static void destroy(TaskActivation* activation);
    // Whether the address is a live block of the pool.
    static bool isLive(const void* activation);

    Task* task = nullptr;
    int dueFrame = 0;  // a delay until queued, then the due frame
    int kind = kRun;

    TaskActivation* nextActivation() const { return static_cast<TaskActivation*>(next()); }
    TaskActivation* previousActivation() const { return static_cast<TaskActivation*>(previous()); }

private:
    friend class TaskManager;
    // The chain of the task's own activations, so that duplicate checks and
    // cancelling do not walk the whole queue.
    TaskActivation* taskPrevious = nullptr;
    TaskActivation* taskNext = nullptr;
};

class TaskManager {
public:
    TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;
    // Releases everything (releaseAll).
    ~TaskManager();

    // Attaches a task; attaching a task that has a manager is fatal.
    void add(Task* task);
    // Cancels the task's activations, unlinks it and clears its manager;
    // returns its former successor in the task list.
    Task* remove(Task* task);
    // Puts an activation into the queue; its delay becomes a due frame.
    void enqueue(TaskActivation* activation);
    // Runs every activation due by now, then advances the frame counter;
    // returns the new counter.
    int tick();

    void cancelActivations(Task* task);
    int countActivations(const Task* task) const;
    // One warning per pending activation: the task's name and the kind.
    void dumpPending() const;
    // Resets the frame counter, deletes every pending activation and then
    // every attached task.
    void releaseAll();

    int frameCounter() const { return frameCounter_; }
    Task* firstTask() const { return tasks_; }
    TaskActivation* firstActivation() const { return queue_; }
    // Runs are written to the task trace while set.
    bool traceFlag = false;

private:
    struct Group;
    void runActivation(TaskActivation* a);
    void linkActivation(TaskActivation* a, TaskActivation* after);
    void unlinkActivation(TaskActivation* a);
    void deleteActivation(TaskActivation* a);
    Group* findGroup(int due, int priority) const;
    void setGroupFront(int due, int priority, TaskActivation* front);

    int frameCounter_ = 0;
    Task* tasks_ = nullptr;
    TaskActivation* queue_ = nullptr;
    TaskActivation* tail_ = nullptr;
    // The first activation of each (due frame, priority) run of the queue,
    // in a small open-addressed table: inserting next to equal keys does not
    // walk the queue.
    std::unique_ptr<Group[]> groups_;
};

// The task whose run (queued by Task::activate) is under way, or null.
Task* currentTask();
