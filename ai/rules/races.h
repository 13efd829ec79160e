// Races of trucks and tractors round a track of three check points: the
// race modes of the game, and the races the regular game assembles at its
// start gate. This unit keeps who races, starts them, finishes them with
// their prize and licences, and disqualifies the driver.
#pragma once

#include "ai/world/ai_ids.h"

// A player other than the local live player joins the racers once; every
// player becomes racing (state 5, flag 0x4000).
void addToRace(PlayerId player);
// The player leaves the racers; a racing player is free again without a
// route.
void removeFromRace(PlayerId player);
// When the live player no longer races and no racer is left, the race is
// over (state 3) as of now.
void checkRacesOver();

// The start light of the regular game: an assembled race starts; 0, or -1
// without one; always 0 outside the regular game.
int startRaceClock();
// The race state the game reads at the check points: 1 while a race runs
// (0 idle, 2 assembled and announced, 3 over).
int racePhase();
// Whether a race is assembled and waits for its start light.
bool raceStartPending();

// The driver starts at the gate: 0, or -1 (and nothing changed) without an
// assembled race.
int startRaces();

// A racer crossed the finish: its race time is taken and a competitor
// counts as a finisher.
void finishRacingPlayer(PlayerId player);
// The human driver at the finish: his place, and in the regular game the
// prize and licences of a winner; always 0.
int finishPlayer(PlayerId player);
// Every cycle of the regular game: a live racer over the time limit is
// told so (message kind 13) and disqualified.
void checkRaceTimeLimit();
// The live player's race ends without him ("DISQUALIFIED"); always 0.
int disqualifyCurrentRacer();
// "YOU_CAME_%d" with the number of earlier finishers on the pager.
void reportPlace(int n);

// The prize of a won race in the regular game.
constexpr double kRacePrize = 20000.0;
