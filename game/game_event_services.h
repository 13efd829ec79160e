// The world events' services as the running game answers them: the
// session's modes, the simulation's player, orders and cargo, the truck the
// viewer drives (its fuel tank, damage, loads and speed), the pager, banner,
// state panel and sounds. What the game does not keep yet (races' phase and
// check points, the wipers' glass flags, the background clusters, dealers, presents, speed cameras, mines
// and petrol stations as items, traffic-light phase, police near the truck)
// keeps the services' harmless defaults.
#pragma once

#include "game/world_event_services.h"

class _Vehicle;

class GameEventServices : public WorldEventServices {
public:
    int recordMode() override;
    int networkRole() override;
    int networkWorldKind() override;
    bool worldViewActive() override;

    PlayerId currentPlayer() override;
    double playerMoney() override;
    void setPlayerMoney(double money) override;
    int playerFlags() override;
    double truckSaleValue() override;
    void clearVehicleMarks() override;
    void finishPlayer() override;
    void disqualifyCurrentRacer() override;
    void fineForSpeeding(double amount) override;
    bool hitsAllowed() override;

    bool playerCanUnload(int town) override;
    int orderId(int town, int order) override;
    void loadOrder(int town, int order, double quantity, int orderId) override;
    bool carriedLoad(int number, double& quantity, double& unitMass, double& unitVolume) override;
    void applyPlayerVehicleState() override;

    bool hasTruck() override;
    double fuelCapacity() override;
    double fuelState() override;
    void setFuel(double amount) override;
    double truckDamage() override;
    void repairTruck(double amount) override;
    double truckHeight() override;
    double truckSpeed() override;
    void truckPosition(double out[3]) override;
    double loadMass() override;
    double maxLoadMass() override;
    double loadVolume() override;
    double maxLoadVolume() override;
    void setTruckLoad(double mass, double volume) override;
    int truckKind() override;
    bool hasSemitrailer() override;
    int attachSemitrailer() override;

    bool hasWeather() override;
    bool weatherHasSun() override;
    void setWeatherFlags(int bits) override;
    void setWeatherBackground(int index) override;

    void pagerPrint(const std::string& text) override;
    int bannerType() override;
    void showBanner(int type, int message, int a, int b) override;
    void showStatePanel() override;
    void playSound(const char* name) override;

private:
    _Vehicle* truck();
};

// Installs the game's services for the world events, the game-state
// messages and the simulation's cargo-mass call (once, at start-up).
void installGameEventServices();
