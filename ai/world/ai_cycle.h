// One simulation cycle per game frame, the cycle times, the two random
// generators and the reset of the task list.
//
// The cycle refreshes the clock, runs at most one due task and around it
// the per-cycle work of the players and the world. That work belongs to the
// layers above (player records, the business rules); they install it as
// `CycleHooks`.
#pragma once

#include "ai/world/dvector3.h"
#include "scheme/subtractive_random.h"

struct CycleTimes {
    double current = 0.0;    // the clock when this cycle began
    double previous = 0.0;   // `current` of the cycle before
    double gameStart = 0.0;  // the clock when the game was started
    double sinceGameStart = 0.0;
    // The live player's last reported place, copied every cycle so that
    // task handlers can measure distances to it without a lookup.
    dvector3 livePlayer;
};
CycleTimes& cycleTimes();

// The per-cycle work of the later layers. Null members are skipped.
struct CycleHooks {
    // The live player's coordinates (written into the trace) and its last
    // reported place; false when there is no live player.
    bool (*livePlayerCoordinates)(dvector3& out) = nullptr;
    bool (*livePlayerReportedPlace)(dvector3& out) = nullptr;
    // The players' consistency check, before the due task.
    void (*checkPlayers)() = nullptr;
    // Everything after the due task: delayed kills, missing players, every
    // player's move and checks, positions, speeds, races, rooms, boxes and
    // the multiplayer step.
    void (*afterTask)() = nullptr;
    // Clears all simulation state for a new game; without one the
    // registries' reset (`resetWorldState`) runs.
    void (*resetSimulation)() = nullptr;
    // After the competition task was brought forward: the entity loading
    // starts again and positions are separated again.
    void (*afterCompetitionReschedule)() = nullptr;
};
void installCycleHooks(const CycleHooks& hooks);
const CycleHooks& cycleHooks();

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
// The simulation reset: the start state's defaults, the world generator
// reseeded, and the reset of the registries (or the one installed).
void resetAI();
// Brings the competition task forward to run in the next cycle.
void rescheduleCompetitionTask();
