// A physics clock that a test advances by hand: it registers itself as the
// world clock the physics reads (frame step and total time) for its
// lifetime.
#pragma once

namespace testkit {

class ManualPhysicsClock {
public:
    explicit ManualPhysicsClock(double step = 0.02, double start = 100.0);
    ~ManualPhysicsClock();
    ManualPhysicsClock(const ManualPhysicsClock&) = delete;
    ManualPhysicsClock& operator=(const ManualPhysicsClock&) = delete;

    // One frame of the current step.
    void tick() { total_ += step_; }
    // One frame of length dt (the physics step becomes dt).
    void advance(double dt) {
        step_ = dt;
        total_ += dt;
    }
    void setStep(double dt) { step_ = dt; }
    double now() const { return total_; }

private:
    double step_;
    double total_;
};

}  // namespace testkit
