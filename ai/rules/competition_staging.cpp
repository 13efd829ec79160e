// Rivals drawn and placed for the driver's delivery.
#include "ai/rules/competition_staging.h"

#include <algorithm>
#include <cstdint>

#include "ai/rules/competition.h"
#include "ai/rules/competition_places.h"
#include "ai/rules/driving.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/goods_records.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/player_placement.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

// Fills the field of a delivery competition around the live player. The regular pass rejects
// unsuitable loads, admits truckers already on the same order, then builds one rival at the
// loading point and moves it ahead; a driver far from that point with nobody staged yet gets the
// special pass, which builds rivals on his route until the field is full. Both build a rival in
// the same order: startFromLoadingPoint, positioning, joinAsRival, which closes the setup mode the
// first step opened. Finishers count as staged, so a finished rival still holds its place in the
// field.
int32_t stagedFieldCount() {
    const SimulationState& s = simulationState();
    return static_cast<int32_t>(s.competitors.size()) + s.finishers;
}

// The second picker is asked only when the first returns noPlayer(). Both can fail, so the callers
// test the result before using it.
PlayerId pickUnseenRival(const AI_Player& live) {
    const PlayerId rival = pickRivalCandidate(firstPlayer(), noPlayer(), live, worldRandom());
    if (!(rival == noPlayer())) return rival;
    return pickAnyRivalCandidate(firstPlayer(), noPlayer(), live, worldRandom());
}

// The rival gets the driver's cargo and starts from its loading point for
// its destination; the game hears nothing of it until it is in place.
void startFromLoadingPoint(PlayerId id, const AI_Order& cargo) {
    AI_Player& p = playerRecord(id);
    // The slots are emptied first because giveCopyOfCargo appends to the vehicle's cargo and does
    // not replace it.
    p.clearCargoSlots();
    giveCopyOfCargo(id, cargo);
    // Setup mode stays on after this function returns; joinAsRival switches it off once the rival
    // stands in its final place.
    setCompetitionSetup(true);
    resetPlayerAtPosition(id, cargo.source);
    const NodeId target = townAt(cargo.destinationTown).nameNode();
    if (!target.isNone()) addRouteRequest(id, PositionId(target), kWayPointDestination);
}

void joinAsRival(PlayerId id) {
    addToCompetition(id);
    AI_Player& p = playerRecord(id);
    p.state = kStateCarryingOrder;
    releasePlayerAssignment(id);
    p.updateFlags();
    // Computed from the present position, so the rival has to be moved to its final place before
    // it joins.
    updateAdvancementRegular(&p, p.position);
    setCompetitionSetup(false);
}

// The distance may be negative: the special pass uses that for rivals behind the driver.
void advance(PlayerId id, double metres) {
    double d = metres;
    advancePlayer(id, d);
}

// A rival placed near the driver goes on ahead of him: past 400 m, then
// by its share of the spread and a random part.
void spreadAhead(PlayerId id, const AI_Player& live, const AI_Order& cargo) {
    const AI_Player& p = playerRecord(id);
    const dvector3 driver = live.currentCoordinates();
    if (distance(p.currentCoordinates(), driver) > kRivalNearDistance) return;
    const int32_t ahead = simulationState().placedAhead;
    // With 4 to place ahead and a route of 6000 m, the smaller of 1200 and 1980 is 1200, which
    // makes a step of 400 m. With one ahead the product is 0, the clamp lifts the spread to 400,
    // and the step is the fixed 20 m.
    double spread = std::min(kLeastSpread * (ahead - 1), 0.33 * cargo.routeLength);
    spread = std::clamp(spread, kLeastSpread, kMostSpread);
    const double step = ahead > 1 ? spread / (ahead - 1) : 20.0;
    // The step limit ends the loop after 1600 m of road even if the rival is still near the driver
    // in a straight line.
    for (int i = 0; i < kMostSpreadSteps && distance(p.currentCoordinates(), driver) <= kRivalNearDistance;
         ++i)
        advance(id, kSpreadStep);
    const uint32_t randomRange = std::max<uint32_t>(1u, static_cast<uint32_t>(step / 3.0));
    const double r = worldRandom()(randomRange);
    // The rival has not joined yet, so the count covers those before it: with a step of 400 m and
    // two competitors it goes on 800 m plus the random part.
    advance(id, r + static_cast<double>(simulationState().competitors.size()) * step);
}

void setCatchUpFlags() {
    const std::vector<PlayerId>& list = simulationState().competitors;
    // List positions 0, 3, 6 and so on get mark 1 and the others 0. The marks follow the current
    // order of the list, so they are set again after each regular pass that gets this far.
    for (size_t i = 0; i < list.size(); ++i)
        if (AI_Player* p = findPlayerRecord(list[i])) p->retraceMark = i % 3 == 0 ? 1 : 0;
}

}  // namespace

void giveCopyOfCargo(PlayerId id, const AI_Order& cargo) {
    AI_Player& p = playerRecord(id);
    VehicleInstance* vehicle = isLocalLive(p) ? nullptr : loadedVehicle(p);
    if (!vehicle) {
        reportInternalError("9012", kAiSeverityFatalError);
        return;
    }
    double mass = 0.0, volume = 0.0, quantity = 0.0;
    playerCapacityFor(id, merchandiseAt(cargo.merchandise), mass, volume, quantity);
    AI_Order copy = cargo;
    copy.quantity = quantity;
    // The price shrinks or grows with the quantity: 20 units for 1000 become 15 units for 750. An
    // order with quantity 0 gets price 0, which avoids a division by zero.
    copy.price = cargo.quantity > 0.0 ? cargo.price * quantity / cargo.quantity : 0.0;
    vehicle->cargo.push_back(std::move(copy));
    accountForChangeInLoadState(id);
}

void provideCompetitionRegular() {
    TraceScope trace("provideCompetitionRegular()");
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live || live->state == kStateRacing) return;
    const AI_Order* cargo = live->getCargo();
    const bool fuel = cargo && !cargo->merchandise.isNone() &&
                      (merchandiseAt(cargo->merchandise).flags & kMerchandiseFuel) != 0;
    if (!cargo || cargo->kind != kOrderFromTown || cargo->merchandise.isNone() || fuel) {
        // Fuel is nobody's race: even an order of it ends a running
        // competition, as idleness does.
        if (fuel && !simulationState().competitors.empty()) {
            resetCompetition();
            clearPlaceCounters(*live);
        } else {
            dropFromCompetitionIfIdle(live->selfId);
        }
        updateTownAAFlag(*live);
        return;
    }
    SimulationState& s = simulationState();
    if (s.wantedCompetitors == 0) drawCompetitionSize();
    // The route is measured only while the field is empty, so a competition once staged does not
    // switch to the special pass when the driver gets far from the loading point.
    if (stagedFieldCount() == 0) {
        double way = 0.0;
        routeDistanceShortest(0, cargo->source, live->position, way);
        if (way > kSpecialStagingDistance) {
            provideCompetitionSpecial();
            return;
        }
    }
    while (stagedFieldCount() < s.wantedCompetitors) {
        const PlayerId same = pickSameOrderRival(firstPlayer(), noPlayer(), *live, worldRandom());
        if (same == noPlayer()) break;
        addToCompetition(same);
        AI_Player& p = playerRecord(same);
        updateAdvancementRegular(&p, p.position);
    }
    const dvector3 loadingPoint = positionCoordinates(cargo->source);
    // At most one rival is built in a call; a larger field fills up over later calls.
    if (competitionNeedsRival(*live, loadingPoint) && !cargo->destinationTown.isNone()) {
        const PlayerId id = pickUnseenRival(*live);
        if (!(id == noPlayer())) {
            // The steps below change players and their loads, so they work on a copy and not
            // through the pointer to the driver's cargo.
            const AI_Order copied = *cargo;
            startFromLoadingPoint(id, copied);
            spreadAhead(id, *live, copied);
            joinAsRival(id);
        }
    }
    setCatchUpFlags();
}

void provideCompetitionSpecial() {
    TraceScope trace("provideCompetitionSpecial()");
    SimulationState& s = simulationState();
    for (;;) {
        // The driver and his cargo are looked up again on each turn, since the previous turn
        // changed players.
        AI_Player* live = findPlayerRecord(getLivePlayer());
        if (!live || stagedFieldCount() >= s.wantedCompetitors) return;
        const AI_Order* cargo = live->getCargo();
        if (!cargo || cargo->destinationTown.isNone()) return;
        const PlayerId id = pickUnseenRival(*live);
        if (id == noPlayer()) return;
        const AI_Order copied = *cargo;
        startFromLoadingPoint(id, copied);
        placePlayerOnRoute(id, live->currentCoordinates());
        // With 2 to place ahead and an empty field, the turns give k = 2, 1, 0, -1; the step below
        // turns the last two into -1 and -2, so no rival gets band 0, the driver's own place.
        int k = s.placedAhead - stagedFieldCount();
        if (k <= 0) --k;
        double offset = static_cast<double>(worldRandom()(20)) + kRivalBand * k - 10.0;
        // The random part shifts a rival by -10 to +9 m around its band. These two lines keep it
        // at least one band away: k = 1 gives 140 to 159 and anything under 150 becomes 150, and
        // likewise behind.
        if (offset > -kRivalBand && offset < 0.0) offset = -kRivalBand;
        if (offset > 0.0 && offset < kRivalBand) offset = kRivalBand;
        advance(id, offset);
        joinAsRival(id);
    }
}
