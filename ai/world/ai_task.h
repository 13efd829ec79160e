// The simulation's task list: periodic tasks (the slow, world-wide work) and
// one-shot events (single delayed actions), run at most one per cycle.
//
// The runner takes the first task, from the front, whose next run time is
// strictly earlier than the clock, runs it, and puts a periodic task back at
// the end, so no task can starve another; a one-shot event is deleted. A
// task that has fallen more than 8 periods behind skips the missed runs.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class AiTask {
public:
    using Handler = void (*)();

    AiTask(std::string name, double nextRun, double period, Handler handler = nullptr, bool oneShot = false)
        : name_(std::move(name)), nextRun_(nextRun), period_(period), handler_(handler), oneShot_(oneShot) {}
    virtual ~AiTask() = default;

    // Calls the handler; subclasses with their own work override it.
    virtual void run() {
        if (handler_) handler_();
    }

    const std::string& name() const { return name_; }
    bool isOneShot() const { return oneShot_; }
    double nextRun() const { return nextRun_; }
    void setNextRun(double t) { nextRun_ = t; }
    double period() const { return period_; }
    void setPeriod(double p) { period_ = p; }

private:
    std::string name_;
    double nextRun_;
    double period_;
    Handler handler_;
    bool oneShot_;
};

// A one-shot event: runs once, then is deleted.
class AiEvent : public AiTask {
public:
    AiEvent(std::string name, double nextRun, double period)
        : AiTask(std::move(name), nextRun, period, nullptr, true) {}
};

class AiTaskList {
public:
    void pushFront(std::unique_ptr<AiTask> task) { tasks_.push_front(std::move(task)); }
    void pushBack(std::unique_ptr<AiTask> task) { tasks_.push_back(std::move(task)); }
    void clear() { tasks_.clear(); }
    size_t size() const { return tasks_.size(); }
    bool empty() const { return tasks_.empty(); }
    const std::list<std::unique_ptr<AiTask>>& tasks() const { return tasks_; }

    void setReady() { ready_ = true; }
    bool ready() const { return ready_; }
    // Runs at most one due task against the clock `now` and writes its name
    // into the trace around the run.
    void runScheduledTask(double now);
    // The task of that name, or null.
    AiTask* find(const std::string& name) const;
    // Moves the task of that name to the front; false when it is not there.
    bool moveToFront(const std::string& name);

private:
    std::list<std::unique_ptr<AiTask>> tasks_;
    bool ready_ = true;
};

// The simulation's task list.
AiTaskList& aiTaskList();
