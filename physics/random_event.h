// Random breakdowns: events that fall due at normally distributed intervals
// and ask their vehicle to break something.
#pragma once

#include <memory>
#include <vector>

// What a breakdown event asks of its vehicle.
class RandomFaultTarget {
public:
    virtual ~RandomFaultTarget() = default;
    // 0: the type means nothing (the event ends for good); 1: something
    // broke; 2: the part cannot break any further (the event re-arms).
    virtual int applyRandomFault(int type) = 0;
    // Called whenever a breakdown happened (answer 1).
    virtual void setBreakdownFlag() = 0;
};

// A normally distributed number (Box-Muller over the runtime's rand).
float gaussRandom(float mean, float deviation);

class RandomEvent {
public:
    RandomEvent(float meanInterval, int type, RandomFaultTarget* owner);

    void arm();
    void update(float t);

    float armTime = 0.0f;
    float dueTime = 0.0f;
    float meanInterval;
    int type;
    int finished = 0;
    RandomFaultTarget* owner;
};

class RandomEventList {
public:
    RandomEventList() = default;
    RandomEventList(const RandomEventList&) = delete;
    RandomEventList& operator=(const RandomEventList&) = delete;

    void setOwner(RandomFaultTarget* owner) { owner_ = owner; }
    // Creates an event for the list's owner, appends and arms it.
    RandomEvent& add(float meanInterval, int type);
    // Every event in creation order, at the current physics time.
    void update();
    void updateAt(float t);
    void clear() { events_.clear(); }

    size_t size() const { return events_.size(); }
    RandomEvent& operator[](size_t i) { return *events_[i]; }

private:
    RandomFaultTarget* owner_ = nullptr;
    std::vector<std::unique_ptr<RandomEvent>> events_;
};
