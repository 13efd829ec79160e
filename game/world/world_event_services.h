// WorldEventServices: everything the world event dispatcher and the
// game-side services of the simulation (cargo mass, mines, petrol pumps)
// ask of the rest of the game: the session's modes, the simulation's
// queries and commands for the current player, the truck the viewer drives,
// the weather task, the head-up display and the sounds. The dispatcher keeps
// the rules (prices, laps, fines); the services only carry them out. The
// game's own services (game_event_services.h) answer every member; the
// session's wiring installs them at start, and asking before any is
// installed ends the program. Tests install a recording one
// (testkit/recording_event_services.h) or the game's own.
#pragma once

#include <string>

#include "ai/world/ai_ids.h"

struct WorldEventServices {
    virtual ~WorldEventServices() = default;

    // ---- the session
    // 0 none, 1 recording, 2 replaying, 3 replaying the demo.
    virtual int recordMode() = 0;
    // 0 single game, 1 host, 2 guest.
    virtual int networkRole() = 0;
    // The host page's network world kind (0, 1 or 2).
    virtual int networkWorldKind() = 0;
    // The world is the application's active view (not a screen over it).
    virtual bool worldViewActive() = 0;

    // ---- the simulation, for the current player
    virtual PlayerId currentPlayer() = 0;
    virtual double playerMoney() = 0;
    virtual void setPlayerMoney(double money) = 0;
    virtual int playerFlags() = 0;
    // The sale value of the player's truck (a trade-in at the repair station).
    virtual double truckSaleValue() = 0;
    virtual void clearVehicleMarks() = 0;
    // 1 while a race is running.
    virtual int racePhase() = 0;
    virtual void onRaceCheckPoint(int checkPoint) = 0;
    virtual void finishPlayer() = 0;
    virtual bool raceStartPending() = 0;
    virtual void restartStartLight() = 0;
    virtual void disqualifyCurrentRacer() = 0;
    virtual void addFine(double amount) = 0;
    virtual void fineForSpeeding(double amount) = 0;
    virtual void addDamageCharge(double amount) = 0;
    virtual void setSecondFlags(int bits) = 0;
    // Whether the simulation lets vehicles be hit (mines go off).
    virtual bool hitsAllowed() = 0;

    // ---- orders at a town's loading point (town index as the simulation's
    // engine index, order number 0 = the unloading point)
    virtual bool playerCanUnload(int town) = 0;
    // The order's id, -1 when there is none.
    virtual int orderId(int town, int order) = 0;
    virtual void loadOrder(int town, int order, double quantity, int orderId) = 0;
    // The player's carried loads in turn (number 0, 1, ...): false past the
    // last; a load's quantity and its merchandise's mass and volume per unit.
    virtual bool carriedLoad(int number, double& quantity, double& unitMass, double& unitVolume) = 0;
    // The player's stored vehicle values put onto the truck again.
    virtual void applyPlayerVehicleState() = 0;

    // ---- dealers and drivers for hire
    // The first local player within `range` of the truck whose vehicle is
    // for sale or who is a driver for hire (its flag word in `flags`).
    virtual PlayerId findDealerNear(double range, int& flags) = 0;
    // Fills the game's shared parking record for that player; 0 on success.
    virtual int fillParkingInfo(PlayerId seller) = 0;
    // Buys the seller's vehicle (money and vehicles change hands); 0 done.
    virtual int buyVehicle(PlayerId seller) = 0;
    // Moves the player into the bought vehicle: records the change, attaches
    // the viewer and the mirror, parks the old truck for the seller.
    virtual void takeBoughtVehicle(PlayerId seller) = 0;
    virtual void hireDriver(PlayerId driver) = 0;

    // ---- presents (cargo boxes and semitrailers)
    // The first present within `range` whose flags hold `need` and none of
    // `refuse` (the nearest one with `nearest`); its flags in `flags`.
    virtual PresentId findPresent(int need, int refuse, double range, bool nearest, int& flags) = 0;
    virtual int presentOrderId(PresentId present) = 0;
    virtual void loadPresent(PresentId present) = 0;
    virtual void pickPresent(PresentId present) = 0;
    // The present's world object deactivated, unbound and deleted.
    virtual void removePresentObject(PresentId present) = 0;

    // ---- the truck the viewer drives
    virtual bool hasTruck() = 0;
    // The fuel tank: capacity and state (0 to 1); the new amount.
    virtual double fuelCapacity() = 0;
    virtual double fuelState() = 0;
    virtual void setFuel(double amount) = 0;
    // The damage readout; the repair (tech systems restored, then the
    // viewer's repair by `amount`).
    virtual double truckDamage() = 0;
    virtual void repairTruck(double amount) = 0;
    virtual double truckHeight() = 0;
    virtual double truckSpeed() = 0;
    // The truck's forward direction in the world.
    virtual void truckForward(double out[3]) = 0;
    virtual double loadMass() = 0;
    virtual double maxLoadMass() = 0;
    virtual double loadVolume() = 0;
    virtual double maxLoadVolume() = 0;
    virtual void setTruckLoad(double mass, double volume) = 0;
    // 1 for a tractor; whether it pulls a semitrailer; coupling one (0 done).
    virtual int truckKind() = 0;
    virtual bool hasSemitrailer() = 0;
    virtual int attachSemitrailer() = 0;
    virtual void setCameraWarning(double level) = 0;
    virtual bool policeCarWithin(double range) = 0;

    // ---- world objects (speed cameras, mines, petrol stations)
    // The speed camera's item: false when the object or its item is missing;
    // else whether it is disabled or already flashing.
    virtual bool speedCamera(int objectId, bool& disabled, bool& flashing) = 0;
    virtual void flashSpeedCamera(int objectId) = 0;
    // A world object's state recorded for the replay (messages 956, 962).
    virtual void recordObjectState(int message, int objectId, int state) = 0;
    virtual bool minesOff() = 0;
    // The mine's item: false when missing; else its armed flag and state.
    virtual bool mine(int objectId, bool& armed, int& state) = 0;
    virtual void setMineState(int objectId, int state) = 0;
    virtual void activateMine(int objectId) = 0;
    virtual void mineExplosion(int objectId) = 0;
    // The petrol station's pump state word, -1 without a loaded item.
    virtual int pumpState(int objectId) = 0;
    virtual void startPumpBlast(int objectId, int pump) = 0;

    // ---- weather and the world's look
    virtual void clearWiperFlags(int bits) = 0;
    virtual bool hasWeather() = 0;
    virtual bool weatherHasSun() = 0;
    virtual void setWeatherFlags(int bits) = 0;
    virtual void setWeatherBackground(int index) = 0;
    // Switches on the mountain or the main background cluster.
    virtual void showBackground(bool mountains) = 0;
    virtual void setWeatherState(int preset, double weight) = 0;
    // The truck's position in the world.
    virtual void truckPosition(double out[3]) = 0;
    // The "TRFLights" task's phase flag.
    virtual int trafficLightPhase() = 0;

    // ---- the head-up display and the sounds
    virtual void pagerPrint(const std::string& text) = 0;
    // The banner's type (0: shows nothing) and a new banner.
    virtual int bannerType() = 0;
    virtual void showBanner(int type, int message, int a, int b) = 0;
    virtual void showStatePanel() = 0;
    virtual void playSound(const char* name) = 0;
};

// The installed services (the game's own when none are).
WorldEventServices& worldEventServices();
void setWorldEventServices(WorldEventServices* services);
// Whether services are installed (the game's wiring check asks).
bool worldEventServicesInstalled();
