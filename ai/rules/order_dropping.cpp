// Seized, forfeited and dropped loads.
#include "ai/rules/order_dropping.h"

#include "ai/rules/capital.h"
#include "ai/rules/competition.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/order_prices.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"

namespace {

// The banner of forfeited loads.
constexpr int kForfeitBanner = 6;

// Shared by both ways of dropping a load. The slots and both violation marks are cleared first, so
// that the load state is accounted for with the cargo already gone.
void clearCargo(PlayerId player, AI_Player& p) {
    p.clearCargoSlots();
    p.violations.illegalCargo = 0;
    p.violations.racketeerMark = 0;
    accountForChangeInLoadState(player);
}

}  // namespace

int cancelIllegalOrders(PlayerId player) {
    TraceScope trace("cancelIllegalOrders(PlayerId player)");
    AI_Player& p = playerRecord(player);
    const bool live = player == getLivePlayer();
    if (VehicleInstance* vehicle = requireLoadedVehicle(p)) {
        std::vector<AI_Order>& cargo = vehicle->cargo;
        for (auto it = cargo.begin(); it != cargo.end();) {
            // Only loads with hidden merchandise are seized; legal ones stay aboard. erase returns
            // the following load, so the iterator advances by hand only when a load is kept.
            if (it->hiddenMerchandise.isNone()) {
                ++it;
                continue;
            }
            it = cargo.erase(it);
            if (live) pagerMessage("LOAD_SEIZED");
        }
    }
    // Reset even when no loaded vehicle was found; racketeerMark is left alone here, unlike in
    // clearCargo.
    p.violations.illegalCargo = 0;
    dropFromCompetitionIfIdle(player);
    updateTownAAFlag(p);
    p.updateFlags();
    if (GameLink* link = gameLink()) link->updatePlayerCargoMass();
    return 0;
}

// Values the loads before clearCargo empties them. Loads worth 1200 and 800 take 2000 from the
// player's money; only the live player also gets the message, penalty total and banner.
int dropOrders(PlayerId player) {
    TraceScope trace("dropOrders(PlayerId player)");
    AI_Player& p = playerRecord(player);
    double sum = 0.0;
    if (const VehicleInstance* vehicle = loadedVehicle(p))
        for (const AI_Order& load : vehicle->cargo) sum += orderFullValue(load);
    if (sum != 0.0 && player == getLivePlayer()) {
        pagerMessageWith("FORFEIT", sum);
        addToPenaltyTotal(sum);
        eventBanner(kForfeitBanner, nullptr);
    }
    // Nothing stops the money from going below zero, hence the bankruptcy check scheduled
    // afterwards.
    p.money -= sum;
    clearCargo(player, p);
    scheduleBankruptcyCheck(player);
    return 0;
}

// Costs no money and schedules no bankruptcy check.
int dropOrdersQuietly(PlayerId player) {
    TraceScope trace("__dropOrders(PlayerId player)");
    clearCargo(player, playerRecord(player));
    return 0;
}
