// The 911 tow service.
#include "game/in_game/tow_service.h"

#include <memory>

#include "ai/rules/player_accessors.h"
#include "ai/world/player_company.h"
#include "ai/world/player_values.h"
#include "game/app/checked_message.h"
#include "game/app/game_options.h"
#include "game/hud/pager.h"
#include "game/session/session_links.h"
#include "game/world/game_world.h"
#include "physics/car_v.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

// Wear is the complement of the state, so a state of 0.1 gives 0.9. With the default state of 1 it
// is 0, and neither the surcharge nor the refill applies.
double wear(const TowReadings& r) {
    return 1.0 - r.fuelState;
}

// Binds the tow rules to one viewer, vehicle and player. It holds plain references, so it must not
// outlive the viewer or the vehicle.
class GameTowTarget : public TowTarget {
public:
    GameTowTarget(_Viewer& viewer, _Vehicle& vehicle, PlayerId player)
        : viewer_(viewer), vehicle_(vehicle), player_(player) {}

    TowReadings readings() override {
        TowReadings r;
        r.damage = vehicle_.damageLevel();
        // Without a physical model the defaults stay (value 0, state 1), which reads as a tank
        // with no wear.
        if (const TechSystem* fuel = fuelSystem()) {
            r.fuelNew = fuel->newValue();
            r.fuelState = fuel->state();
        }
        r.tradeIn = (checkPlayerId(player_) & kTradeInFlag) != 0;
        // The sale value is asked for only when the trade-in flag is set; otherwise it stays 0.
        r.saleValue = r.tradeIn ? truckSaleValue(player_) : 0;
        return r;
    }
    double money() override { return getPlayerMoney(player_); }
    void setMoney(double money) override { setPlayerMoney(player_, money); }
    std::string moduleName() override {
        GameWorld* room = gameWorld();
        const char* name = room ? room->moduleNameOf(vehicle_.getRoom()) : nullptr;
        // An unknown module becomes an empty string, which matches neither "aa" nor "tr", so the
        // tow then jumps with flag 0.
        return name ? name : "";
    }
    void jumpToEvent(int flag) override { viewer_.jump_to_event(flag); }
    void repair(float amount) override { viewer_.repairVehicle(amount); }
    void renewSystems() override {
        vehicle_.renewTechSystem2();
        vehicle_.renewTechSystem3();
    }
    void setFuelValue(float value) override {
        if (TechSystem* fuel = fuelSystem()) fuel->setValue(value);
    }
    void clearVehicleMarks() override { ::clearVehicleMarks(player_); }
    void pagerPrint(const std::string& text) override { ::pagerPrint(text.c_str()); }
    bool singlePlay() override { return gameOptions().networkRole == kRoleSingle; }

private:
    // Points into the vehicle's physical model; null when the vehicle has none, and setting the
    // fuel then does nothing.
    TechSystem* fuelSystem() {
        _Car_V* model = vehicle_.physicalModel();
        return model ? &model->tech[TS_FUEL] : nullptr;
    }
    _Viewer& viewer_;
    _Vehicle& vehicle_;
    PlayerId player_;
};

}  // namespace

// Example: damage 0.2, base 1000, state 0.1, new value 400, no trade-in. Damage and base give
// 2000, wear 0.9 adds 0.2 × 400 × 5 = 400, so the price is 2400.
double towCost(const TowReadings& r, double base) {
    double cost = r.damage * kTowDamagePrice + base;
    if (r.tradeIn) cost += r.saleValue;
    const double w = wear(r);
    if (w > kTowDryWear) cost += (w - kTowDryWear) * r.fuelNew * 5;
    return cost;
}

double towCost(TowTarget& target, double base) {
    return towCost(target.readings(), base);
}

void towVehicle(TowTarget& target, double cost, int message) {
    const double money = target.money();
    // Read once before anything is changed: the repair amount, the dry-tank test and the trade-in
    // branch below all need the truck as it was before the tow.
    const TowReadings r = target.readings();
    const std::string module = target.moduleName();
    const int flag = module == "aa" || module == "tr" ? 1 : 0;
    // Cash equal to the cost is refused too, so a tow that is paid always leaves something over.
    if (cost >= money) {
        target.pagerPrint(formatGameMessage(kTowRefusedMessage, {}));
        target.jumpToEvent(flag);
        return;
    }
    target.jumpToEvent(flag);
    target.repair(static_cast<float>(r.damage + 0.1));
    target.renewSystems();
    // Uses the wear from before the tow. A new value of 400 at wear 0.9 is set to 120; at wear 0.7
    // or less the fuel is left alone.
    if (wear(r) > kTowDryWear) target.setFuelValue(static_cast<float>(r.fuelNew * kTowRefill));
    target.setMoney(money - cost);
    if (r.tradeIn) {
        target.pagerPrint(formatGameMessage(kTowTradeInMessage, {}));
        target.clearVehicleMarks();
    }
    const std::string bill = formatGameMessage(message, {wholeFigure(cost)});
    if (target.singlePlay()) target.pagerPrint(bill);
}

// Takes no price and checks no cash. Unlike the paid tow it sets the fuel to its full new value
// whatever the wear was.
void freeRecovery(TowTarget& target) {
    const TowReadings r = target.readings();
    target.jumpToEvent(0);
    target.repair(1.0f);
    target.renewSystems();
    target.setFuelValue(static_cast<float>(r.fuelNew));
}

TowTarget* gameTowTarget() {
    static std::unique_ptr<GameTowTarget> target;
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    const PlayerId player = currentPlayerId();
    if (!vehicle || player == noPlayer() || checkPlayerId(player) == 0) return nullptr;
    // The static pointer owns the target, and each successful call destroys the one before.
    // Callers should use the result at once and neither keep nor delete it.
    target = std::make_unique<GameTowTarget>(*theViewer, *vehicle, player);
    return target.get();
}
