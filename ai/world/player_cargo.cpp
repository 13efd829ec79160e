// Cargo slots, competitor lists, waits and assignments.
#include "ai/world/player_cargo.h"

#include "ai/world/ai_clock.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "ai/world/vehicle_records.h"

namespace {


}  // namespace

// Finds what a player carries, and holds the player in a wait or frees it. Cargo lookups start
// from one choice, semitrailer before truck, and end at that vehicle's first load. The functions
// that take a `PlayerId` fetch the record with `playerRecord` and work through its methods.
VehicleInstance* loadedVehicle(AI_Player& player) {
    if (holdsModel(player.semitrailer.get())) return player.semitrailer.get();
    if (holdsModel(player.truck.get())) return player.truck.get();
    return nullptr;
}

AI_Order* loadedCargo(AI_Player& player) {
    VehicleInstance* vehicle = loadedVehicle(player);
    return vehicle && !vehicle->cargo.empty() ? &vehicle->cargo.front() : nullptr;
}

VehicleInstance* requireLoadedVehicle(AI_Player& player) {
    VehicleInstance* vehicle = loadedVehicle(player);
    if (!vehicle) reportInternalError("9012", kAiSeverityFatalError);
    return vehicle;
}

AI_Order* AI_Player::getCargo() {
    // Unlike `loadedCargo`, this reports a missing vehicle; a vehicle without loads just gives
    // null.
    if (!requireLoadedVehicle(*this)) return nullptr;
    return loadedCargo(*this);
}

AI_Order* getPlayerCargo(PlayerId player) {
    return playerRecord(player).getCargo();
}

void AI_Player::clearCargoSlots() {
    if (truck) truck->cargo.clear();
    if (semitrailer) semitrailer->cargo.clear();
}

// The load itself stays in the vehicle; only its competitor list and count are replaced.
void dropCargoEntries(PlayerId player) {
    if (AI_Order* cargo = getPlayerCargo(player)) restartCompetitors(*cargo);
}

void restartCompetitors(AI_Order& cargo) {
    const SimulationState& state = simulationState();
    cargo.competitorCount = state.finishers;
    cargo.competitors.clear();
    for (PlayerId p : state.competitors) cargo.competitors.push_back(PlayerRef{p, std::string()});
}

void AI_Player::setTimeout(double delay) {
    // Wake times are absolute: a delay of 5 at time 100 gives 105. `kNever` is stored as it is,
    // without the clock added.
    wakeTime = delay == kNever ? kNever : aiTime() + delay;
    flags |= kPlayerWaiting;
}

void AI_Player::setTimeoutNever() {
    wakeTime = kNever;
    flags |= kPlayerWaiting;
}

void AI_Player::releaseAssignment() {
    if (kind == kKindDealer) {
        AI_REPORT(0, kAiSeverityWarning, "Dealer released", nameOrNull(), "");
        return;
    }
    // The counters go down only while the waiting flag is set, so a second release does not count
    // the player twice. The flag must therefore be cleared after this step.
    if (flags & kPlayerWaiting) {
        if (state == kStateForSale && saleCategory) --saleCategory->waiting;
        if (state == kStateForHire) --simulationState().hiredWaitingCount;
    }
    flags &= ~kPlayerWaiting;
    wakeTime = 0.0;
}

void setPlayerTimeout(PlayerId player, double delay) {
    playerRecord(player).setTimeout(delay);
}

void setPlayerTimeoutNever(PlayerId player) {
    playerRecord(player).setTimeoutNever();
}

void releasePlayerAssignment(PlayerId player) {
    playerRecord(player).releaseAssignment();
}
