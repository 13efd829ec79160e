// WorldEventServices: everything the world event dispatcher and the
// game-side services of the simulation (cargo mass, mines, petrol pumps)
// ask of the rest of the game: the session's modes, the simulation's
// queries and commands for the current player, the truck the viewer drives,
// the weather task, the head-up display and the sounds. The dispatcher keeps
// the rules (prices, laps, fines); the services only carry them out. The
// game installs its implementation for a session; until then every question
// has a harmless answer (single play, no player, no truck) and every command
// is dropped. Tests install a recording fake.
#pragma once

#include <string>

#include "ai/world/ai_ids.h"

struct WorldEventServices {
    virtual ~WorldEventServices() = default;

    // ---- the session
    // 0 none, 1 recording, 2 replaying, 3 replaying the demo.
    virtual int recordMode() { return 0; }
    // 0 single game, 1 host, 2 guest.
    virtual int networkRole() { return 0; }
    // The host page's network world kind (0, 1 or 2).
    virtual int networkWorldKind() { return 0; }
    // The world is the application's active view (not a screen over it).
    virtual bool worldViewActive() { return true; }

    // ---- the simulation, for the current player
    virtual PlayerId currentPlayer() { return noPlayer(); }
    virtual double playerMoney() { return 0; }
    virtual void setPlayerMoney(double money) { (void)money; }
    virtual int playerFlags() { return 0; }
    // The sale value of the player's truck (a trade-in at the repair station).
    virtual double truckSaleValue() { return 0; }
    virtual void clearVehicleMarks() {}
    // 1 while a race is running.
    virtual int racePhase() { return 0; }
    virtual void onRaceCheckPoint(int checkPoint) { (void)checkPoint; }
    virtual void finishPlayer() {}
    virtual bool raceStartPending() { return false; }
    virtual void restartStartLight() {}
    virtual void disqualifyCurrentRacer() {}
    virtual void addFine(double amount) { (void)amount; }
    virtual void fineForSpeeding(double amount) { (void)amount; }
    virtual void addDamageCharge(double amount) { (void)amount; }
    virtual void setSecondFlags(int bits) { (void)bits; }
    // Whether the simulation lets vehicles be hit (mines go off).
    virtual bool hitsAllowed() { return true; }

    // ---- orders at a town's loading point (town index as the simulation's
    // engine index, order number 0 = the unloading point)
    virtual bool playerCanUnload(int town) {
        (void)town;
        return false;
    }
    // The order's id, -1 when there is none.
    virtual int orderId(int town, int order) {
        (void)town;
        (void)order;
        return -1;
    }
    virtual void loadOrder(int town, int order, double quantity, int orderId) {
        (void)town;
        (void)order;
        (void)quantity;
        (void)orderId;
    }
    // The player's carried loads in turn (number 0, 1, ...): false past the
    // last; a load's quantity and its merchandise's mass and volume per unit.
    virtual bool carriedLoad(int number, double& quantity, double& unitMass, double& unitVolume) {
        (void)number;
        (void)quantity;
        (void)unitMass;
        (void)unitVolume;
        return false;
    }
    // The player's stored vehicle values put onto the truck again.
    virtual void applyPlayerVehicleState() {}

    // ---- dealers and drivers for hire
    // The first local player within `range` of the truck whose vehicle is
    // for sale or who is a driver for hire (its flag word in `flags`).
    virtual PlayerId findDealerNear(double range, int& flags) {
        (void)range;
        flags = 0;
        return noPlayer();
    }
    // Fills the game's shared parking record for that player; 0 on success.
    virtual int fillParkingInfo(PlayerId seller) {
        (void)seller;
        return 1;
    }
    // Buys the seller's vehicle (money and vehicles change hands); 0 done.
    virtual int buyVehicle(PlayerId seller) {
        (void)seller;
        return 1;
    }
    // Moves the player into the bought vehicle: records the change, attaches
    // the viewer and the mirror, parks the old truck for the seller.
    virtual void takeBoughtVehicle(PlayerId seller) { (void)seller; }
    virtual void hireDriver(PlayerId driver) { (void)driver; }

    // ---- presents (cargo boxes and semitrailers)
    // The first present within `range` whose flags hold `need` and none of
    // `refuse` (the nearest one with `nearest`); its flags in `flags`.
    virtual PresentId findPresent(int need, int refuse, double range, bool nearest, int& flags) {
        (void)need;
        (void)refuse;
        (void)range;
        (void)nearest;
        flags = 0;
        return noPresent();
    }
    virtual int presentOrderId(PresentId present) {
        (void)present;
        return -1;
    }
    virtual void loadPresent(PresentId present) { (void)present; }
    virtual void pickPresent(PresentId present) { (void)present; }
    // The present's world object deactivated, unbound and deleted.
    virtual void removePresentObject(PresentId present) { (void)present; }

    // ---- the truck the viewer drives
    virtual bool hasTruck() { return false; }
    // The fuel tank: capacity and state (0 to 1); the new amount.
    virtual double fuelCapacity() { return 0; }
    virtual double fuelState() { return 1; }
    virtual void setFuel(double amount) { (void)amount; }
    // The damage readout; the repair (tech systems restored, then the
    // viewer's repair by `amount`).
    virtual double truckDamage() { return 0; }
    virtual void repairTruck(double amount) { (void)amount; }
    virtual double truckHeight() { return 0; }
    virtual double truckSpeed() { return 0; }
    // The truck's forward direction in the world.
    virtual void truckForward(double out[3]) { out[0] = out[1] = out[2] = 0; }
    virtual double loadMass() { return 0; }
    virtual double maxLoadMass() { return 0; }
    virtual double loadVolume() { return 0; }
    virtual double maxLoadVolume() { return 0; }
    virtual void setTruckLoad(double mass, double volume) {
        (void)mass;
        (void)volume;
    }
    // 1 for a tractor; whether it pulls a semitrailer; coupling one (0 done).
    virtual int truckKind() { return 0; }
    virtual bool hasSemitrailer() { return false; }
    virtual int attachSemitrailer() { return 1; }
    virtual void setCameraWarning(double level) { (void)level; }
    virtual bool policeCarWithin(double range) {
        (void)range;
        return false;
    }

    // ---- world objects (speed cameras, mines, petrol stations)
    // The speed camera's item: false when the object or its item is missing;
    // else whether it is disabled or already flashing.
    virtual bool speedCamera(int objectId, bool& disabled, bool& flashing) {
        (void)objectId;
        disabled = flashing = false;
        return false;
    }
    virtual void flashSpeedCamera(int objectId) { (void)objectId; }
    // A world object's state recorded for the replay (messages 956, 962).
    virtual void recordObjectState(int message, int objectId, int state) {
        (void)message;
        (void)objectId;
        (void)state;
    }
    virtual bool minesOff() { return false; }
    // The mine's item: false when missing; else its armed flag and state.
    virtual bool mine(int objectId, bool& armed, int& state) {
        (void)objectId;
        armed = false;
        state = 0;
        return false;
    }
    virtual void setMineState(int objectId, int state) {
        (void)objectId;
        (void)state;
    }
    virtual void activateMine(int objectId) { (void)objectId; }
    virtual void mineExplosion(int objectId) { (void)objectId; }
    // The petrol station's pump state word, -1 without a loaded item.
    virtual int pumpState(int objectId) {
        (void)objectId;
        return -1;
    }
    virtual void startPumpBlast(int objectId, int pump) {
        (void)objectId;
        (void)pump;
    }

    // ---- weather and the world's look
    virtual void clearWiperFlags(int bits) { (void)bits; }
    virtual bool hasWeather() { return false; }
    virtual bool weatherHasSun() { return false; }
    virtual void setWeatherFlags(int bits) { (void)bits; }
    virtual void setWeatherBackground(int index) { (void)index; }
    // Switches on the mountain or the main background cluster.
    virtual void showBackground(bool mountains) { (void)mountains; }
    virtual void setWeatherState(int preset, double weight) {
        (void)preset;
        (void)weight;
    }
    // The truck's position in the world.
    virtual void truckPosition(double out[3]) { out[0] = out[1] = out[2] = 0; }
    // The "TRFLights" task's phase flag.
    virtual int trafficLightPhase() { return 0; }

    // ---- the head-up display and the sounds
    virtual void pagerPrint(const std::string& text) { (void)text; }
    // The banner's type (0: shows nothing) and a new banner.
    virtual int bannerType() { return 0; }
    virtual void showBanner(int type, int message, int a, int b) {
        (void)type;
        (void)message;
        (void)a;
        (void)b;
    }
    virtual void showStatePanel() {}
    virtual void playSound(const char* name) { (void)name; }
};

// The installed services (the defaults when none are).
WorldEventServices& worldEventServices();
void setWorldEventServices(WorldEventServices* services);
