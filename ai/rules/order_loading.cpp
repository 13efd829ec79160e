// Loading, delivering and the state that follows the cargo.
#include "ai/rules/order_loading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/rules/cargo_guilt.h"
#include "ai/rules/cargo_lookup.h"
#include "ai/rules/competition.h"
#include "ai/rules/competition_staging.h"
#include "ai/rules/market_share.h"
#include "ai/rules/order_prices.h"
#include "ai/rules/ambushes.h"
#include "ai/rules/town_orders.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_queries.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// A semitrailer's load is due this share of the offer's delivery time later.
constexpr double kSemitrailerExtraTime = 0.3;
// Licences after a delivery last 360 s and up to 359 s more.
constexpr double kOrderLicenceTimeBase = 360.0;
constexpr uint32_t kOrderLicenceTimeSpread = 360;
constexpr int kMostLicences = 3;
constexpr double kNewCargoValueShare = 0.2;
constexpr uint32_t kCargoBribeFlags = kPlayerBribeEffect1 | kPlayerBribeEffect3;

// The first test matters when there is no live player: two empty ids would otherwise compare equal
// and nobody would pass for the live player.
bool isLocalLive(PlayerId player) {
    return !(player == noPlayer()) && player == getLivePlayer();
}

// A tanker carries fuel and nothing else; the local live player is told.
int vehicleRefuses(PlayerId player, const MerchandiseRecord& goods) {
    const bool tanker = (playerVehicleFlags(player) & kModelTanker) != 0;
    if ((goods.flags & kMerchandiseFuel) && !tanker) {
        displayScreenMessage(findMessage("NEED_A_PETROL_SEMITRAILER"));
        return kLoadNeedsTanker;
    }
    if (!(goods.flags & kMerchandiseFuel) && tanker) {
        displayScreenMessage(findMessage("LOAD_AT_AN_OIL_TANK"));
        return kLoadNeedsDryVehicle;
    }
    return 0;
}

// Turns an iterator into the load's number, which is its position in the cargo. Erasing an earlier
// load shifts the numbers after it.
int indexOf(std::vector<AI_Order>& cargo, std::vector<AI_Order>::iterator it) {
    return static_cast<int>(it - cargo.begin());
}

// The end of every loading and delivery: the live player's competition is
// filled up while it has room, then the cargo's consequences.
int finishLoading(PlayerId player, bool live) {
    SimulationState& state = simulationState();
    if (live) {
        // Finishers keep their places, so with 5 wanted, 1 finished and 2 under way there is room
        // for 2 more. If a call adds no competitor the loop ends, as it would otherwise spin
        // forever.
        while (state.finishers + static_cast<int32_t>(state.competitors.size()) < state.wantedCompetitors) {
            const size_t before = state.competitors.size();
            provideCompetitionRegular();
            if (state.competitors.size() == before) break;
        }
    }
    accountForChangeInLoadState(player);
    return 0;
}

void awardLicences(AI_Player& p, bool delivered, bool townLoad, DeliveryReport& report) {
    SimulationState& state = simulationState();
    // Read before the finisher count goes up below, or the first competitor home would not count
    // as first.
    const bool firstHome = state.finishers == 0 && delivered && !state.competitors.empty();
    if (p.isCompeting()) {
        if (firstHome) p.addLicences(report.licenceTime, 1);
        ++state.finishers;
        displayScreenMessage(findMessage("COMPETITOR_ARRIVED"));
    } else if (p.kind == kKindLive) {
        if (firstHome && townLoad) {
            // The word counts the live player's wins in a row. The licences grow with the root of
            // that run: 1 win gives floor(sqrt(2)) = 1, 3 wins give 2, 8 wins give 3, and from
            // there kMostLicences holds.
            const int n = ++p.competitionWord;
            report.licenceFlags = n <= 1 ? 0x1 : 0x3;
            report.bonusCount = n;
            report.licences = std::min(kMostLicences, static_cast<int>(std::floor(std::sqrt(n + 1.0))));
            p.addLicences(report.licenceTime, report.licences);
        } else {
            // Any other outcome breaks the run, be it a later place, no competitors, nothing
            // delivered or no town load among the goods.
            p.competitionWord = 0;
        }
    } else {
        licenceBonusAfterLoad(p.selfId);
    }
}

// Pays and removes each load bound for the town, books the sum, then awards licences and reports.
// The order counts: awardLicences needs the licence time drawn before it and fills report fields
// that the message at the end carries.
void deliver(AI_Player& p, TownId town, bool live) {
    std::vector<AI_Order>& cargo = requireLoadedVehicle(p)->cargo;
    const bool competing = p.isCompeting();
    // Taken before awardLicences raises the count, so the first to finish is still paid with a
    // bonus count of 0.
    const double finishers = simulationState().finishers;
    DeliveryReport report;
    bool delivered = false, townLoad = false;
    for (size_t i = 0; i < cargo.size();) {
        const AI_Order& load = cargo[i];
        if (!(load.destinationTown == town)) {
            ++i;
            continue;
        }
        if (live) pagerMessageWith("X_INTEGRITY", std::trunc(load.integrity * 100.0));
        const bool fromTown = load.kind == kOrderFromTown;
        // The total adds up over the loads, while price and loss are overwritten each time and end
        // up describing the last one.
        report.total +=
            orderPayment(load, finishers, fromTown && (competing || live), &report.price, &report.loss);
        report.integrity = load.integrity;
        delivered = true;
        townLoad = townLoad || fromTown;
        // The next load moves into this slot, so the index stays where it is. The reference to the
        // erased load must not be used after this.
        cargo.erase(cargo.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // An employed player's earnings go to the employer's money, and the player's record only keeps
    // account of them. The period income below counts them either way.
    if (AI_Player* boss = findPlayerRecord(p.employer.player)) {
        boss->money += report.total;
        p.employerAccount += report.total;
    } else {
        p.money += report.total;
    }
    p.periodIncome += report.total;
    report.licenceTime = kOrderLicenceTimeBase + worldRandom()(kOrderLicenceTimeSpread);
    awardLicences(p, delivered, townLoad, report);
    // Cuts the sum to two decimals without rounding up: 123.456 is shown as 123.45. A total of
    // zero is not announced.
    if (live && report.total != 0.0) pagerMessageWith("YOU_MADE", std::trunc(report.total * 100.0) / 100.0);
    if (delivered) sendPlayerMessage(p, kMessageResult, &report);
}

}  // namespace

int loadOrder(PlayerId player, QvIndex townQvIndex, int orderId, double& quantity, int& playerOrderId) {
    TraceScope trace(
        "loadOrder(PlayerId player, QvIndex townQvIndex, int orderid, double & quantity, int & "
        "playerorderid)");
    AI_Player& p = playerRecord(player);
    const bool live = isLocalLive(player);
    // Noted before any check, so a refused attempt sets the time too.
    if (live) simulationState().liveTownLoadTime = aiTime();
    playerOrderId = -1;
    const TownId town = findTown(townQvIndex);
    AI_Town& t = townAt(town);
    if (static_cast<size_t>(static_cast<unsigned>(orderId)) >= t.nodes.size()) return kLoadRefused;
    const TownNode& node = t.nodes[static_cast<size_t>(orderId)];
    if (node.flags & kTownNodeUnload) {
        // Written as a negated comparison so that zero and NaN are refused along with positive
        // quantities.
        if (!(quantity < 0.0)) return kLoadRefused;
        deliver(p, town, live);
        return finishLoading(player, live);
    }
    // Only the sign of the requested quantity matters; the amount taken is the lot worked out
    // below.
    if (!(quantity > 0.0) || !node.order) return kLoadRefused;
    const TownOrder& offer = *node.order;
    const MerchandiseRecord& goods = merchandiseAt(offer.merchandise);
    // Only the local live player is held to the tanker rule here; for others the goods are not
    // compared with the vehicle.
    if (live)
        if (const int refused = vehicleRefuses(player, goods)) return refused;

    double cargoMass, cargoVolume, capacityMass, capacityVolume, lotMass, lotVolume, lot;
    playerCargoLoad(player, cargoMass, cargoVolume);
    playerCapacity(player, capacityMass, capacityVolume);
    playerCapacityFor(player, goods, lotMass, lotVolume, lot);
    // The lot goes in whole or not at all. With a capacity of 20 and 15 aboard, a lot of mass 6 is
    // turned away, whereas the container form below would cut it down.
    if (lotMass + cargoMass > capacityMass || lotVolume + cargoVolume > capacityVolume) {
        if (live) pagerMessage("NOT_ENOUGH_SPACE");
        return kLoadNoRoom;
    }
    // Reached only by a lot that adds nothing to the full measure: with 20 of 20 aboard, a lot of
    // mass 0 passes the check above and stops here.
    if (cargoMass >= capacityMass) return kLoadMassFull;
    if (cargoVolume >= capacityVolume) return kLoadVolumeFull;

    // Written only once the refusals are past, so a refused caller keeps its own value.
    quantity = lot;
    AI_Order order;
    initFromTownOrder(order, offer, town, PositionId(node.node), lot);
    std::vector<AI_Order>& cargo = requireLoadedVehicle(p)->cargo;
    auto load = findSameCargo(cargo, order);
    if (load != cargo.end()) {
        load->quantity += lot;
    } else {
        cargo.push_back(order);
        // Looked up again after the push, which may reallocate the vector and invalidate older
        // iterators.
        load = cargo.end() - 1;
    }
    playerOrderId = indexOf(cargo, load);
    // A lot of zero can still have added an entry; the other branch takes it out, so no empty load
    // stays in the cargo.
    if (load->quantity != 0.0) {
        const bool semitrailer = hasSemitrailer(p);
        priceOrder(player, *load, false, semitrailer);
        // priceOrder adjusts only the price for a semitrailer, so the time is stretched here. For
        // a new load with a delivery time of 1000, that becomes 1300 and the deadline moves 300
        // later.
        if (semitrailer) {
            load->deliveryTime *= kSemitrailerTimeFactor;
            load->deadline += kSemitrailerExtraTime * offer.deliveryTime;
        }
    } else {
        cargo.erase(load);
        playerOrderId = -1;
    }
    return finishLoading(player, live);
}

int loadOrder(PlayerId player, PresentId present, int& playerOrderId) {
    TraceScope trace("loadOrder(PlayerId player, PresentId present, int & playerorderid)");
    AI_Player& p = playerRecord(player);
    PresentRecord& gift = presentRecord(present);
    playerOrderId = -1;
    const int presentClass = gift.flags & kPresentClassMask;
    // These classes are not loaded as cargo: the call succeeds with a load number of -1 and
    // recomputes nothing.
    if (presentClass == kPresentClassParked || presentClass == kPresentClassSemitrailer ||
        presentClass == kPresentClassFuel)
        return 0;
    if (gift.offer) {
        const TownOrder& offer = *gift.offer;
        const MerchandiseRecord& goods = merchandiseAt(offer.merchandise);
        if (isLocalLive(player))
            if (const int refused = vehicleRefuses(player, goods)) return refused;
        double lotMass, lotVolume, lot;
        playerCapacityFor(player, goods, lotMass, lotVolume, lot);
        const bool semitrailer = hasSemitrailer(p);
        AI_Order order;
        order.merchandise = offer.merchandise;
        order.destinationTown = offer.destinationTown;
        order.hiddenMerchandise = offer.hiddenMerchandise;
        // Only the place is recorded, with no source town, and orderRouteLength then measures the
        // route from that position.
        order.source = gift.place;
        order.kind = kOrderFromContainer;
        order.deadline = aiTime() + (semitrailer ? kSemitrailerTimeFactor : 1.0) * offer.deliveryTime;

        double cargoMass, cargoVolume, capacityMass, capacityVolume;
        playerCargoLoad(player, cargoMass, cargoVolume);
        playerCapacity(player, capacityMass, capacityVolume);
        // Only a vehicle already full is refused; a lot that is merely too big is trimmed further
        // down.
        if (cargoMass >= capacityMass) return kLoadMassFull;
        if (cargoVolume >= capacityVolume) return kLoadVolumeFull;

        std::vector<AI_Order>& cargo = requireLoadedVehicle(p)->cargo;
        auto load = findSameCargo(cargo, order);
        if (load == cargo.end()) {
            cargo.push_back(order);
            load = cargo.end() - 1;
        }
        playerOrderId = indexOf(cargo, load);
        load->quantity = std::max(0.0, load->quantity + lot);
        // What does not fit beside the cargo stays in the container.
        double added = lot;
        // With 2 mass per unit, a lot of 10, 15 aboard and a capacity of 20, the excess is 20 + 15
        // - 20 = 15. That takes off 7.5 units and leaves 2.5. The volume is then checked against
        // those 2.5, so the same units are not taken off twice.
        const double excessMass = goods.massPerUnit * added + cargoMass - capacityMass;
        if (excessMass > 0.0 && goods.massPerUnit > 0.0) {
            load->quantity -= excessMass / goods.massPerUnit;
            added -= excessMass / goods.massPerUnit;
        }
        const double excessVolume = goods.volumePerUnit * added + cargoVolume - capacityVolume;
        if (excessVolume > 0.0 && goods.volumePerUnit > 0.0)
            load->quantity -= excessVolume / goods.volumePerUnit;
        if (load->quantity != 0.0) {
            priceOrder(player, *load, true, semitrailer);
        } else {
            cargo.erase(load);
            playerOrderId = -1;
        }
    }
    // Unlike a town loading, this does not go through finishLoading, so no competitors are added.
    accountForChangeInLoadState(player);
    return 0;
}

void accountForChangeInLoadState(PlayerId player) {
    TraceScope trace("accountForChangeInLoadState(PlayerId player)");
    AI_Player& p = playerRecord(player);
    accountForGuilt(player);
    dropFromCompetitionIfIdle(player);
    updateTownAAFlag(p);
    p.updateFlags();
    if (isLocalLive(player))
        if (GameLink* link = gameLink()) link->updatePlayerCargoMass();
    // Only the first load feeds the average, a fifth at a time: an old value of 1000 and a worth
    // of 2000 give 400 + 800 = 1200. Without cargo the average stays as it was and the two bribe
    // flags are cleared.
    if (const AI_Order* first = loadedCargo(p))
        p.smoothedCargoValue = kNewCargoValueShare * orderWorth(*first, 0.0, true) +
                               (1.0 - kNewCargoValueShare) * p.smoothedCargoValue;
    else
        p.flags &= ~kCargoBribeFlags;
    markAmbushes();
}

void updateTownAAFlag(AI_Player& player) {
    // Cleared before the search, so the flag also goes away when the vehicle or the last such load
    // is gone.
    player.flags &= ~kPlayerBoundForTownAA;
    const VehicleInstance* vehicle = requireLoadedVehicle(player);
    if (!vehicle) return;
    for (const AI_Order& load : vehicle->cargo)
        if (load.destinationTown.isValid() && townAt(load.destinationTown).name() == "TOWN_AA")
            player.flags |= kPlayerBoundForTownAA;
}
