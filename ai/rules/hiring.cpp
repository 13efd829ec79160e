// Hiring, the next errand of an idle trucker and the end of a sale or hire.
#include "ai/rules/hiring.h"

#include "ai/rules/order_tracing.h"
#include "ai/rules/parking_places.h"
#include "ai/rules/world_population.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_config.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"

namespace {


constexpr int kWayPointSlot = 1;
constexpr double kSentOnPause = 20.0;
constexpr uint32_t kParkingFlags = kPlayerParked | kPlayerAtHiringPlace;

// A player for whom no vehicle comes back counts as carrying nothing, so callers need no vehicle
// check of their own.
bool carriesNothing(AI_Player& p) {
    const VehicleInstance* vehicle = requireLoadedVehicle(p);
    return !vehicle || vehicle->cargo.empty();
}

// The counts, the state and the slot: what a dealer and any other seller
// or hireling give up alike.
void giveUpSaleOrHire(AI_Player& p, bool releaseToo) {
    SimulationState& s = simulationState();
    const bool waiting = (p.flags & kPlayerWaiting) != 0;
    // The counts have to be lowered while the state and the sale category still say which ones the
    // player was part of; both are reset further down. A waiting hireling, for example, takes one
    // off the hire count and one off the waiting count, a hireling still on its way takes one off
    // the hire count alone.
    if (p.state == kStateForSale && p.saleCategory) {
        --p.saleCategory->placed;
        if (waiting) --p.saleCategory->waiting;
    } else if (p.state == kStateForHire) {
        --s.hiredCount;
        if (waiting) --s.hiredWaitingCount;
    }
    if (releaseToo) startNewRoute(p);
    p.state = kStateFree;
    p.flags &= ~kParkingFlags;
    if (releaseToo) releasePlayerAssignment(p.selfId);
    // A parking id of -1 means no slot is held. The lot's occupied count falls together with the
    // slot's occupant, and only when the slot is found; the player forgets its parking id either
    // way, so a second call cannot lower the count again.
    if (p.parkingId != -1) {
        if (ParkingSlot* slot = findParkingSlot(p.parkingId, p.parkingSlot)) {
            slot->occupant = noPlayer();
            slot->flags &= ~(kSlotDealerHere | kSlotTruckerForHireHere);
            --parkingRecord(p.parkingId)->occupiedSlots;
        }
        p.parkingId = -1;
    }
    p.saleCategory = nullptr;
}

}  // namespace

// Puts the trucker into the for-hire state first and looks for a slot afterwards. From there it
// either occupies the slot or undoes the count and the state and leaves for an order, so the hire
// count matches the truckers in that state on both ways out.
void goHireIt(PlayerId player) {
    TraceScope trace("goHireIt(PlayerId player)");
    AI_Player& p = playerRecord(player);
    if (!carriesNothing(p)) reportInternalError("742", kAiSeverityFatal);
    SimulationState& s = simulationState();
    startNewRoute(p);
    releasePlayerAssignment(player);
    p.state = kStateForHire;
    ++s.hiredCount;
    int slotIndex = 0;
    const int parking = findAppropriateParkingPlace(slotIndex, s.saleCategories[kSaleNew], 0.0);
    ParkingSlot* slot = findParkingSlot(parking, slotIndex);
    // State and count are restored before the order search, which would otherwise start with a
    // trucker still marked as for hire.
    if (!slot) {
        // Every slot is taken: an order instead.
        --s.hiredCount;
        p.state = kStateFree;
        sendForClosestOrder(player);
        return;
    }
    // A request to the slot's node is added only when the route is empty; a route with hops is
    // left alone.
    if (p.route.empty()) addRouteRequest(player, PositionId(slot->node), kWayPointSlot);
    checkPosition(p.position);
    occupyParkingSlot(p, parking, slotIndex, kSlotTruckerForHireHere, "97726");
}

// With a wish for 3 truckers, a count of 2 sends this one to be hired and a count of 3 sends it
// for an order. The return after goHireIt matters because that function already falls back to the
// closest order itself when no slot is free.
void sendForSomething(PlayerId player) {
    TraceScope trace("sendForSomething(PlayerId player)");
    if (aiStartState().gameMode != 0) return;
    AI_Player& p = playerRecord(player);
    if (simulationState().hiredCount < keptConfiguration().carsForHire && p.kind == kKindAI &&
        p.state == kStateFree && isHireableTrucker(player) && carriesNothing(p)) {
        goHireIt(player);
        return;
    }
    sendForClosestOrder(player);
}

// Dealers leave before anything changes, since cancelSellingDealer handles them. For the rest the
// sale or hire is given up first, which leaves the state free, and then the next errand is picked
// by cargo and kind.
int cancelSellingOrHiring(PlayerId player) {
    TraceScope trace("cancelSellingOrHiring(PlayerId player)");
    AI_Player& p = playerRecord(player);
    if (p.kind == kKindDealer) return 0;
    giveUpSaleOrHire(p, true);
    // A player being removed is sent nowhere.
    if (p.flags & kPlayerRemoving) return 0;
    if (p.kind == kKindLive) {
        p.clearTrajectory();
        return 0;
    }
    // Cargo is asked about before the kind, so a loaded trucker finishes its delivery instead of
    // looking for a new order. The state is set again here because giving up the sale or hire has
    // just made it free.
    if (p.getCargo()) {
        traceToOrderTown(player);
        p.state = kStateCarryingOrder;
    } else if (p.kind == kKindAI) {
        sendForClosestOrder(player);
    } else {
        traceToMatchingNode(player, findNearestNodeToPoint(positionCoordinates(p.position)));
    }
    // Reached by all three errands above, but not by a player being removed or by the driver.
    setPlayerTimeout(player, kSentOnPause);
    return 0;
}

int cancelSellingDealer(PlayerId player) {
    TraceScope trace("cancelSellingDealer(PlayerId player)");
    AI_Player& p = playerRecord(player);
    if (p.kind == kKindDealer) giveUpSaleOrHire(p, false);
    return 0;
}

bool isIdleHireableTrucker(PlayerId player) {
    const AI_Player& p = playerRecord(player);
    return p.state != kStateForSale && p.state != kStateForHire && isHireableTrucker(player);
}

// All refusals come before the first transfer of money, so a failed hire leaves both balances, the
// staff list and the licences alone.
int playerHire(PlayerId employer, PlayerId employee) {
    AI_Player& boss = playerRecord(employer);
    AI_Player& hired = playerRecord(employee);
    if (employer == employee) return kHireSamePlayer;
    if (hasEmployer(hired)) return kHireEmployeeTaken;
    if (hasEmployer(boss)) return kHireEmployerEmployed;
    if (inStaff(boss, employee)) return kHireAlreadyStaff;
    if (inStaff(hired, employer)) return kHireEmployerIsStaff;
    if (boss.licences.empty()) {
        if (boss.kind == kKindLive) pagerMessage("NO_LICENCES");
        return kHireNoLicence;
    }
    // The price below is built from this wage, and it stays on the employee even when the employer
    // turns out to be too poor.
    hired.wage = hireFeeOf(employee);
    // With a capital of 30,000 and a wage of 500, ten advance wages make the price 35,000. The
    // employer must own more than that: exactly 35,000 is refused.
    const double price = virtualCapitalOf(employee) + kAdvanceWages * hired.wage;
    if (price >= boss.money) {
        if (boss.kind == kKindLive && employer == getLivePlayer()) pagerMessage("NO_MONEY_TO_HIRE");
        return kHireNoMoney;
    }
    boss.money -= price;
    hired.money += price;
    // Only the wage part of the price is booked as an advance, 5,000 of the 35,000 in the example
    // above; the rest pays for the truck.
    hired.advanceBalance += kAdvanceWages * hired.wage;
    boss.staff.push_back(PlayerRef{employee, hired.name()});
    boss.useLicence();
    hired.employer = PlayerRef{employer, boss.name()};
    // Runs once the money, the staff entry and the employer are in place, because it also sends
    // the trucker on its next errand. It is what lowers the hire counts and frees the parking
    // slot.
    if (hired.state == kStateForHire) cancelSellingOrHiring(employee);
    hired.employerAccount = 0.0;
    boss.updateFlags();
    hired.updateFlags();
    boss.staffCursor = 0;
    // The new employee is already in the list, so a size of 1 means the staff was empty before
    // this hire.
    if (boss.staff.size() == 1) allocatePlayerLogo(employer);
    return 0;
}
