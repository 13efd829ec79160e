// The steps of a simulation cycle that belong to rules written apart from
// the computer players' driving: removals, races and trials, the delivery
// competition, the spacing of players on the road, their rooms and boxes,
// and the multiplayer exchange. Each of those rules installs its steps here;
// a step left empty is skipped, so the cycle runs in every build.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

struct RuleCycleSteps {
    // Before the players move: the players marked for removal go.
    void (*killDelayedPlayers)() = nullptr;
    // After one player's move: the race check points (races, and a racer of
    // the regular game) or the trial check points (trials). The race check
    // also ends a racer's arrival.
    void (*checkRaceCheckPoints)(PlayerId player) = nullptr;
    void (*checkTrialCheckPoints)(PlayerId player) = nullptr;
    // After every player moved, in this order: players kept apart on the
    // road; the race time limit (regular game); the competitors'
    // advancements (regular game) and places; the players' rooms and boxes;
    // the multiplayer exchange.
    void (*provideNoncontradictoryPositions)() = nullptr;
    void (*checkRaceTimeLimit)() = nullptr;
    void (*updateAdvancementsRegular)() = nullptr;
    void (*reportCompetitionState)() = nullptr;
    void (*updatePlayerRooms)() = nullptr;
    void (*updatePlayerBoxes)() = nullptr;
    void (*synchronizePlayers)() = nullptr;

    // The spacing outside its per-cycle pass: the players around the driver
    // pushed apart again after the competition task was brought forward,
    // and the place where a player's vehicle object may appear without
    // overlapping another, asked before the object is loaded.
    void (*reUncontradict)() = nullptr;
    PositionId (*getNoncontradictoryPositionLong)(PlayerId player) = nullptr;
};

// Replaces the installed steps; install `RuleCycleSteps()` to clear them.
void installRuleCycleSteps(const RuleCycleSteps& steps);
const RuleCycleSteps& ruleCycleSteps();
