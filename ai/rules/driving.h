// How the computer players drive: how far each advances in a cycle, what
// ends its waits, and what it does when it comes to the end of its route.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"
#include "scheme/subtractive_random.h"

struct AI_Player;

// Speeds in m/s: the least a computer player drives, and the least a
// delivery competitor held back behind the driver drives.
constexpr double kLeastSpeed = 50.0 / 3.6;
constexpr double kLeastCompetitorSpeed = 35.0 / 3.6;
// Over this gap (m) a competitor drives 1.4 (behind) or 0.6 (ahead) times
// the driver's speed.
constexpr double kCompetitorGap = 300.0;
constexpr double kPoliceSpeedFactor = 1.3;
constexpr double kCruiseRange = 35.0;

// What a finishing racer is told (player message kind 11).
struct RaceResult {
    uint32_t licenceFlags = 0;  // 1 a first win, 3 more wins in a row
    int32_t bonusCount = 0;     // wins in a row
    int32_t licences = 0;
    int32_t unused = 0;
    double licenceTime = 0.0;  // s
    double raceTime = 0.0;     // s
    double total = 0.0;
    double integrity = 1.0;
    double price = 0.0;
    double loss = 0.0;
};

// Not the live player, not waiting and without way points left.
bool hasArrived(const AI_Player& player);
// A human driver of this station.
bool isLocalLive(const AI_Player& player);

// Ends the waits that are over and moves a player the simulation drives;
// always 0.
int processMove(PlayerId player);
// Metres to advance in this cycle.
double prescribeAdvance(PlayerId player);
// At the end of its route a player gives up the way points at its node and
// goes on to the last one left; always 0.
int actOnSemiArrival(PlayerId player);
// What a player does when it has arrived; always 0.
int actOnArrival(PlayerId player);

// A hireling among [first, last) whose wait for hire is over, drawn once
// with the generator; `last` when none.
PlayerId pickExpiredHireling(PlayerId first, PlayerId last, SubtractiveRandom& random);
// The licences of a race won `wins` times in a row: min(3, trunc(sqrt(wins + 1))).
int raceWinLicences(int wins);
