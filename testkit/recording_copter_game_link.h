// A recording base of the police helicopters' game link: the police events
// recorded, every question answered from a field the test sets (helicopters
// on, no sound screen, no player, the world clock at 0, no weather clock).
// Tests derive from it and override what they examine.
#pragma once

#include <vector>

#include "vehicles/helicopters/copter_world.h"

namespace testkit {

class RecordingCopterGameLink : public CopterGameLink {
public:
    void policeEvent(int event) override { events.push_back(event); }
    int effectsVolumePercent() override { return volume; }
    bool helicoptersOn() override { return on; }
    _Vehicle* playerVehicle() override { return player; }
    double worldTime() override { return time; }
    double hourOfDay() override { return hour; }

    std::vector<int> events;
    int volume = -1;
    bool on = true;
    _Vehicle* player = nullptr;
    double time = 0;
    double hour = -1;
};

}  // namespace testkit
