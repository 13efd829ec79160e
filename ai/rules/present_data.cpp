// A present as the game reads it.
#include "ai/rules/present_data.h"

#include "ai/rules/order_prices.h"
#include "ai/rules/town_orders.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_clock.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// Turns a missing object and an empty name into the same null, so a reader has one case to test.
// The text is borrowed from the object.
const char* nameOrNull(const NamedObject* o) {
    return o && !o->name().empty() ? o->name().c_str() : nullptr;
}

// A present stands either at a node or at a place on a road. A node with a frame of its own
// settles the orientation and returns early; a node without one shares the last step with the road
// case.
void fillPlace(const PresentRecord& present, GetPresentData& data) {
    if (!present.node.isNone()) {
        const AI_Node& node = nodeAt(present.node);
        data.moduleName = nameOrNull(node.module);
        data.roomName = nameOrNull(node.room);
        data.module = node.module ? node.module->index.value : -1;
        data.room = node.room ? node.room->index.value : -1;
        if (node.flags & kNodeHasFrame) {
            dmatrix frame;
            // The node's frame is a flat run of twelve numbers, four rows of three: row 2 is read
            // from elements 6, 7 and 8.
            for (size_t r = 0; r < 4; ++r)
                frame.row[r] = dvector3(node.frame[r * 3], node.frame[r * 3 + 1], node.frame[r * 3 + 2]);
            data.orientation = toQvMatrix(frame);
            return;
        }
    } else {
        LocalRoadParameters road;
        getRoadParameters(present.place, road);
        data.moduleName = road.moduleName;
        data.roomName = road.roomName;
        data.module = road.module;
        data.room = road.room;
    }
    // The present is turned along the line from where it stands to the coordinates of its place.
    data.orientation =
        toQvMatrix(orientationAt(present.position, positionCoordinates(present.place) - present.position));
}

// Needs a present with an offer, which the caller checks. The offer is only read; the price comes
// from a temporary order.
void fillContainerOrder(PlayerId player, const PresentRecord& present, OrderInfo& info) {
    const TownOrder& offer = *present.offer;
    const MerchandiseRecord& goods = merchandiseAt(offer.merchandise);
    info.merchandise = offer.merchandise.value;
    info.shownName = goods.displayName;
    if (offer.destinationTown.isValid()) info.destinationTownName = townAt(offer.destinationTown).name();
    info.updateTexts();
    info.deliveryTime = offer.deliveryTime;
    // Without a player or a valid destination there is nothing to price, so only the goods, the
    // names and the delivery time are given.
    if (player == noPlayer() || !offer.destinationTown.isValid()) return;
    double quantity = 0.0;
    // The amount offered depends on the player: this call fills the mass, the volume and the
    // quantity that the quote is then made for.
    playerFreeCapacityFor(player, goods, info.mass, info.volume, quantity, VehicleId());
    AI_Order quote;
    initFromTownOrder(quote, offer, TownId(), present.place, quantity);
    // Set after the order is filled from the offer, so that the filling cannot replace it, and
    // before pricing.
    quote.kind = kOrderFromContainer;
    const bool semitrailer = hasSemitrailer(playerRecord(player));
    priceOrder(player, quote, true, semitrailer);
    // Scales the shown time only; the quote has already been priced and keeps its own.
    if (semitrailer) info.deliveryTime *= kSemitrailerTimeFactor;
    info.price = info.payment = orderPrice(quote, 0.0, false);
}

// Needs a present whose vehicle has cargo, and shows the first load only, however many there are.
void fillCarriedOrder(PlayerId player, const PresentRecord& present, OrderInfo& info) {
    AI_Order& load = present.vehicle->cargo.front();
    // The load is passed by reference from the vehicle's own cargo, so whatever the quote writes
    // stays with the present. Without a player the prices come from the load as it stands.
    if (!(player == noPlayer())) quoteOrderForPlayer(player, load, present.vehicle->model);
    const MerchandiseRecord& goods = merchandiseAt(load.merchandise);
    info.merchandise = load.merchandise.value;
    info.shownName = goods.displayName;
    if (load.destinationTown.isValid()) info.destinationTownName = townAt(load.destinationTown).name();
    info.destinationTown = load.destinationTown.value;
    info.updateTexts();
    info.quantity = load.quantity;
    info.source = load.source;
    info.robustness = goods.robustness;
    // A left semitrailer's load is already on its clock; a placed one's
    // clock starts when it is taken.
    info.deliveryTime = info.timeLeft = present.dropped ? load.deadline - aiTime() : load.deliveryTime;
    // Mass and volume are for the whole load: 10 units at 2 each give 20.
    info.mass = load.quantity * goods.massPerUnit;
    info.volume = load.quantity * goods.volumePerUnit;
    const bool fromTown = load.kind == kOrderFromTown;
    info.price = orderPrice(load, 0.0, fromTown);
    info.payment = orderPayment(load, 0.0, fromTown);
    // Set here and not for a container's offer, which leaves the field as it was.
    info.valid = 1;
}

}  // namespace

void getPresentData(PlayerId player, PresentId present, GetPresentData& data) {
    TraceScope trace("getPresentData(PlayerId player, PresentId present, GetPresentData & pd )");
    // The record is not used; the lookup is made for its own sake, before anything is written to
    // data.
    if (!(player == noPlayer())) playerRecord(player);
    const PresentRecord& record = presentRecord(present);
    data.flags = record.flags;
    data.position = toQvVector(record.position);
    fillPlace(record, data);
    // A vehicle takes precedence: an offer on a present that also has a vehicle is not shown.
    if (record.offer && !record.vehicle) fillContainerOrder(player, record, data.order);
    // Stays -1 when there is neither a vehicle nor a look within the table of entity kinds.
    data.objectTech = data.objectSubtype = -1;
    if (record.vehicle) {
        const VehicleModel& model = vehicleModelAt(record.vehicle->model);
        data.objectTech = model.techIndex;
        data.objectSubtype = model.kindNumber;
        // An empty vehicle still gives its model, but no order.
        if (!record.vehicle->cargo.empty()) fillCarriedOrder(player, record, data.order);
    } else if (record.look >= 0 && static_cast<size_t>(record.look) < worldTables().entityKinds.size()) {
        const EntityKind& look = *worldTables().entityKinds[static_cast<size_t>(record.look)];
        data.objectTech = look.techIndex;
        data.objectSubtype = look.kindNumber;
    }
}

uint32_t getPresentFlags(PresentId present) {
    return static_cast<uint32_t>(presentRecord(present).flags);
}

// The object number is held by the present and by its vehicle, so both are written together to
// keep them equal.
void setPresentObject(PresentId present, int32_t object) {
    PresentRecord& record = presentRecord(present);
    record.object = object;
    if (record.vehicle) record.vehicle->object = object;
}
