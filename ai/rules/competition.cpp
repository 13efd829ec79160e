// Membership of the delivery competition and the picks of its rivals.
#include "ai/rules/competition.h"

#include <algorithm>
#include <cstdint>

#include "ai/rules/driving.h"
#include "ai/rules/rival_candidates.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"

namespace {

// Keeps the field of players who compete with the live player, counts those who have finished and
// picks new rivals. Membership is held twice, in the competitors list of the simulation state and
// in each record's competing flag, and the two have to change together. The field is the list plus
// the finishers, and competitionNeedsRival() measures it against the two numbers drawn by
// drawCompetitionSize(). updateCompetitors() instead rebuilds the field from the list that a load
// carries with it.
int32_t fieldCount() {
    const SimulationState& s = simulationState();
    return static_cast<int32_t>(s.competitors.size()) + s.finishers;
}

// Whether the player of the list entry still competes for this load.
bool sameDelivery(AI_Player& competitor, const AI_Order& load) {
    const AI_Order* theirs = loadedCargo(competitor);
    return theirs && theirs->merchandise == load.merchandise &&
           theirs->destinationTown == load.destinationTown;
}

}  // namespace

void clearPlaceCounters(AI_Player& p) {
    p.fieldSize = 0;
    p.competitionPlace = 0;
    // No real place equals -1, so the next place worked out counts as a change and is shown.
    p.shownPlace = -1;
}

void addToCompetition(PlayerId id) {
    AI_Player& p = playerRecord(id);
    if (!isLocalLive(p)) {
        std::vector<PlayerId>& list = simulationState().competitors;
        // A second entry for the same player would count twice in the field size.
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
        p.competing = 1;
    }
    p.updateFlags();
    p.syncPending = 1;
}

void removeFromCompetition(PlayerId id) {
    AI_Player& p = playerRecord(id);
    // Erasing an id that is not in the list changes nothing, which lets updateCompetitors() call
    // this for every player.
    std::erase(simulationState().competitors, id);
    p.competing = 0;
    clearPlaceCounters(p);
    p.updateFlags();
    p.syncPending = 1;
}

void countFinisher(AI_Player& p) {
    if (!p.isCompeting()) return;
    // One more finisher and one competitor fewer leave the field size as it was: 3 competing and 1
    // finished become 2 and 2.
    ++simulationState().finishers;
    removeFromCompetition(p.selfId);
    displayScreenMessage(findMessage("COMPETITOR_ARRIVED"));
}

void resetCompetition() {
    SimulationState& s = simulationState();
    s.finishers = 0;
    s.competitors.clear();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        // Clearing the list does not reach the records, so each flag is cleared here to agree with
        // it.
        p.competing = 0;
        p.updateFlags();
    }
    drawCompetitionSize();
}

void drawCompetitionSize() {
    const double density = aiStartState().ghostFactor;
    const int m = static_cast<int>(3.1 * density + 4.0);
    SimulationState& s = simulationState();
    // A density so low that no field is left still gives the three.
    const uint32_t spread = m > 2 ? static_cast<uint32_t>(m - 2) : 1u;
    // At a density of 1.0, m is trunc(7.1) = 7 and the spread 5, so the draw of 0 to 4 gives a
    // field of 3 to 7.
    s.wantedCompetitors = 3 + static_cast<int32_t>(worldRandom()(spread));
    s.placedAhead = static_cast<int32_t>(worldRandom()(4));
}

void dropFromCompetitionIfIdle(PlayerId id) {
    const int mode = aiStartState().gameMode;
    if (mode == 1 || mode == 2) return;
    AI_Player& p = playerRecord(id);
    if (p.state == kStateRacing) return;
    const AI_Order* cargo = p.getCargo();
    if (p.kind == kKindLive) {
        // A live player's cargo of another kind ends the competition just as having none does.
        if (cargo && cargo->kind == kOrderFromTown) return;
        resetCompetition();
        // resetCompetition() leaves the place counters alone, so the live player's are cleared
        // separately.
        clearPlaceCounters(p);
        return;
    }
    if (p.isCompeting() && !cargo) removeFromCompetition(id);
}

bool competitionNeedsRival(const AI_Player& live, const dvector3& loadingPoint) {
    const SimulationState& s = simulationState();
    const int32_t n = fieldCount();
    // With 2 placed ahead and 5 wanted, a field of 1 needs a rival wherever the driver is, a field
    // of 3 only while he is more than 400 m from the loading point, and a field of 5 none.
    if (n < s.placedAhead) return true;
    return n < s.wantedCompetitors && distance(live.currentCoordinates(), loadingPoint) > kRivalNearDistance;
}

void takeOutOfCompetition(PlayerId id) {
    // If the wanted size stayed the same, competitionNeedsRival() would see a gap and ask for a
    // replacement.
    --simulationState().wantedCompetitors;
    removeFromCompetition(id);
}

bool isCompetitionCompatible(const AI_Player& live, const AI_Player& candidate) {
    return isFieldCompatible(live, candidate, simulationState().competitors);
}

bool hasOddCompetitor() {
    return hasOddMember(simulationState().competitors);
}

PlayerId pickSameOrderRival(PlayerId first, PlayerId last, const AI_Player& live, SubtractiveRandom& random) {
    const AI_Order* own = const_cast<AI_Player&>(live).getCargo();
    if (!own) return last;
    const dvector3 at = live.currentCoordinates();
    return pickPlayerAtRandom(first, last, random, [&](AI_Player& p) {
        if (p.selfId == live.selfId || !isCompetitionCandidate(p) || !isCompetitionCompatible(live, p))
            return false;
        if (p.state != kStateCarryingOrder) return false;
        const AI_Order* cargo = p.getCargo();
        // Source and destination have to agree; the merchandise is not compared.
        return cargo && cargo->source.samePlace(own->source) &&
               cargo->destinationTown == own->destinationTown &&
               distance(p.currentCoordinates(), at) <= kRivalNearDistance;
    });
}

PlayerId pickRivalCandidate(PlayerId first, PlayerId last, const AI_Player& live, SubtractiveRandom& random) {
    // The true switches on the employer condition; pickAnyRivalCandidate() passes false and is
    // otherwise the same.
    return pickUnseenRival(first, last, live, random, simulationState().competitors, true,
                           isCompetitionCandidate);
}

PlayerId pickAnyRivalCandidate(PlayerId first, PlayerId last, const AI_Player& live,
                               SubtractiveRandom& random) {
    return pickUnseenRival(first, last, live, random, simulationState().competitors, false,
                           isCompetitionCandidate);
}

void handOverCargo(PlayerId player) {
    if (AI_Order* cargo = getPlayerCargo(player)) updateCompetitors(*cargo, player);
}

void updateCompetitors(AI_Order& cargo, PlayerId player) {
    // Everybody is taken out first, so that only players added again at the end are left
    // competing.
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) removeFromCompetition(p);
    const AI_Order* own = loadedCargo(playerRecord(player));
    // A copy: the list may be the player's own load's.
    const AI_Order load = own ? *own : AI_Order();
    const bool carries = own != nullptr;
    std::vector<PlayerRef>& list = cargo.competitors;
    // The index moves on only past an entry that stays, because an erase shifts the next entry
    // into the current slot.
    for (size_t i = 0; i < list.size();) {
        AI_Player* competitor = findPlayerRecord(list[i].player);
        // A competitor without a record is dropped without being counted as a finisher.
        if (!competitor) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // If the player carries nothing, no entry can match: of four competitors, one of them
        // without a record, none stays and the count rises by 3.
        if (!carries || !sameDelivery(*competitor, load)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            ++cargo.competitorCount;
            continue;
        }
        ++i;
    }
    for (const PlayerRef& ref : list) addToCompetition(ref.player);
    // This is assigned rather than added, because the load's count already includes those dropped
    // in earlier calls.
    simulationState().finishers = cargo.competitorCount;
}
