// A physics clock advanced by hand.
#include "testkit/manual_physics_clock.h"

#include "physics/physics_clock.h"

namespace testkit {

ManualPhysicsClock::ManualPhysicsClock(double step, double start) : step_(step), total_(start) {
    initPhysicsGlobals(&step_, &total_);
}

ManualPhysicsClock::~ManualPhysicsClock() {
    initPhysicsGlobals(nullptr, nullptr);
}

}  // namespace testkit
