// Puts the business rules into the simulation: the per-cycle work of the
// players, the steps of a game's start, and the periodic tasks' handlers.
#pragma once

// Installs the cycle hooks, the life-cycle hooks (the data files' steps
// with the population of a new game) and the periodic task handlers.
void installAiRules();
// The removals, races and competition in the cycle's steps (the other
// installed steps kept), and node passes handed to the race rules.
void installRaceAndCompetitionSteps();
// The players kept apart on the road, their rooms and the driver's road
// boxes in the cycle's steps (the other installed steps kept).
void installSpacingAndRoomSteps();

// The per-cycle consistency check of every player: a cargo vehicle ("Internal
// error 9012", fatal), load quantities from 0 to 1,000,000 ("9903") and
// dealers that wait in their slots for sale ("9967", "9969", "9971"; a
// seller that is no dealer "9972").
void checkPlayerConsistency();
// Everything a cycle does after its due task.
void runPlayerCycle();
// The simulation's reset for a new game: the registries' reset, and what
// the rules keep of the last game (the race track's names looked up, the
// stations of a network game).
void resetRuleState();
