// The vehicles' game link in tests: answers set by the test, every notice
// recorded. Installs itself for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "vehicles/vehicle_game_link.h"

namespace vehicletest {

// Lets a test play the part of the game towards vehicle code. Queries are answered from public
// fields that the test may change between steps, and notices end up in counters or in lists kept
// in call order. Nothing reaches the link that was active before; it returns when this one is
// destroyed, so nested links must go in reverse order.
class RecordingGameLink : public VehicleGameLink {
public:
    RecordingGameLink() { previous_ = installVehicleGameLink(this); }
    ~RecordingGameLink() override { installVehicleGameLink(previous_); }
    RecordingGameLink(const RecordingGameLink&) = delete;
    RecordingGameLink& operator=(const RecordingGameLink&) = delete;

    _Vehicle* followedVehicle() override { return followed; }
    void playShieldSound(float volume) override { shieldVolumes.push_back(volume); }
    void readDashboard() override { ++dashboards; }
    void cabLeave() override { ++leaves; }
    void cabUnload() override { ++unloads; }
    // The text is copied into a string, so the caller's buffer may be reused afterwards; it must
    // not be null.
    void pagerPrint(const char* text) override { pager.push_back(text); }
    bool soloGame() override { return solo; }
    bool replaying() override { return replay; }
    double roomClock() override { return clock; }
    qvGroup* backgroundGroup() override { return background; }
    void startTankBlast(_Vehicle* vehicle, TankBlastNotify n) override {
        blasts.push_back(vehicle);
        // The callback is stored and not called, so a test decides when to run it. Only the latest
        // one is kept, while blasts lists each vehicle.
        notify = n;
    }
    void spawnBlow(const qvVector& point) override { blows.push_back(point); }
    void showLampFlares(_Vehicle* vehicle) override { flares.push_back(vehicle); }
    void hitPlayer(PlayerId player, float amount, int index) override {
        charges.push_back({player, amount, index});
    }

    _Vehicle* followed = nullptr;
    bool solo = true;
    bool replay = false;
    double clock = 0;
    qvGroup* background = nullptr;
    int dashboards = 0, leaves = 0, unloads = 0;
    std::vector<float> shieldVolumes;
    std::vector<std::string> pager;
    std::vector<_Vehicle*> blasts;
    TankBlastNotify notify = nullptr;
    std::vector<qvVector> blows;
    std::vector<_Vehicle*> flares;
    struct Charge {
        PlayerId player;
        float amount;
        int index;
    };
    std::vector<Charge> charges;

private:
    VehicleGameLink* previous_ = nullptr;
};

}  // namespace vehicletest
