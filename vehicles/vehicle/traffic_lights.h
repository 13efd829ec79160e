// TRFLights: the one cycle of the road crossings' lights. Every light model
// of the world's modules hangs under the two switch nodes
// "TrafficLightKey0" and "TrafficLightKey1"; the task sets both from the
// room's clock each frame and keeps the "go" flag that says whether road
// direction 0 may pass (direction 1 passes on its inverse). Vehicles of the
// simulation's players read the flag when they meet a light zone.
//
// The cycle lasts 30 s in twelve phases of 2.5 s; the blinking phases
// change every half second.
#pragma once

#include "engine/task_manager.h"

class qvNode;
class qvSystem;

// What one moment of the cycle shows.
struct TrafficLightState {
    int phase = 0;  // 0..11
    int go = 0;     // 1 while direction 0 may pass
    int switchA = 0;
    int switchB = 0;
};
// The cycle at `seconds` of the room's clock.
TrafficLightState trafficLightStateAt(double seconds);

class TRFLights : public Task {
public:
    static constexpr const char* kKeyA = "TrafficLightKey0";
    static constexpr const char* kKeyB = "TrafficLightKey1";

    // Finds the two switch nodes by name (either may be missing) and joins
    // the world's task manager; the go flag starts clear. Not activated.
    TRFLights(qvSystem* world, const char* nameA = kKeyA, const char* nameB = kKeyB);
    // Forgets itself as the world's light task when it is the one.
    ~TRFLights() override;

    // One step of the cycle, then again next frame.
    void run() override;

    // A phase another station's cycle reached: the cycle is moved on so
    // that this station shows that phase now (keeping how far into its
    // phase the clock is), and goes on from the room's own clock. A phase
    // outside 0..11 changes nothing (false). Not told on to the notice.
    bool applyPhase(int phase);

    int goFlag() const { return go_; }
    int phase() const { return phase_; }
    // Seconds added to the room's clock by the phases applied.
    double clockShift() const { return shift_; }

private:
    void show(const TrafficLightState& s);

    qvSystem* world_;
    double shift_ = 0;
    int go_ = 0;
    int phase_ = -1;
    qvNode* switchA_;
    qvNode* switchB_;
};

// The game's light task: null before a game starts and after its tasks are
// released. The zone checks and the game's world events read its go flag.
TRFLights* trafficLightTask();
// Made by the game once per game start: built, kept as the light task and
// activated.
TRFLights* startTrafficLights(qvSystem* world);

// Told on every phase change (phase, go flag), for a game that passes the
// cycle on to other stations; null: nobody is told.
using TrafficPhaseNotice = void (*)(int phase, int go);
void setTrafficPhaseNotice(TrafficPhaseNotice notice);
// A phase received from another station (the game's channel 981) applied
// to the game's light task: 0, or -1 without a light task or for a phase
// outside the cycle.
int applyTrafficPhase(int phase);
