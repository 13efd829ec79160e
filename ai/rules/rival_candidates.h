// Which computer truckers may join the human driver in a race or a delivery
// competition, and the random picks among them. Races take tractors,
// deliveries lorries; both keep a field the driver's truck fits in.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "scheme/subtractive_random.h"

struct AI_Player;

// Whether a candidate may join a field with the live player: when the live
// player drives a lorry or a tractor, exactly the candidates with a lorry or
// a tractor; otherwise any candidate without one, and one with a lorry or a
// tractor only when `members` already holds someone without.
bool isFieldCompatible(const AI_Player& live, const AI_Player& candidate,
                       const std::vector<PlayerId>& members);
// Whether `members` holds a player without a truck or with a vehicle that
// is neither a lorry nor a tractor.
bool hasOddMember(const std::vector<PlayerId>& members);

// A computer trucker with a tractor that competes in nothing, neither sells
// nor waits for hire, is not racing and is not waiting.
bool isRaceCandidate(const AI_Player& player);
// A computer trucker with a lorry that competes in nothing and neither
// sells, waits for hire nor races (it may be waiting).
bool isCompetitionCandidate(const AI_Player& player);

// The players of [first, last) that satisfy the predicate, in list order,
// one drawn with a single draw of the generator; `last` when none.
template <class Predicate>
PlayerId pickPlayerAtRandom(PlayerId first, PlayerId last, SubtractiveRandom& random, Predicate eligible);

// A candidate of a field the live player may join: compatible, not the live
// player, whose world object is not loaded and that the game does not
// drive; `employerToo` also keeps out the live player's own drivers.
bool isUnseenRival(const AI_Player& live, const AI_Player& candidate, const std::vector<PlayerId>& members,
                   bool employerToo);

// Of the candidates of [first, last) that are unseen rivals for the field,
// one drawn with a single draw; `last` when none.
template <class Candidate>
PlayerId pickUnseenRival(PlayerId first, PlayerId last, const AI_Player& live, SubtractiveRandom& random,
                         const std::vector<PlayerId>& members, bool employerToo, Candidate isCandidate) {
    return pickPlayerAtRandom(first, last, random, [&](const AI_Player& p) {
        return isCandidate(p) && isUnseenRival(live, p, members, employerToo);
    });
}

#include "ai/world/player_list.h"

template <class Predicate>
PlayerId pickPlayerAtRandom(PlayerId first, PlayerId last, SubtractiveRandom& random, Predicate eligible) {
    std::vector<PlayerId> found;
    for (PlayerId p = first; !(p == last) && !(p == noPlayer()); p = nextPlayer(p))
        if (AI_Player* record = findPlayerRecord(p); record && eligible(*record)) found.push_back(p);
    if (found.empty()) return last;
    return found[random(static_cast<uint32_t>(found.size()))];
}
