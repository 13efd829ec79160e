// Bringing racers together: the racers of the race modes created at their
// start nodes, the race the regular game assembles at its start gate from
// idle tractors and announces on the pager, and the gate itself, which
// closes one of its two roads and switches the start's key.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "scheme/subtractive_random.h"

struct AI_Player;

// The race modes' population: the live player and the computer racers,
// each at its slot's start with its route to the first target.
void createRacePlayers();
// The periodic task of the regular game: starts an announced race whose
// time has come, makes a finished race idle after 300 s, and assembles a
// new one while the live player is away from the gate.
void provideRacesRegular();
// Stores the race number and forgets the track's looked-up nodes; in the
// regular game closes the gate road of the other race and opens its own;
// switches "StartKey" of module "dr".
void setRaceStartGate(int raceNumber);
// The race modes start with their race assembled.
void markRaceAssembled();

bool needMoreRacers();
// Compatibility with the live player, against the racers list.
bool isRaceCompatible(const AI_Player& live, const AI_Player& candidate);
// The racers list holds a member without a truck or of a vehicle kind other
// than lorry and tractor.
bool hasOddRacer();
// Racer candidates nobody sees among [first, last), compatible with the
// live player; the first form also keeps out his own drivers.
PlayerId pickRacerCandidate(PlayerId first, PlayerId last, const AI_Player& live, SubtractiveRandom& random);
PlayerId pickAnyRacerCandidate(PlayerId first, PlayerId last, const AI_Player& live,
                               SubtractiveRandom& random);

// The live player within this straight distance (m) of the third start
// keeps a race from being assembled.
constexpr double kRaceGateDistance = 700.0;
// The two roads of the gate, and how near a road must pass such a point.
constexpr dvector3 kRaceGateOne{-2878.0, -2722.0, 0.0};
constexpr dvector3 kRaceGateTwo{-2878.0, -2776.0, 0.0};
constexpr double kRaceGateReach = 5.0;
