// Placing presents.
#include "ai/rules/present_placement.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ai/rules/order_prices.h"
#include "ai/rules/town_orders.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_queries.h"
#include "ai/world/weighted_choice.h"
#include "ai/world/world_registries.h"

namespace {


// At most this many presents of a class are placed in one call.
constexpr int kMostPlacedPerCall = 1000;
// Base of a roadside object's weight, raised to its use count: an unused look weighs 1, one used
// once 0.75, one used twice 0.5625, so repeats grow rarer but stay possible.
constexpr double kLookWear = 0.75;
// This factor and the next two multiply with each other: a model of placementWeight 1 that earns
// all three weighs 12 * 2 * 32 = 768 in the draw.
constexpr double kStormWeight = 12.0;
constexpr double kCombinationWeight = 2.0;
constexpr double kTownTradeWeight = 32.0;
// Applied to a model's own stored weight at each pick, so it accumulates: 1 falls to 0.75, then to
// 0.5625.
constexpr double kPlacementWear = 0.75;
constexpr const char* kFavouredSemitrailer = "STrailerStorm";
constexpr const char* kRoadWorkNodes[] = {"pos_work_dr_33", "pos_work_dr_37"};

bool isTanker(const VehicleModel& model) {
    return (model.modelFlags & kModelTanker) != 0;
}

// Whether the live player's truck model lists the model among its
// combinations.
bool liveTruckCombines(VehicleId model) {
    // The answer is false without a live player or when its truck holds no model; the model id is
    // tested before it is used to look up the combinations.
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live || !holdsModel(live->truck.get()) || !live->truck->model.isValid()) return false;
    for (VehicleId id : vehicleModelAt(live->truck->model).combinations)
        if (id == model) return true;
    return false;
}

// The weight is relative to the other models in the same draw, and 0 rules a model out. Without a
// node the town is not asked, so only the model's own weight and the first two factors count.
double semitrailerWeight(const VehicleModel& model, NodeId node) {
    if (model.vehicleKind != kVehicleSemitrailer) return 0.0;
    double w = model.placementWeight;
    if (model.techName == kFavouredSemitrailer) w *= kStormWeight;
    if (liveTruckCombines(model.index)) w *= kCombinationWeight;
    if (!node.isNone()) {
        // Near a fuel town a tanker of weight 1 gets 32 and a model of another kind gets 0; near
        // any other town it is the reverse. When no town is found, both kinds stay in the draw
        // with their weights unchanged.
        const TownId town = findNearestTownWithoutFlag2(nodeAt(node).position);
        if (!town.isNone()) {
            // A town dealing in fuel is served by tankers, any other by the rest.
            const bool fuelTown = (townAt(town).flags & kTownDealsFlaggedGoods) != 0;
            w = fuelTown == isTanker(model) ? w * kTownTradeWeight : 0.0;
        }
    }
    return w;
}

// Sets only what follows from the node and the class. The vehicle, offer or look is the caller's
// to add, and counting the present and marking the node are left to claim.
std::unique_ptr<PresentRecord> presentAt(NodeId node, int32_t flags) {
    auto present = std::make_unique<PresentRecord>();
    present->flags = flags;
    present->node = node;
    present->position = nodeAt(node).position;
    present->place = getPositionId(present->position);
    return present;
}

// Counts the present under its class and marks its node taken.
void claim(const PresentRecord& present) {
    const int index = presentClassIndex(present.flags);
    if (index >= 0) ++simulationState().presentCounts[index];
    if (!present.node.isNone()) nodeAt(present.node).flags |= kNodeHasPresent;
}

std::unique_ptr<VehicleInstance> newPresentVehicle(VehicleId model) {
    auto vehicle = std::make_unique<VehicleInstance>();
    vehicle->model = model;
    return vehicle;
}

// The goods of a mission: fuel for a tanker, else what the town near the
// present sells, else what its neighbour sells, else any legal goods.
MerchandiseId missionGoods(const VehicleModel& model, TownId source) {
    // A tanker's goods do not depend on the source town, so neither town search below is tried for
    // it.
    if (isTanker(model)) return findMerchandiseByFlags(kMerchandiseFuel, kMerchandiseFuel);
    MerchandiseId goods = pickTownMerchandise(source, 0, kMerchandiseFuel);
    if (goods.isNone()) {
        const TownId neighbour = findNearestOtherTown(source);
        if (!neighbour.isNone()) goods = pickTownMerchandise(neighbour, 0, kMerchandiseFuel);
    }
    // The result can still be none, which is why loadMission tests it before building an order.
    if (goods.isNone()) goods = findMerchandiseByFlags(0, kMerchandiseFuel);
    return goods;
}

// Each early return leaves the cargo empty while fill still reports success, so code that reads a
// mission present must cope with a semitrailer that carries nothing.
void loadMission(PresentRecord& present) {
    const VehicleModel& model = vehicleModelAt(present.vehicle->model);
    const TownId source = findNearestTown(present.position);
    if (source.isNone()) return;
    const MerchandiseId goods = missionGoods(model, source);
    if (goods.isNone()) return;
    const TownId destination = pickOtherTownForMerchandise(goods, source);
    // Nobody else takes the goods: the semitrailer waits without cargo.
    if (destination.isNone()) return;
    AI_Order order;
    order.merchandise = goods;
    order.destinationTown = destination;
    order.source = present.place;
    setDeliveryTimeFromRoute(order, present.place);
    order.kind = kOrderMission;
    // The factor scales the time worked out from the route, so it has to follow that call.
    order.deliveryTime *= kSemitrailerTimeFactor;
    double mass, volume, quantity;
    modelCapacityFor(model.index, merchandiseAt(goods), mass, volume, quantity);
    if (quantity < 0.0) AI_REPORT(0, 512, "Q<0", "", "");
    order.quantity = quantity;
    // Pricing comes last, when goods, destination, delivery time and quantity are all in the
    // order. No player has taken the mission yet, so it is priced for noPlayer().
    priceOrder(noPlayer(), order, true, true);
    present.vehicle->cargo.push_back(std::move(order));
}

// Fills a new present of the class; false when it cannot be made (the
// class stops topping up for this call).
bool fill(PresentRecord& present) {
    // The switch compares the whole flag word, without kPresentClassMask, so the caller must pass
    // a bare class value. A word with a further flag set would reach the default case and be
    // refused.
    switch (present.flags) {
        case kPresentClassFuel:
            present.look = pickPresentLook(kEntityFuel);
            return true;
        case kPresentClassSemitrailer: {
            // Passing the node lets the town nearest to the base decide between tankers and the
            // others.
            const VehicleId model = pickSemitrailerModel(present.node);
            if (model.isNone()) return false;
            present.vehicle = newPresentVehicle(model);
            return true;
        }
        case kPresentClassMission: {
            // The empty node switches the town test off, so tankers and other models compete
            // together; loadMission then chooses goods that suit the model drawn.
            const VehicleId model = pickSemitrailerModel(NodeId());
            if (model.isNone()) return false;
            present.vehicle = newPresentVehicle(model);
            loadMission(present);
            return true;
        }
        case kPresentClassContainer: {
            auto offer = std::make_unique<TownOrder>();
            offer->merchandise = findMerchandiseByFlags(0, kMerchandiseFuel);
            if (offer->merchandise.isNone()) return false;
            offer->destinationTown = pickTownForMerchandise(offer->merchandise);
            // A container nobody can deliver is not placed.
            if (offer->destinationTown.isNone()) return false;
            setTownOrderDeliveryTime(*offer, PositionId(present.node));
            present.offer = std::move(offer);
            present.look = pickPresentLook(kEntityContainer);
            return true;
        }
        case kPresentClassParked:
            present.look = pickPresentLook(kEntityParked);
            present.since = aiTime();
            return true;
        default:
            return false;
    }
}

// The free nodes of the prefix far enough from the live player, in
// network order.
std::vector<NodeId> presentNodeCandidates(const char* prefix, double minDistance) {
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    const dvector3 from = live ? live->currentCoordinates() : dvector3();
    const std::string_view wanted(prefix);
    // Distances are compared squared, which saves a root per node: 700 becomes 490000. With a
    // minimum of 0 no node is rejected for being too near.
    const double minSquared = minDistance * minDistance;
    std::vector<NodeId> candidates;
    for (const auto& node : roadNetwork().nodes) {
        if (node->flags & kNodeHasPresent) continue;
        // substr stops at the end of the name, so a name shorter than the prefix just fails to
        // match.
        if (std::string_view(node->name()).substr(0, wanted.size()) != wanted) continue;
        if (squaredDistance(node->position, from) < minSquared) continue;
        candidates.push_back(node->index);
    }
    return candidates;
}

// The empty id for an empty list is what tells topUp that no place is left.
NodeId drawPresentNode(const std::vector<NodeId>& candidates) {
    if (candidates.empty()) return NodeId();
    return candidates[worldRandom()(static_cast<uint32_t>(candidates.size()))];
}

// Each round places one present, and claim raises the count that the loop tests: with a target of
// 5 and a count of 3, two are placed. It ends early when the nodes run out or fill fails. A count
// already above the target places nothing and removes nothing.
void topUp(int32_t presentClass, const char* prefix, double minDistance) {
    const int index = presentClassIndex(presentClass);
    SimulationState& state = simulationState();
    // Placing a present takes only its own node: the candidates are found
    // once and the taken one drops out, as a fresh search would leave it.
    std::vector<NodeId> candidates;
    for (int placed = 0;
         placed < kMostPlacedPerCall && state.presentCounts[index] < state.presentTarget(index); ++placed) {
        if (placed == 0) candidates = presentNodeCandidates(prefix, minDistance);
        const NodeId node = drawPresentNode(candidates);
        if (node.isNone()) return;
        std::erase(candidates, node);
        std::unique_ptr<PresentRecord> present = presentAt(node, presentClass);
        // Filling comes before claim, so a present that cannot be made leaves the class count and
        // the node's flag untouched.
        if (!fill(*present)) return;
        claim(*present);
        registerPresent(std::move(present));
        // A distance of 0 is what placeStartPresents passes, so the loading progress moves at the
        // start and not during the periodic top-up.
        if (minDistance == 0.0) aiLoadProgressTick();
    }
}

}  // namespace

// The mask drops flags outside the class, so an obstacle's object also maps to kPresentParked.
// Placing raises the count at this index and destroyPresentSilently lowers it, so a record's class
// must not change while it is in the list.
int presentClassIndex(int32_t flags) {
    switch (flags & kPresentClassMask) {
        case kPresentClassFuel:
            return kPresentFuel;
        case kPresentClassSemitrailer:
            return kPresentSemitrailers;
        case kPresentClassContainer:
            return kPresentContainers;
        case kPresentClassMission:
            return kPresentMissions;
        case kPresentClassParked:
            return kPresentParked;
        default:
            return -1;
    }
}

// The event carries the id that append hands out, so the record is already in the list when the
// event is delivered.
PresentId registerPresent(std::unique_ptr<PresentRecord> present) {
    const PresentId id = presentList().append(std::move(present));
    deliverPresentEvent(id, kPresentCreated);
    return id;
}

// Only draws: the node is not marked, so a second call may return the same one until a present is
// placed there.
NodeId pickPresentNode(const char* prefix, double minDistance) {
    return drawPresentNode(presentNodeCandidates(prefix, minDistance));
}

int pickPresentLook(int kind) {
    auto& kinds = worldTables().entityKinds;
    std::vector<double> weights;
    weights.reserve(kinds.size());
    bool any = false;
    for (const auto& k : kinds) {
        const bool matches = k->entityKind == kind;
        any = any || matches;
        // Objects of other kinds get weight 0 instead of being skipped, which keeps positions in
        // `weights` equal to positions in the table. The chosen index is stored as the present's
        // look, and takePresent uses it to lower the same use count.
        weights.push_back(matches ? std::pow(kLookWear, k->useCount) : 0.0);
    }
    if (!any) {
        reportInternalError("9874", kAiSeverityFatal);
        return -1;
    }
    const int chosen = weightedChoice(weights, worldRandom());
    if (chosen >= 0) ++kinds[static_cast<size_t>(chosen)]->useCount;
    return chosen;
}

VehicleId pickSemitrailerModel(NodeId node) {
    auto& models = worldTables().vehicleModels;
    std::vector<double> weights;
    weights.reserve(models.size());
    // One weight per model, in table order, so the chosen position is also the VehicleId.
    for (const auto& m : models) weights.push_back(semitrailerWeight(*m, node));
    const int chosen = weightedChoice(weights, worldRandom());
    if (chosen < 0) {
        reportInternalError("1945", kAiSeverityFatalError);
        return VehicleId();
    }
    // This changes the shared model table, so the pick influences later draws for bases and for
    // missions alike.
    models[static_cast<size_t>(chosen)]->placementWeight *= kPlacementWear;
    return VehicleId(chosen);
}

// Fuel and containers share the prefix "pos_hidden". Fuel is topped up first, and containers get
// what it leaves, because each topUp searches again and passes over nodes already marked.
void createPresents(double minDistance) {
    topUp(kPresentClassFuel, "pos_hidden", minDistance);
    topUp(kPresentClassSemitrailer, "pos_base", minDistance);
    topUp(kPresentClassMission, "pos_road", minDistance);
    topUp(kPresentClassContainer, "pos_hidden", minDistance);
    topUp(kPresentClassParked, "pos_parking", minDistance);
}

void updatePresents() {
    createPresents(kPresentDistanceInGame);
}

// The caller chooses the node, so neither a name prefix nor a distance to the live player is
// checked, only that no present stands there.
void createPresentAtNode(NodeId node) {
    if (nodeAt(node).flags & kNodeHasPresent) {
        reportInternalError("08321", kAiSeverityFatalError);
        return;
    }
    std::unique_ptr<PresentRecord> present = presentAt(node, kPresentClassParked | kPresentAtObstacle);
    claim(*present);
    present->look = pickPresentLook(kEntityRoadwork);
    if (present->look < 0) {
        reportInternalError("08322", kAiSeverityFatalError);
        return;
    }
    present->since = aiTime();
    registerPresent(std::move(present));
}

void placeStartPresents() {
    // Topping up runs before the road works because their objects count as parked cars. In this
    // order they come on top of the parked target; the other way round they would use up part of
    // it. None of the prefixes matches the road work names, so those nodes are not taken here.
    createPresents(0.0);
    const int mode = aiStartState().gameMode;
    if (mode != 0 && mode != 1) return;
    // A name the road network does not know is passed over.
    for (const char* name : kRoadWorkNodes)
        if (const NodeId node = findNodeByName(name); !node.isNone()) createPresentAtNode(node);
}
