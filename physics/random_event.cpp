// Random breakdown events.
#include "physics/random_event.h"

#include <cmath>

#include "physics/physics_clock.h"
#include "platform/crt.h"

// Runs repeating breakdowns on the physics clock. The list arms an event when adding it, and each
// update compares the time with the event's due time and asks the owner for a fault. Answer 0 or a
// missing owner ends the event; other answers draw a new interval.
float gaussRandom(float mean, float deviation) {
    float u1 = static_cast<float>(platform::crtRand()) / 32768.0f;
    float u2 = static_cast<float>(platform::crtRand()) / 32768.0f;
    // A first draw of 0 gives an infinite value, as designed: that event
    // never falls due again.
    return mean + std::cos(u2 * 6.2831852f) * std::sqrt(-2.0f * std::log(u1)) * deviation;
}

RandomEvent::RandomEvent(float mean, int t, RandomFaultTarget* o) : meanInterval(mean), type(t), owner(o) {}

void RandomEvent::arm() {
    armTime = physicsTime();
    float g = gaussRandom(meanInterval, meanInterval * 0.3f);
    float h = meanInterval * 0.5f;
    // A draw below half the mean is mirrored above it, so no interval is shorter than that half:
    // with mean 100, a draw of 30 becomes 50 + 20 = 70.
    float interval = g >= h ? g : h + (h - g);
    dueTime = armTime + interval;
}

void RandomEvent::update(float t) {
    if (t < dueTime || finished) return;
    if (!owner) {
        finished = 1;
        return;
    }
    int r = owner->applyRandomFault(type);
    if (r == 0) {
        finished = 1;
        return;
    }
    arm();
    if (r == 1) owner->setBreakdownFlag();
}

RandomEvent& RandomEventList::add(float meanInterval, int type) {
    events_.push_back(std::make_unique<RandomEvent>(meanInterval, type, owner_));
    RandomEvent& e = *events_.back();
    e.arm();
    return e;
}

void RandomEventList::update() {
    updateAt(physicsTime());
}

void RandomEventList::updateAt(float t) {
    for (auto& e : events_) e->update(t);
}
