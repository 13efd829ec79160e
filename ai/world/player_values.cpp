// Truck values, capital and payments.
#include "ai/world/player_values.h"

#include <cstdio>
#include <string>
#include <utility>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/world_registries.h"

namespace {

// A null result covers both a player without a truck and a truck whose model id is not valid, so
// the callers below need only one test before reading a price.
const VehicleModel* modelOf(const VehicleInstance* vehicle) {
    if (!vehicle || !vehicle->model.isValid()) return nullptr;
    return &vehicleModelAt(vehicle->model);
}

}  // namespace

double equipmentValue(const Equipment& equipment) {
    const auto& resources = worldTables().resources;
    double sum = 0.0;
    // Entry i belongs to resource i by position alone, and the loop ends with the shorter of the
    // two arrays.
    for (size_t i = 0; i < equipment.size() && i < resources.size(); ++i) {
        const auto& levels = resources[i]->levels;
        const int32_t level = equipment[i].level;
        if (level < 0 || static_cast<size_t>(level) >= levels.size()) continue;
        // With level prices 10 and 25, an entry of level 1 and factor 2 adds 25 * 2 = 50.
        sum += levels[static_cast<size_t>(level)].price * equipment[i].factor;
    }
    return sum;
}

double equipmentValue(const VehicleInstance& vehicle) {
    return equipmentValue(vehicle.equipment);
}

double virtualCapital(const AI_Player& player) {
    const VehicleModel* model = modelOf(player.truck.get());
    if (!model) return 0.0;
    double value = model->price;
    // The two factors multiply: a model price of 100000 falls to 65000 when used and to 29250 when
    // stolen as well. The equipment is added after them and so keeps its full value.
    if (player.truck->flags & kVehicleUsed) value *= kUsedValueFactor;
    if (player.truck->flags & kVehicleStolen) value *= kStolenValueFactor;
    return value + equipmentValue(*player.truck);
}

double virtualCapitalOf(PlayerId player) {
    return virtualCapital(playerRecord(player));
}

double AI_Player::capital() const {
    double value = virtualCapital(*this);
    GameLink* link = gameLink();
    // Without a vehicle object (id -1) or a game link the capital is the virtual one. Nothing
    // limits the deduction, so heavy damage can take the result below zero.
    if (qvId != -1 && link) value -= kDamagePenalty * link->getAnmObjDamage(qvId);
    return value;
}

double capitalOf(PlayerId player) {
    return playerRecord(player).capital();
}

double truckSaleValue(PlayerId player) {
    const AI_Player& record = playerRecord(player);
    const VehicleModel* model = modelOf(record.truck.get());
    if (!model || !(record.truck->flags & kVehicleUsed)) return 0.0;
    // A model price of 100000 gives 0.35 * 100000 * 0.64 = 22400; the stolen flag and the
    // equipment play no part.
    return (1.0 - kUsedValueFactor) * model->price * kSaleFactor;
}

double AI_Player::hireFee() const {
    const VehicleModel* model = modelOf(truck.get());
    if (!model) return 0.0;
    double factor = 1.0;
    // Without a record for the human driver the factor stays 1. A market share of 0.5 makes it 3,
    // so a model price of 102400 costs 300.
    if (const AI_Player* live = findPlayerRecord(getLivePlayer())) factor = 4.0 * live->marketShare + 1.0;
    return factor * model->price / kHireFeeDivisor;
}

double hireFeeOf(PlayerId player) {
    return playerRecord(player).hireFee();
}

int getTruckEquipment(PlayerId player, Equipment& out) {
    const AI_Player& record = playerRecord(player);
    if (!record.truck) return -1;
    out = record.truck->equipment;
    return 0;
}

int setTruckEquipment(PlayerId player, const Equipment& equipment) {
    AI_Player& record = playerRecord(player);
    if (!record.truck) return -1;
    record.truck->equipment = equipment;
    return 0;
}

int playerPay(PlayerId player, const Equipment& equipment) {
    AI_Player& record = playerRecord(player);
    if (!record.truck) return -1;
    // Must be worked out before the new equipment is stored, since it needs the old set; entries
    // equal in both sets cancel out.
    const double cost = equipmentValue(equipment) - equipmentValue(*record.truck);
    if (cost > record.money) {
        // Leaves before money or equipment is touched, so a refused purchase changes nothing.
        pagerMessage("NOT_ENOUGH_MONEY");
        return -1;
    }
    record.money -= cost;
    // An exchange of equal value stores the equipment silently; a refund is shown as a negative
    // amount.
    if (cost != 0.0) {
        char amount[64];
        std::snprintf(amount, sizeof amount, "%g", cost);
        displayScreenMessage((std::string(findMessage("MONEY_PAID")) + amount).c_str());
    }
    record.truck->equipment = equipment;
    return 0;
}
