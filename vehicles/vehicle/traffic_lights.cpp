// The crossings' light cycle.
#include "vehicles/vehicle/traffic_lights.h"

#include <cmath>

#include "engine/world/system_view.h"
#include "render/node.h"

namespace {

constexpr double kPhasesPerSecond = 0.4;  // 2.5 s a phase
constexpr int kPhaseCount = 12;
constexpr double kBlinksPerSecond = 2.0;
constexpr int kTaskPriority = 0;

TRFLights* lightTask = nullptr;
TrafficPhaseNotice phaseNotice = nullptr;

// trunc(x) mod n, never negative (the clock is, but a clock that was set
// back must not index outside the cycle).
int wrapped(double x, int n) {
    // Truncating before the remainder makes the step whole, and taking the remainder as a double
    // keeps a long-running clock within int range. For n = 12, x = -1.2 gives -1, then 11.
    const double t = std::trunc(x);
    const double m = std::fmod(t, static_cast<double>(n));
    // A NaN or infinite clock falls back to step 0, since converting such a value to int is
    // undefined.
    const int r = std::isfinite(m) ? static_cast<int>(m) : 0;
    return r < 0 ? r + n : r;
}

}  // namespace

TrafficLightState trafficLightStateAt(double seconds) {
    TrafficLightState s;
    s.phase = wrapped(kPhasesPerSecond * seconds, kPhaseCount);
    const int blink = wrapped(kBlinksPerSecond * seconds, 2);
    switch (s.phase) {
        case 0:
        case 1:
        case 2:
        case 3:
            s = {s.phase, 0, 0, 3};
            break;
        case 4:
            // Phase 4 starts at 10 s, where blink is 20 mod 2 = 0, so the switches show 0 and 3,
            // then 1 and 4 from 10.5 s.
            s = {s.phase, 0, blink, 3 + blink};
            break;
        case 5:
            s = {s.phase, 0, 2, 5};
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            s = {s.phase, 1, 3, 0};
            break;
        case 10:
            s = {s.phase, 1, 3 + blink, blink};
            break;
        // Only phase 11 gets here: phase 5 with the two switch values exchanged, and go already
        // back at 0.
        default:
            s = {s.phase, 0, 5, 2};
            break;
    }
    return s;
}

TRFLights::TRFLights(qvSystem* world, const char* nameA, const char* nameB)
    : Task(kTaskPriority, "TRFLights"),
      world_(world),
      switchA_(findNodeIn(nullptr, nameA)),
      switchB_(findNodeIn(nullptr, nameB)) {
    if (world_) world_->tasks().add(this);
    go_ = 0;
}

TRFLights::~TRFLights() {
    // A later start may have replaced the pointer, and the newer task must stay registered.
    if (lightTask == this) lightTask = nullptr;
}

void TRFLights::show(const TrafficLightState& s) {
    go_ = s.go;
    if (switchA_) setSwitchIndex(switchA_, s.switchA);
    if (switchB_) setSwitchIndex(switchB_, s.switchB);
}

void TRFLights::run() {
    const TrafficLightState s = trafficLightStateAt((world_ ? world_->totalTime : 0.0) + shift_);
    show(s);
    // phase_ starts at -1, so the first run also tells the notice.
    if (s.phase != phase_) {
        phase_ = s.phase;
        if (phaseNotice) phaseNotice(phase_, go_);
    }
    activate(1);
}

bool TRFLights::applyPhase(int phase) {
    if (phase < 0 || phase >= kPhaseCount) return false;
    const double clock = world_ ? world_->totalTime : 0.0;
    const int now = trafficLightStateAt(clock + shift_).phase;
    // The cycle only moves forward: from phase 10 to phase 2 is -8, wrapped to 4 phases, which
    // adds 10 s.
    const int ahead = ((phase - now) % kPhaseCount + kPhaseCount) % kPhaseCount;
    // The remainder keeps the shift under one 30 s cycle however many phases are applied.
    shift_ = std::fmod(shift_ + ahead / kPhasesPerSecond, kPhaseCount / kPhasesPerSecond);
    const TrafficLightState s = trafficLightStateAt(clock + shift_);
    show(s);
    // Storing the phase here keeps the next run from reporting it as a change and echoing it to
    // other stations.
    phase_ = s.phase;
    return true;
}

TRFLights* trafficLightTask() {
    return lightTask;
}

TRFLights* startTrafficLights(qvSystem* world) {
    // Without a room nobody would run or free the task.
    if (!world) return nullptr;
    lightTask = new TRFLights(world);
    lightTask->activate(1);
    return lightTask;
}

void setTrafficPhaseNotice(TrafficPhaseNotice notice) {
    phaseNotice = notice;
}

int applyTrafficPhase(int phase) {
    return lightTask && lightTask->applyPhase(phase) ? 0 : -1;
}
