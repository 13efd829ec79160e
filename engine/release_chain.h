// The process-wide release chain: the steps that give back what the program
// holds outside itself (display mode, sound device, network session) when it
// ends, normally or through a fatal error.
//
// Each part of the application adds its step when it is built; the chain runs
// the newest step first, so the display device, added first, is released
// last. Every step runs at most once: running the chain takes the steps off
// it, so a normal shutdown followed by a fatal error never releases twice.
#pragma once

using ReleaseStep = void (*)();

// Most steps the chain holds at once. Adding beyond it is a fatal error.
constexpr int kMaxReleaseSteps = 32;

// Adds a step on top of the chain. A null step is ignored.
void addReleaseStep(ReleaseStep step);

// Takes a step off the chain without running it (an object that goes away
// before the program ends). Returns false when the step is not on it.
bool removeReleaseStep(ReleaseStep step);

// The newest step, or null when the chain is empty.
ReleaseStep releaseStep();

// Runs every step, newest first, then closes the game clock.
void runReleaseChain();

// Number of steps on the chain.
int releaseStepCount();
