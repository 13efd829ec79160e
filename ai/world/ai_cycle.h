// One simulation cycle per game frame, the cycle times, the two random
// generators and the reset of the task list.
//
// The cycle refreshes the clock, runs at most one due task and around it
// the per-cycle work of the players and the world. That work belongs to the
// layers above (the business rules); they install it as `CycleHooks`.
#pragma once

#include "ai/world/subtractive_random.h"

struct CycleTimes {
    double current = 0.0;    // the clock when this cycle began
    double previous = 0.0;   // `current` of the cycle before
    double gameStart = 0.0;  // the clock when the game was started
    double sinceGameStart = 0.0;
};
CycleTimes& cycleTimes();

// Work of the cycle before the due task (the players' consistency check,
// the live player's coordinates) and after it (moving players through the
// multiplayer step). Null members do nothing.
struct CycleHooks {
    void (*beforeTask)() = nullptr;
    void (*afterTask)() = nullptr;
    // Clears all simulation state (the reset a new game starts from).
    void (*resetSimulation)() = nullptr;
};
void installCycleHooks(const CycleHooks& hooks);

// The generator behind almost every random choice; reseeded with 161803398
// at every start, so a new game's world unfolds the same way each time.
SubtractiveRandom& worldRandom();
// Reseeded from the clock at every start; serves only a few choices.
SubtractiveRandom& clockRandom();
constexpr uint32_t kWorldSeed = 161803398u;

// One cycle; called by the cycle task only.
void doXCycle();
// Resets the simulation and deletes every task.
void clearTasks();
// The simulation reset: reseeds the world generator and runs the installed
// reset.
void resetAI();
// Brings the competition task forward to run in the next cycle.
void rescheduleCompetitionTask();
