// RecordingEventServices: the world event services as a test sets them: a
// single game with one player and a truck whose readouts the test sets;
// every command is kept in order as a line of text. Tests derive from it to
// change an answer.
//
// Header only: tests that use it link the game library.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/world/world_event_services.h"

namespace testkit {

// Stands in for the world's event services with two kinds of method. Questions return a public
// field the test has set, mostly without leaving a trace, while commands append a line to calls,
// usually through note. The fields do not follow the commands, with money as the exception, so a
// test that needs a later question to reflect a command must set the field itself or override the
// method. Checks are made afterwards, on calls directly when order matters or through called when
// it does not.
struct RecordingEventServices : WorldEventServices {
    std::vector<std::string> calls;
    int mode = 0;
    int role = 0;
    int worldKind = 0;
    bool worldActive = true;
    PlayerId player{0, 1};
    double money = 1000;
    int flags = 0;
    double saleValue = 0;
    int race = 0;
    bool truck = true;
    double capacity = 200, state = 1;
    double damage = 0;
    double height = 0, speed = 0;
    double forward[3] = {1, 0, 0};
    double mass = 0, maxMass = 10000, volume = 0, maxVolume = 100;
    int order = -1;  // the order id offered at every loading point
    bool canUnload = false;
    // A flat list of threes: {5, 100, 2} is one load of quantity 5 with unit mass 100 and unit
    // volume 2. carriedLoad reads it by position.
    std::vector<double> loads;  // quantity, unit mass, unit volume per load
    int banner = 0;
    int phase = 0;
    bool police = false;
    bool cameraFound = true, cameraDisabled = false, cameraFlashing = false;
    bool weather = true, sun = true;
    double position[3] = {0, 0, 0};
    bool hits = true;
    bool mines = true;  // false: the mines are switched off
    bool mineFound = false, mineArmed = false;
    int mineStage = 0;
    int pumpWord = -1;  // the petrol stations' pump word (-1: no item)
    int kind = 0;       // the truck's kind (1 a tractor)
    bool semitrailer = false;
    // These start at 1, so a test of a successful attachment, parking or purchase has to set the
    // matching one to 0.
    int attachResult = 1, parkingResult = 1, buyResult = 1;  // 0 done
    PlayerId dealer = noPlayer();
    int dealerFlags = 0;
    PresentId present = noPresent();
    int presentFlags = 0;
    int presentOrder = -1;

    // Takes up to three values as doubles, so formats must use %g even for integers passed in; a
    // format that uses fewer simply ignores the rest.
    void note(const char* format, double a = 0, double b = 0, double c = 0) {
        char line[128];
        // %g keeps six significant digits and drops trailing zeros: 1000 is written as 1000, but
        // 1048576 becomes 1.04858e+06. Expected lines must be spelt the same way, and large flag
        // words may not be told apart.
        std::snprintf(line, sizeof line, format, a, b, c);
        calls.push_back(line);
    }
    // Compares whole lines, so "fuel 5" does not match "fuel 50". It tells neither how often nor
    // when the line was added.
    bool called(const std::string& line) const {
        for (const auto& c : calls)
            if (c == line) return true;
        return false;
    }

    int recordMode() override { return mode; }
    int networkRole() override { return role; }
    int networkWorldKind() override { return worldKind; }
    bool worldViewActive() override { return worldActive; }
    PlayerId currentPlayer() override { return player; }
    double playerMoney() override { return money; }
    void setPlayerMoney(double m) override {
        note("money %g", m);
        // Kept as well as noted, so that the next playerMoney sees the new sum.
        money = m;
    }
    int playerFlags() override { return flags; }
    double truckSaleValue() override { return saleValue; }
    void clearVehicleMarks() override { note("clear marks"); }
    int racePhase() override { return race; }
    void onRaceCheckPoint(int cp) override { note("check point %g", cp); }
    void finishPlayer() override { note("finish"); }
    // There is no field for this answer; a test that needs false overrides the method.
    bool raceStartPending() override { return true; }
    void restartStartLight() override { note("start light"); }
    void disqualifyCurrentRacer() override { note("disqualify"); }
    void addFine(double a) override { note("fine %g", a); }
    void fineForSpeeding(double a) override { note("speeding %g", a); }
    void addDamageCharge(double a) override { note("damage charge %g", a); }
    void setSecondFlags(int bits) override { note("second flags %g", bits); }
    bool hitsAllowed() override { return hits; }
    bool playerCanUnload(int) override { return canUnload; }
    int orderId(int, int) override { return order; }
    void loadOrder(int town, int o, double q, int id) override {
        // Town 3, order 7 and quantity 2.5 give "load 3/7 2.5". The id is left out of the line.
        note("load %g/%g %g", town, o, q), (void)id;
    }
    bool carriedLoad(int n, double& q, double& m, double& v) override {
        // The last number of load n sits at n * 3 + 2, so six numbers hold loads 0 and 1, and n =
        // 2 stops because 8 >= 6. An incomplete group at the end is not reported, and on false the
        // outputs keep their old values.
        if (n * 3 + 2 >= static_cast<int>(loads.size())) return false;
        q = loads[n * 3], m = loads[n * 3 + 1], v = loads[n * 3 + 2];
        return true;
    }
    void applyPlayerVehicleState() override { note("vehicle state"); }
    bool hasTruck() override { return truck; }
    double fuelCapacity() override { return capacity; }
    double fuelState() override { return state; }
    // Only noted: fuelState goes on returning state, just as truckDamage is unchanged by
    // repairTruck.
    void setFuel(double amount) override { note("fuel %g", amount); }
    double truckDamage() override { return damage; }
    void repairTruck(double amount) override { note("repair %g", amount); }
    double truckHeight() override { return height; }
    double truckSpeed() override { return speed; }
    void truckForward(double out[3]) override {
        out[0] = forward[0], out[1] = forward[1], out[2] = forward[2];
    }
    double loadMass() override { return mass; }
    double maxLoadMass() override { return maxMass; }
    double loadVolume() override { return volume; }
    double maxLoadVolume() override { return maxVolume; }
    void setTruckLoad(double m, double v) override { note("truck load %g %g", m, v); }
    int truckKind() override { return kind; }
    bool hasSemitrailer() override { return semitrailer; }
    int attachSemitrailer() override {
        note("attach semitrailer");
        return attachResult;
    }
    void setCameraWarning(double level) override { note("camera warning %g", level); }
    bool policeCarWithin(double) override { return police; }
    bool speedCamera(int, bool& disabled, bool& flashing) override {
        // The same answer serves every camera id, and both outputs are written even when
        // cameraFound is false.
        disabled = cameraDisabled, flashing = cameraFlashing;
        return cameraFound;
    }
    void flashSpeedCamera(int id) override { note("flash %g", id); }
    void recordObjectState(int message, int id, int s) override { note("record %g %g %g", message, id, s); }
    PlayerId findDealerNear(double, int& f) override {
        // The flags are written even when dealer is noPlayer(), so the returned id alone tells
        // whether one was found.
        f = dealerFlags;
        return dealer;
    }
    int fillParkingInfo(PlayerId) override { return parkingResult; }
    int buyVehicle(PlayerId) override {
        // Noted before the result is known to the caller, so the line appears for a refused
        // purchase too.
        note("buy vehicle");
        return buyResult;
    }
    void takeBoughtVehicle(PlayerId) override { note("take vehicle"); }
    void hireDriver(PlayerId) override { note("hire driver"); }
    PresentId findPresent(int, int, double, bool, int& f) override {
        f = presentFlags;
        return present;
    }
    int presentOrderId(PresentId) override { return presentOrder; }
    void loadPresent(PresentId) override { note("load present"); }
    void pickPresent(PresentId) override { note("pick present"); }
    void removePresentObject(PresentId) override { note("remove present"); }
    // The field has the opposite sense to the question: mines = true answers false here.
    bool minesOff() override { return !mines; }
    bool mine(int, bool& armed, int& s) override {
        // activateMine and setMineState do not change these fields, so a mine looks the same
        // before and after them.
        armed = mineArmed, s = mineStage;
        return mineFound;
    }
    void setMineState(int id, int s) override { note("mine %g state %g", id, s); }
    void activateMine(int id) override { note("activate mine %g", id); }
    void mineExplosion(int id) override { note("mine explosion %g", id); }
    int pumpState(int) override { return pumpWord; }
    void startPumpBlast(int id, int pump) override { note("pump blast %g %g", id, pump); }
    void clearWiperFlags(int bits) override { note("wiper clear %g", bits); }
    bool hasWeather() override { return weather; }
    bool weatherHasSun() override { return sun; }
    void setWeatherFlags(int bits) override { note("weather flags %g", bits); }
    void setWeatherBackground(int index) override { note("weather background %g", index); }
    void showBackground(bool mountains) override { note(mountains ? "mountains" : "main background"); }
    void setWeatherState(int preset, double weight) override { note("weather state %g %g", preset, weight); }
    void truckPosition(double out[3]) override {
        out[0] = position[0], out[1] = position[1], out[2] = position[2];
    }
    int trafficLightPhase() override { return phase; }
    // Added directly instead of through note, so a percent sign in the text is not taken as a
    // format and long text is not cut at 127 characters.
    void pagerPrint(const std::string& text) override { calls.push_back("pager " + text); }
    int bannerType() override { return banner; }
    void showBanner(int type, int message, int a, int b) override {
        char line[64];
        // Formatted here because there are four values and note takes three; being integers, they
        // are written in full.
        std::snprintf(line, sizeof line, "banner %d %d %d %d", type, message, a, b);
        calls.push_back(line);
    }
    void showStatePanel() override { note("state panel"); }
    void playSound(const char* name) override { calls.push_back(std::string("sound ") + name); }
};

}  // namespace testkit
