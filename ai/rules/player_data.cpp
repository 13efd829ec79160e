// A player as the game's head-up display and screens read it.
#include "ai/rules/player_data.h"

#include <algorithm>

#include "ai/rules/capital.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/identity_record.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// The picture a player without an identity is shown with.
constexpr int32_t kNoIdentityPicture = 1;

// Leaves the struct's defaults in place unless the vehicle holds a valid model. The text is
// borrowed from the model, not copied, so it must not be freed or kept longer than the model.
VehicleModelInfo modelInfo(const VehicleInstance* vehicle) {
    VehicleModelInfo info;
    if (!holdsModel(vehicle) || !vehicle->model.isValid()) return info;
    const VehicleModel& model = vehicleModelAt(vehicle->model);
    info.techIndex = model.techIndex;
    info.kindNumber = model.kindNumber;
    info.text = model.text.c_str();
    return info;
}

// Lets fillTimes show the race clock in these modes even when the player's own state is not
// racing.
bool racesOrTrials() {
    const int mode = aiStartState().gameMode;
    return mode == 1 || mode == 2;
}

// A race running or assembled, or a delivery competition with members.
bool contestUnderWay() {
    const SimulationState& s = simulationState();
    return !s.racers.empty() || !s.competitors.empty();
}

// With ten wages as the full advance, a wage of 50 and a balance of 200 give 200 / 500 = 0.4, and
// a balance of 800 is capped at 1. The test on the wage also keeps the division from a zero
// divisor.
double hireProgress(const AI_Player& p) {
    if (!(p.advanceBalance > 0.0 && p.wage > 0.0)) return 0.0;
    return std::min(p.advanceBalance / (kAdvanceWages * p.wage), 1.0);
}

// The time left and the race time: the first load's, else a racer's.
void fillTimes(AI_Player& p, GetPlayerData& data) {
    const double now = aiTime();
    // Cargo comes before racing: a racer with a load is shown the load's deadline, and its stored
    // race time becomes the time since that load started.
    if (const AI_Order* load = p.getCargo()) {
        data.timeLeft = std::max(load->deadline - now, 0.0);
        p.raceTime = now - load->startTime;
    } else if (p.state == kStateRacing || racesOrTrials()) {
        // Only a player racing under this station's control has its clock advanced here. For
        // others the stored race time stands, and the time left is worked out from that.
        if ((p.flags & kPlayerRacing) && !(p.flags & kPlayerRemoteDriver)) p.raceTime = now - p.raceStartTime;
        // Not held at zero as a load's time is: a race time of 2000 gives -200.
        data.timeLeft = kShownRaceLimit - p.raceTime;
    } else {
        data.timeLeft = 0.0;
    }
    data.raceTime = p.raceTime;
}

}  // namespace

int getPlayerData(PlayerId player, GetPlayerData& data) {
    TraceScope trace("getPlayerData(PlayerId player, GetPlayerData & pd )");
    AI_Player& p = playerRecord(player);
    // Must come before fillTimes and the speed, since both test bits of p.flags that this call
    // refreshes.
    data.flags = p.updateFlags();
    data.kind = p.kind;
    data.truckModel = modelInfo(p.truck.get());
    data.semitrailerModel = modelInfo(p.semitrailer.get());
    data.qvId = p.qvId;
    data.money = p.money;
    data.driverName = p.driverName.c_str();
    data.licenceCount = static_cast<int32_t>(p.licences.size());
    data.logo = p.logo;
    double licenceLeft = 0.0;
    // The call's result only tells whether there is a time to show; the time itself comes back
    // through licenceLeft.
    data.licenceTimeLeft = p.licenceTimeLeft(licenceLeft) < 0 ? -1.0 : licenceLeft;
    data.fieldSize = p.fieldSize;
    data.competitionPlace = p.competitionPlace;
    data.staffCount = static_cast<int32_t>(p.staff.size());
    data.navigatorHint = p.navigatorHint;
    data.hireProgress = hireProgress(p);
    data.employerAccount = p.employerAccount;
    data.marketShare = p.marketShare;
    data.companyCapacity = p.companyCapacity;
    fillTimes(p, data);
    const bool carries = p.getCargo() != nullptr;
    // The conditional binds more loosely than the ors, so the whole chain is its condition.
    data.busy = contestUnderWay() || p.state == kStateRacing || carries || p.isCompeting() ? 1 : 0;
    data.capital = getPlayerCapital(player);
    data.virtualCapital = getPlayerVirtualCapital(player);
    data.speed = (p.flags & kPlayerWaiting) ? 0.0 : p.smoothedSpeed2;
    // Mass goes before volume here, the reverse of their order in GetPlayerData; both are doubles,
    // so a swap would compile unnoticed.
    playerCapacity(player, data.massCapacity, data.volumeCapacity);
    const IdentityRecord* identity = p.getImage();
    data.image = identity ? identity->picture : kNoIdentityPicture;
    return 0;
}
