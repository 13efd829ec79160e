// The delivery competition: the computer truckers who race the human
// driver to the destination of his load, and the same list serving the
// races. Its size W and the number placed ahead of the driver P are drawn
// at every reset; the finishers count those who arrived first.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "scheme/subtractive_random.h"

struct AI_Order;
struct AI_Player;

// The driver's field size, place and the place shown are forgotten.
void clearPlaceCounters(AI_Player& player);
// A player other than the local live player joins the list once; every
// player gets its flags recomputed and is marked for the next update.
void addToCompetition(PlayerId player);
// The player leaves the list with its place counters cleared.
void removeFromCompetition(PlayerId player);
// A competitor that arrived is counted as a finisher and leaves, with
// "COMPETITOR_ARRIVED" on the screen; anyone else is left alone.
void countFinisher(AI_Player& player);
// No finishers, nobody competing; then W and P drawn again.
void resetCompetition();
// W = 3 + a draw modulo trunc(3.1 d + 4) - 2 (d the density factor),
// P = a draw modulo 4.
void drawCompetitionSize();
// Called whenever a player's cargo changes: outside the race modes and
// for a player not racing, a live player without an order's cargo ends
// the competition, any other competitor without cargo leaves it.
void dropFromCompetitionIfIdle(PlayerId player);
// The competition wants another rival: fewer members than P, or fewer
// than W while the live player is more than 400 m from `loadingPoint`.
bool competitionNeedsRival(const AI_Player& live, const dvector3& loadingPoint);
// A player taken out of the competition for good (a bribe, a hit, a kill)
// is not replaced: W falls by one as it leaves.
void takeOutOfCompetition(PlayerId player);

// The random picks of rivals among [first, last): a competition candidate
// carrying the same order as the live player within 400 m of him; a
// candidate nobody sees (not employed by the live player); the same
// without the employer condition. `last` when none.
// Compatibility with the live player, against the competitors list (the
// racers' rule).
bool isCompetitionCompatible(const AI_Player& live, const AI_Player& candidate);
// The competitors list holds a member without a truck or of a vehicle kind
// other than lorry and tractor.
bool hasOddCompetitor();
PlayerId pickSameOrderRival(PlayerId first, PlayerId last, const AI_Player& live, SubtractiveRandom& random);
PlayerId pickRivalCandidate(PlayerId first, PlayerId last, const AI_Player& live, SubtractiveRandom& random);
PlayerId pickAnyRivalCandidate(PlayerId first, PlayerId last, const AI_Player& live,
                               SubtractiveRandom& random);

// Straight distance (m) within which rivals count as near the driver.
constexpr double kRivalNearDistance = 400.0;

// The competitors of the player's load take part in the competition again.
void handOverCargo(PlayerId player);
// Everybody leaves the competition; the list keeps the players who still
// carry the same goods to the same town (each other one dropped counts in
// the list's count, which becomes the finishers count) and they enter the
// competition again.
void updateCompetitors(AI_Order& cargo, PlayerId player);
