// Bribes: what a bribe to a given player would cost and whether it would
// be taken (`queryBribeSum`), and paying it (`offerBribe`). The police can
// be paid to forget a record (flag 0x1) or the racketeers' claim (0x2),
// police and racketeers to go after a rival (0x4), racketeers to leave the
// giver alone (0x8), a rival trucker to give up (0x10) or to let the giver
// pass (0x20), and traffic, ghosts and dealers to forget a collision
// (0x40). An honest officer refuses, and the attempt is charged two
// seconds later.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

// Result 0 taken, 1 nothing to bribe, 2 refused; `sum` gets the price (0
// when nothing applies).
int queryBribeSum(PlayerId giver, PlayerId taker, uint32_t flags, double& sum);
// Pays the bribe and applies its effect: 0 taken, 1 nothing to bribe, 2
// refused, 4 the racketeers kept the money and did nothing.
int offerBribe(PlayerId giver, PlayerId taker, uint32_t flags);

// Rounds a price up to a step of 1 (below about 20), 10 (up to about 200)
// or 100. Computed in 64 bits and held to the 32-bit range; a price below
// 1 (0.4) gives 0.
double stepBribe(double x);
// Whether a load of the player's loaded vehicle hides illegal goods; a
// player with neither truck nor semitrailer is "Internal error 9012".
bool carriesDisguisedCargo(PlayerId player);
// The competitor the bribed go after: the leader of the competition (the
// largest advancement, the first of equals); none for an empty list.
PlayerId pickTargetCompetitor();

// Bribe flags.
constexpr uint32_t kBribeForgetRecord = 0x1;
constexpr uint32_t kBribeForgetRacketeers = 0x2;
constexpr uint32_t kBribeChaseRival = 0x4;
constexpr uint32_t kBribeRacketeersLeave = 0x8;
constexpr uint32_t kBribeTruckerGivesUp = 0x10;
constexpr uint32_t kBribeTruckerLetsPass = 0x20;
constexpr uint32_t kBribeForgetCollision = 0x40;
// An attempt to bribe an honest officer is charged this much later.
constexpr double kBriberyFineDelay = 2.0;
