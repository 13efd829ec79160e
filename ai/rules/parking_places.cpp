// Parking places: start marks, stock and the slot search.
#include "ai/rules/parking_places.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "ai/rules/order_tracing.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/goods_records.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/weighted_choice.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "scheme/scheme_string.h"

namespace {


// Sets up the parking places, hands out their slots and keeps the counts that the slot search
// depends on. Start-up links road nodes to slots and fills the assortments from the model table.
// findAppropriateParkingPlace then only proposes a place and slot; the slot stays free until
// occupyParkingSlot records the occupant and raises the place's occupied count, so a second search
// before that can give the same answer. The sale categories carry their own counts, raised by
// enterSaleCategory, and countWaitingSellers rebuilds the waiting ones from the player list.
constexpr std::array<const char*, 4> kStockedCars = {"BMW_M5_1", "BMW_M5_2", "BMW_M5_3", "BMW_M5_4"};
// A place with this many occupied slots is passed over even if it has free ones.
constexpr int32_t kMostOccupiedSlots = 1000;
// A slot with none of these bits takes new vehicles.
constexpr uint32_t kCategoryFlags = kSlotDeliveryPoint | kSlotStolenVehicles | kSlotUsedVehicles;

bool isStockedCar(const VehicleModel& model) {
    for (const char* name : kStockedCars)
        if (compareNamesNoCase(model.id, name)) return true;
    return false;
}

// Draws the slot's groups from a copy of the stock list.
void stockSlot(ParkingSlot& slot, std::vector<VehicleId> left, double level) {
    const WorldTables& t = worldTables();
    // The price the draw favours: level 2 aims at about 9091, level 11 at 50000.
    const double target = level * kStockPriceStep;
    std::vector<double> weights;
    // A fractional level rounds up, as the whole number is compared with it directly: level 2.5
    // allows groups 0, 1 and 2, so three draws. The loop ends sooner when the models run out.
    for (int groups = 0; !left.empty() && groups < level; ++groups) {
        // Rebuilt for each draw, because the weights must line up by index with the shrinking
        // list.
        weights.clear();
        // The 1000 keeps the weight finite at an exact price match and sets how fast it falls: a
        // model at the target weighs 1/1000, one 9000 away 1/10000, ten times less.
        for (VehicleId m : left)
            weights.push_back(1.0 / (std::fabs(t.vehicleModels[size_t(m.value)]->price - target) + 1000.0));
        const int chosen = weightedChoice(weights, worldRandom());
        // The slot keeps the groups drawn so far.
        if (chosen < 0) return;
        // The whole group of the chosen model's tech name, in stock order.
        const std::string tech = t.vehicleModels[size_t(left[size_t(chosen)].value)]->techName;
        // The predicate moves as it filters: models of the group go to the assortment and leave
        // the list, so a group cannot be drawn twice for one slot. The chosen model matches its
        // own name, so the list shrinks on each draw.
        std::erase_if(left, [&](VehicleId m) {
            if (t.vehicleModels[size_t(m.value)]->techName != tech) return false;
            slot.assortment.push_back(m);
            return true;
        });
    }
}

// New vehicles need a slot free of all three category bits, while used and stolen ones test only
// their own bit. A slot with both of those bits therefore takes either.
bool slotTakes(const ParkingSlot& slot, int category) {
    switch (category) {
        case kSaleNew:
            return (slot.flags & kCategoryFlags) == 0;
        case kSaleUsed:
            return (slot.flags & kSlotUsedVehicles) != 0;
        // Any other number lands here as well; the search rejects categories out of range before
        // it asks.
        default:
            return (slot.flags & kSlotStolenVehicles) != 0;
    }
}

// A node exactly at the distance counts as far enough. The parameter hides the function of the
// same name, hence the leading colons.
bool nodeAtLeast(NodeId node, const dvector3& from, double distance) {
    return node.isValid() && !(::distance(nodeAt(node).position, from) < distance);
}

}  // namespace

void assignParkingNodes() {
    // The -1 is both the cleared state and the test for a node used twice, so the whole network
    // must be reset before the first slot is linked.
    for (auto& node : roadNetwork().nodes) node->townLink[1] = -1;
    const auto& parkings = worldTables().parkings;
    for (size_t k = 0; k < parkings.size(); ++k) {
        const AI_Parking& place = *parkings[k];
        for (size_t i = 0; i < place.slots.size(); ++i) {
            const NodeId id = place.slots[i].node;
            // Slots without a node are skipped but still counted, so i stays the slot's true
            // index.
            if (!id.isValid()) continue;
            AI_Node& node = nodeAt(id);
            if (node.townLink[1] != -1)
                AI_REPORT(0, kAiSeverityFatal, "Node used for parking, twice:", getNodeName(id), "");
            node.townLink[1] = static_cast<int32_t>(k);
            node.flags |= kNodeParkingSlot;
            node.townLink[3] = static_cast<int32_t>(i);
            node.townLink[2] = place.value;
        }
    }
}

std::vector<VehicleId> stockableModels() {
    std::vector<VehicleId> stock;
    for (const auto& model : worldTables().vehicleModels)
        if (model->playerKind == kKindAI || isStockedCar(*model)) stock.push_back(model->index);
    return stock;
}

void stockParkingPlaces() {
    const std::vector<VehicleId> stock = stockableModels();
    for (const auto& place : worldTables().parkings) {
        // Written as a negated comparison so that a level that is not a number is skipped too.
        if (!(place->level > 0.0) || place->slots.empty()) continue;
        // Tested inside the loop, so an empty stock is reported only when some place really has
        // slots to fill.
        if (stock.empty()) {
            AI_REPORT(0, kAiSeverityFatalError, "No cars available for order", "", "");
            return;
        }
        // The stock list is passed by value: each slot draws from the full list, whatever the slot
        // before it used up. Assortments are appended to, so a second run would add to the first.
        for (ParkingSlot& slot : place->slots) stockSlot(slot, stock, place->level);
    }
}

void markTownsDealingFlaggedGoods() {
    const WorldTables& t = worldTables();
    for (const auto& town : t.towns)
        for (MerchandiseId m : town->merchandise)
            if (m.isValid() && (t.merchandise[size_t(m.value)]->flags & kMerchandiseFuel))
                town->flags |= kTownDealsFlaggedGoods;
}

// The pointer is borrowed from the world tables, which keep ownership.
AI_Parking* parkingRecord(int parking) {
    const auto& parkings = worldTables().parkings;
    if (parking < 0 || static_cast<size_t>(parking) >= parkings.size()) return nullptr;
    return parkings[static_cast<size_t>(parking)].get();
}

ParkingSlot* findParkingSlot(int parking, int slot) {
    AI_Parking* place = parkingRecord(parking);
    if (!place || slot < 0 || static_cast<size_t>(slot) >= place->slots.size()) return nullptr;
    return &place->slots[static_cast<size_t>(slot)];
}

// The player's indexes are stored even when no such slot exists; in that case no occupant is set
// and no count changes.
void occupyParkingSlot(AI_Player& player, int parking, int slot, uint32_t slotFlag, const char* takenError) {
    player.parkingId = parking;
    player.parkingSlot = slot;
    ParkingSlot* s = findParkingSlot(parking, slot);
    if (!s) return;
    if (!(s->occupant == noPlayer())) reportInternalError(takenError, kAiSeverityFatal);
    s->occupant = player.selfId;
    s->flags |= slotFlag;
    // The place cannot be null here, since the slot was just found in it.
    ++parkingRecord(parking)->occupiedSlots;
}

// The dealer keeps a pointer to the category, so the category must stay at the same address for as
// long as the dealer refers to it.
void enterSaleCategory(AI_Player& dealer, ParkingData& category) {
    dealer.state = kStateForSale;
    ++category.placed;
    dealer.saleCategory = &category;
    dealer.flags |= kPlayerParked;
    ++category.waiting;
}

std::string parkingCountsText(const ParkingData& data) {
    // Four numbers of at most 11 characters with brackets, spaces and the end mark need 50 bytes,
    // so nothing is cut off.
    char text[64];
    std::snprintf(text, sizeof text, "(%d %d %d %d)", data.category, data.wanted, data.placed, data.waiting);
    return text;
}

int findAppropriateParkingPlace(int& index, ParkingData& parkingData, double distance) {
    TraceScope trace("findAppropriateParkingPlace(int & index, ParkingData & parkingData, double distance)");
    const int category = parkingData.category;
    if (category < kSaleNew || category > kSaleStolen) {
        reportInternalError("3019", kAiSeverityFatalError);
        return -1;
    }
    const dvector3 driver = cycleTimes().livePlayer;
    const auto& parkings = worldTables().parkings;
    // Both passes share this test. A place is chosen only if it has a slot that passes, so the
    // candidate list below is not empty and taking its last element is valid.
    const auto isCandidate = [&](const ParkingSlot& s) {
        return s.occupant == noPlayer() && slotTakes(s, category) && nodeAtLeast(s.node, driver, distance);
    };
    int chosen = -1;
    for (size_t k = 0; k < parkings.size(); ++k) {
        const AI_Parking& place = *parkings[k];
        if (place.occupiedSlots >= kMostOccupiedSlots ||
            place.occupiedSlots >= static_cast<int32_t>(place.slots.size()))
            continue;
        if (std::none_of(place.slots.begin(), place.slots.end(), isCandidate)) continue;
        // The strict comparison keeps the earlier of equals: with 3, 1 and 1 occupied slots the
        // second place is chosen.
        if (chosen < 0 || place.occupiedSlots < parkings[size_t(chosen)]->occupiedSlots)
            chosen = static_cast<int>(k);
    }
    if (chosen < 0) return -1;
    const AI_Parking& place = *parkings[size_t(chosen)];
    struct Candidate {
        int slot;
        double spacing;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < place.slots.size(); ++i)
        if (isCandidate(place.slots[i]))
            candidates.push_back(
                {static_cast<int>(i), nearestOccupiedSlotDistance(place.slots[i], place.slots)});
    // Ascending and stable, so the last element has the widest spacing and, among equals, the
    // highest slot index. In a place without occupants the spacings are all 1,000,000 and the last
    // free candidate wins.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.spacing < b.spacing; });
    // Written on success only; a result of -1 leaves the caller's index as it was.
    index = candidates.back().slot;
    return chosen;
}

void clearPlayerStartFlags() {
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (!(p.flags & kPlayerWaiting)) p.flags &= ~(kPlayerParked | kPlayerAtHiringPlace);
    }
}

void countWaitingSellers() {
    SimulationState& s = simulationState();
    // The loop below only adds, so the counts must start from zero.
    for (ParkingData& category : s.saleCategories) category.waiting = 0;
    s.hiredWaitingCount = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (!(p.flags & kPlayerWaiting)) continue;
        // Counts through the player's own pointer, so the sale category pointers must be restored
        // before this runs.
        if (p.state == kStateForSale && p.saleCategory) ++p.saleCategory->waiting;
        if (p.state == kStateForHire) ++s.hiredWaitingCount;
    }
}
