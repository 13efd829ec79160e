// The world events' services as the running game answers them: the
// session's modes, the simulation's player, orders, cargo, races and law
// record, the truck the viewer drives (its fuel tank, damage, loads, speed
// and heading), the start light, the crossings' lights and the police near
// the truck, the weather, the wipers' glass and the background clusters,
// the dealers and the presents, the props (speed cameras, mines, petrol
// stations), the pager, banner,
// state panel and sounds. The race, law, light and weather answers live in
// game_event_world.cpp, the dealers' and presents' in game_event_trade.cpp,
// the props' in game_event_props.cpp.
#pragma once

#include "game/world/world_event_services.h"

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

    // Races, the law record, the lights and the police.
    int racePhase() override;
    void onRaceCheckPoint(int checkPoint) override;
    bool raceStartPending() override;
    void restartStartLight() override;
    void addFine(double amount) override;
    void addDamageCharge(double amount) override;
    void setSecondFlags(int bits) override;
    bool policeCarWithin(double range) override;
    int trafficLightPhase() override;
    void truckForward(double out[3]) override;
    void setCameraWarning(double level) override;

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
    void clearWiperFlags(int bits) override;
    void showBackground(bool mountains) override;
    void setWeatherState(int preset, double weight) override;

    // Dealers and presents (game_event_trade.cpp).
    PlayerId findDealerNear(double range, int& flags) override;
    int fillParkingInfo(PlayerId seller) override;
    int buyVehicle(PlayerId seller) override;
    void takeBoughtVehicle(PlayerId seller) override;
    void hireDriver(PlayerId driver) override;
    PresentId findPresent(int need, int refuse, double range, bool nearest, int& flags) override;
    int presentOrderId(PresentId present) override;
    void loadPresent(PresentId present) override;
    void pickPresent(PresentId present) override;
    void removePresentObject(PresentId present) override;

    // The props: speed cameras, mines and petrol stations
    // (game_event_props.cpp).
    bool speedCamera(int objectId, bool& disabled, bool& flashing) override;
    void flashSpeedCamera(int objectId) override;
    void recordObjectState(int message, int objectId, int state) override;
    bool minesOff() override;
    bool mine(int objectId, bool& armed, int& state) override;
    void setMineState(int objectId, int state) override;
    void activateMine(int objectId) override;
    void mineExplosion(int objectId) override;
    int pumpState(int objectId) override;
    void startPumpBlast(int objectId, int pump) override;

    void pagerPrint(const std::string& text) override;
    int bannerType() override;
    void showBanner(int type, int message, int a, int b) override;
    void showStatePanel() override;
    void playSound(const char* name) override;

private:
    _Vehicle* truck();

    // The dealer's vehicle found nearest in this event (checked against the
    // vehicle list before use).
    _Vehicle* dealerVehicle_ = nullptr;
};

// The game's one set of services (in use when no other is installed).
GameEventServices& gameEventServices();

// Installs the game's services for the world events, the game-state
// messages and the simulation's cargo-mass call (once, at start-up).
void installGameEventServices();
