// The physics clock (step and absolute time, read from the world's system
// view), the table sine and the angle normaliser.
#pragma once

// Registers the world clock the physics reads: the system view's frame step
// and total time in seconds. Also fills the sine table. Until a clock is
// registered both readings are 0.
void initPhysicsGlobals(const double* frameStep, const double* totalTime);

// Forgets the registered clock when it is the one at `frameStep` (its
// owner is going); another owner's clock stays. Both readings are 0 again.
void forgetPhysicsClock(const double* frameStep);

// The physics step in seconds: the frame step, at most 0.25.
float physicsDt();
// The physics clock in seconds: the world's total time.
float physicsTime();
// The registered frame step as it is (for reports).
double physicsFrameStep();

// Sine from a 360-entry table; 0 outside [0, 2*pi).
float tableSin(float angle);

// The angle brought into [-3.1415926, 3.1415926]; a value beyond +-1000 or
// not a number is fatal, reported with the caller's text.
float f2pi(float angle, const char* caller);
