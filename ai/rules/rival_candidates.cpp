// Candidates and compatibility of racers and delivery competitors.
#include "ai/rules/rival_candidates.h"

#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

// The vehicle kind of the player's truck; 0 without one.
int truckKind(const AI_Player& p) {
    // Both tests have to come before the model lookup, which needs a truck with a model.
    if (!p.truck || p.truck->model.isNone()) return 0;
    return vehicleModelAt(p.truck->model).vehicleKind;
}

bool drivesLorryOrTractor(const AI_Player& p) {
    const int kind = truckKind(p);
    return kind == kVehicleLorry || kind == kVehicleTractor;
}

// The racing state and the racing flag are tested separately because finishRacingPlayer clears the
// flag while the state stays until the racer is removed.
bool isIdleTrucker(const AI_Player& p, int vehicleKind) {
    return p.kind == kKindAI && p.truck && truckKind(p) == vehicleKind && !p.competing &&
           p.state != kStateForSale && p.state != kStateForHire && p.state != kStateRacing &&
           !(p.flags & kPlayerRacing);
}

bool objectLoaded(const AI_Player& p) {
    return anmObjectLoaded(p.qvId);
}

}  // namespace

bool hasOddMember(const std::vector<PlayerId>& members) {
    // An id without a player record is passed over and does not count as odd; an empty list gives
    // false.
    for (PlayerId id : members)
        if (const AI_Player* p = findPlayerRecord(id); p && !drivesLorryOrTractor(*p)) return true;
    return false;
}

bool isFieldCompatible(const AI_Player& live, const AI_Player& candidate,
                       const std::vector<PlayerId>& members) {
    // A live player with a lorry admits only lorries and tractors. One with another vehicle admits
    // other vehicles at once, but a tractor only after such a vehicle has joined the members.
    if (drivesLorryOrTractor(live)) return drivesLorryOrTractor(candidate);
    if (!drivesLorryOrTractor(candidate)) return true;
    return hasOddMember(members);
}

bool isRaceCandidate(const AI_Player& p) {
    return isIdleTrucker(p, kVehicleTractor) && !(p.flags & kPlayerWaiting);
}

bool isCompetitionCandidate(const AI_Player& p) {
    return isIdleTrucker(p, kVehicleLorry);
}

bool isUnseenRival(const AI_Player& live, const AI_Player& candidate, const std::vector<PlayerId>& members,
                   bool employerToo) {
    if (candidate.selfId == live.selfId || !isFieldCompatible(live, candidate, members)) return false;
    if (employerToo && candidate.employer.player == live.selfId) return false;
    // A loaded object or a vehicle driven by the game rules the candidate out, whichever of the
    // two applies.
    return !objectLoaded(candidate) && !(candidate.flags & kPlayerDrivenByGame);
}
