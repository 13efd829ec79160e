// Dealers: creation in the parking slots, upkeep and assortments.
#include "ai/rules/dealers.h"

#include <limits>

#include "ai/rules/parking_places.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/player_removal.h"
#include "ai/rules/population_hooks.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {


// Keeps dealers standing in parking slots and finds the assortment a dealer can order from. The
// periodic updateDealers marks old, distant dealers, removes them, puts strays back and then has
// stockDealers fill each sale category through createDealerForSale, which finds a slot, creates
// the dealer and ties it to slot and category. Dealers driven by another station are left out of
// the upkeep. The upkeep measures distances from the driver's place stored for the cycle.
constexpr int32_t kLaneAgainstRoad = 8;
constexpr double kDealerAgeLimit = 900.0;
constexpr uint32_t kDealerAgeSpread = 120;
constexpr double kDealerRemovalDistance = 2000.0;
constexpr double kOrderFeePerLevel = 300.0;

// A slot knows only its node, so the place is moved onto a road before use.
PositionId slotPlace(const ParkingSlot& slot) {
    PositionId at(slot.node);
    trimDealerPosition(at);
    return at;
}

const dvector3& driverPlace() {
    return cycleTimes().livePlayer;
}

}  // namespace

void trimDealerPosition(PositionId& src) {
    TraceScope trace("trimDealerPosition(PositionId & src)");
    if (src.road.isNone() && src.node.isValid()) {
        const AI_Node& node = nodeAt(src.node);
        if (!node.roadsFrom.empty()) {
            // Only the road is filled in; curve, segment and offset stay as they came, which for a
            // place made from a bare node is the road's start.
            src.road = node.roadsFrom.front()->index;
        } else if (!node.roadsTo.empty()) {
            // The node is the arriving road's end, not its start.
            const AI_Road& road = *node.roadsTo.front();
            src.road = road.index;
            // Indexes count from 0: on a road of 3 curves whose last has 5 segments, the place
            // becomes curve 2, segment 4, offset 1.
            src.curve = road.curveCount() - 1;
            src.segment = road.curve(src.curve).segmentCount() - 1;
            src.offset = 1.0;
        }
    }
    LocalRoadParameters rp;
    getRoadParameters(src, rp);
    // The bit is only added, never cleared, and this also runs for a place that already had a
    // road.
    if (rp.laneFlags & kLaneAgainstRoad) src.flags |= kPositionAgainstRoad;
}

// The record is completed before others hear of it: place and endless timeout first, then the
// handover to a station, and the announcement last.
PlayerId createDealer(PositionId at, VehicleId model) {
    AI_Player& dealer = createNewPlayer(kKindDealer, 0, model);
    const PlayerId id = countNewPlayer(dealer.selfId);
    trimDealerPosition(at);
    dealer.setPosition(at);
    dealer.setTimeoutNever();
    checkPosition(dealer.position);
    handNewPlayerToStation(id);
    announceNewPlayer(id);
    return id;
}

bool createDealerForSale(ParkingData& parkingData, double distance) {
    TraceScope trace("createDealerForSale(ParkingData & parkingData, double distance)");
    int slotIndex = 0;
    // The place comes back as the result and the slot through slotIndex. When the pair leads to no
    // slot, the function returns before a player is created.
    const int parking = findAppropriateParkingPlace(slotIndex, parkingData, distance);
    ParkingSlot* slot = findParkingSlot(parking, slotIndex);
    if (!slot) return false;
    const PlayerId id = createDealer(PositionId(slot->node), VehicleId());
    AI_Player& dealer = playerRecord(id);
    checkPosition(dealer.position);
    occupyParkingSlot(dealer, parking, slotIndex, kSlotDealerHere, "97725");
    enterSaleCategory(dealer, parkingData);
    if (dealer.truck) {
        // Both marks are cleared first, so the truck carries only that of its category; a new one
        // carries neither.
        dealer.truck->flags &= ~(kVehicleUsed | kVehicleStolen);
        if (parkingData.category == kSaleUsed) dealer.truck->flags |= kVehicleUsed;
        if (parkingData.category == kSaleStolen) dealer.truck->flags |= kVehicleStolen;
    }
    if (parkingData.category < kSaleNew || parkingData.category > kSaleStolen)
        reportInternalError("3020", kAiSeverityFatalError);
    return true;
}

void stockDealers(double distance) {
    // In a network game the server stocks the parking places for everyone:
    // its dealers reach the other stations as copies, and a second stock
    // there would stand in the same slots.
    const AiStartState& start = aiStartState();
    if (start.networkGame && !start.mayLoadSavedState) return;
    for (ParkingData& data : simulationState().saleCategories) {
        for (int n = 0; n < kMostDealersPerRun && data.placed < data.wanted; ++n) {
            if (createDealerForSale(data, distance)) continue;
            // Every slot of the category is taken or in sight: again at
            // the next run.
            AI_REPORT(0, kAiSeverityWarning, "Internal error 07467", parkingCountsText(data).c_str(), "");
            // This leaves the outer loop too, so the categories after this one also wait for the
            // next run.
            return;
        }
    }
}

void restoreDealerPosition(PlayerId dealer) {
    AI_Player& p = playerRecord(dealer);
    // A dealer whose slot cannot be found stays where it is.
    if (const ParkingSlot* slot = findParkingSlot(p.parkingId, p.parkingSlot))
        p.setPosition(slotPlace(*slot));
}

void updateDealers() {
    TraceScope trace("updateDealers()");
    const dvector3 driver = driverPlace();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        // Another station's dealer comes and goes with that station.
        if (p.kind != kKindDealer || (p.flags & kPlayerRemoteDriver)) continue;
        // The limit is drawn anew for each dealer on each run, from 900 to 1019, so dealers made
        // together do not all go together. Age alone is not enough: one 1000 old but 1500 m away
        // stays.
        const double limit = kDealerAgeLimit + worldRandom()(kDealerAgeSpread);
        if (aiTime() - p.creationTime > limit && distance(p.coordinates, driver) > kDealerRemovalDistance)
            killPlayerLater(id);
    }
    // Removal waits until the walk is over, because the loop still needs each record to step to
    // the next player.
    killDelayedPlayers();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.kind != kKindDealer || (p.flags & kPlayerRemoteDriver)) continue;
        // Distance or a missing object is enough on its own, so a dealer close to the driver is
        // also put back while its vehicle object is not loaded.
        if (distance(p.coordinates, driver) > kDealerSightDistance || !anmObjectLoaded(p.qvId))
            restoreDealerPosition(id);
    }
    // Stocking comes last, so it works with the state left by the removals.
    stockDealers(kDealerSightDistance);
}

// A dealer on a node linked to a parking place gets the assortment of the slot at exactly that
// node; otherwise the nearest slot in a straight line that has one is taken. The pointer leads
// into the slot itself, so changes made through it change the slot.
int getAssortment(PlayerId dealer, std::vector<VehicleId>*& asst, double& orderprice) {
    TraceScope trace("getAssortment(PlayerId dealer, vector<VehicleId> * & asst, double & orderprice)");
    AI_Player& p = playerRecord(dealer);
    asst = nullptr;
    const NodeId at = p.position.node;
    if (at.isValid() && nodeAt(at).townLink[1] != -1) {
        AI_Parking* place = parkingRecord(nodeAt(at).townLink[1]);
        if (!place) {
            reportInternalError("0873", kAiSeverityFatalError);
            return 0;
        }
        // A place of level 3 asks 900.
        orderprice = place->level * kOrderFeePerLevel;
        for (ParkingSlot& slot : place->slots) {
            if (!(slot.node == at)) continue;
            if (slot.assortment.empty()) reportInternalError("0875", kAiSeverityFatal);
            asst = &slot.assortment;
            return 0;
        }
        reportInternalError("0873", kAiSeverityFatalError);
        return 0;
    }
    double nearest = std::numeric_limits<double>::max();
    for (const auto& place : worldTables().parkings) {
        for (ParkingSlot& slot : place->slots) {
            if (slot.assortment.empty() || !slot.node.isValid()) continue;
            const double d = distance(nodeAt(slot.node).position, p.coordinates);
            // At equal distances the first slot found stays. If no slot qualifies, asst remains
            // null and orderprice keeps the caller's value.
            if (d < nearest) {
                nearest = d;
                asst = &slot.assortment;
                orderprice = place->level * kOrderFeePerLevel;
            }
        }
    }
    return 0;
}
