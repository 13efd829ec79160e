// The start light's countdown and display.
#include "vehicles/traffic/start_light.h"

#include <cmath>
#include <cstring>

#include "net/event_packet.h"
#include "net/net_world.h"
#include "net/world_object_record.h"
#include "physics/car_v.h"
#include "physics/node_helpers.h"
#include "physics/physics_clock.h"
#include "render/node.h"
#include "sound/sound_source.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// Any role but this one makes init() set master, and with it the right to run the countdown.
constexpr int kClientRole = 2;
// Has to match the size of the int32_t `state`, whose address both constructors hand to the
// channel.
constexpr int kStateSize = 4;

// The countdown as the light starts out; a restart replaces it.
constexpr float kFirstCountdownStart = 2.0f;
constexpr float kFirstGreenTime = 5.0f;
// After a restart: the countdown begins 2 s later (the other two values
// are replaced when it does).
constexpr float kRestartWait = 2.0f;
constexpr float kRestartBeepStart = 4.0f;
constexpr float kRestartGreen = 6.0f;
// From the countdown's beginning: green after 3.5 s, for 5 s.
constexpr float kBeepingSpan = 3.5f;
constexpr float kGreenSpan = 5.0f;
// Three beeps of a third of a second.
constexpr float kBeepsPerSecond = 3.0f;
// Added before truncation so that a product a hair below a whole number still counts as the next
// slot; 2.995 becomes 3.005 and gives slot 3.
constexpr float kBeepRounding = 0.01f;
constexpr int kBeepSlots = 9;

constexpr uint8_t kDriveHeld = 0;
constexpr uint8_t kDriveReleased = 2;

// Does nothing when no vehicle is followed or the vehicle has no physical model, so callers need
// not check first.
void setPlayerTruckDrive(uint8_t mode) {
    _Vehicle* truck = vehicleGameLink().followedVehicle();
    if (_Car_V* model = truck ? truck->physicalModel() : nullptr) model->cmd.driverMode = mode;
}

// A plain range test is enough because the five display values run without a gap from -1 to 3.
bool knownState(int32_t s) {
    return s >= kStartLightFinished && s <= kStartLightGreen;
}

}  // namespace

void encodeStartLightRecord(int32_t netId, uint8_t out[WorldObjectRecord::kSize]) {
    WorldObjectRecord record;
    std::strncpy(record.module, kStartLightKind, WorldObjectRecord::kNameSize);
    record.preset = 0;
    record.netId = netId;
    record.encode(out);
}

_Traffic_Light::_Traffic_Light(qvNetWorld* world) : Task(kStartLightPriority, "_Traffic_Light") {
    // Comes before the world check, so a light without a world still has its lamps, sound and
    // countdown and simply sends nothing.
    init();
    if (!world) return;
    world_ = world;
    netId = world->allocNetIndex();
    channel_ = world->sendList.linkNewChannel(netId, &state, kStateSize);
    uint8_t bytes[WorldObjectRecord::kSize];
    encodeStartLightRecord(netId, bytes);
    EventPacket packet;
    packet.addData(WorldObjectRecord::kCreate, bytes, WorldObjectRecord::kSize);
    world->sendPacket(packet);
}

_Traffic_Light::_Traffic_Light(qvNetWorld* world, int32_t netId_)
    : Task(kStartLightPriority, "_Traffic_Light") {
    init();
    netId = netId_;
    // world_ stays null here: the net id was allocated elsewhere, and the destructor must not
    // release it.
    if (world) channel_ = world->replicas.addDataChannel(netId_, &state, kStateSize);
}

_Traffic_Light::~_Traffic_Light() {
    delete channel_;
    if (world_) world_->releaseNetIndex(netId);
    // Cleared only if the link still names this light, so destroying an old one leaves a newer
    // registration alone.
    if (vehicleGameLink().viewerStartLight() == this) vehicleGameLink().keepStartLight(nullptr);
}

void _Traffic_Light::init() {
    VehicleGameLink& link = vehicleGameLink();
    master = link.networkRole() != kClientRole ? 1 : 0;
    ownRoom = 0;
    lamps[0] = findNodeIn(nullptr, "RedSvetKey");
    lamps[1] = lamps[2] = findNodeIn(nullptr, "GreenSvetKey");
    alarm = static_cast<SoundSource*>(findObject("alarmSound"));
    // Points on the physics clock, not spans: if the clock already reads 2 or more, the deciding
    // station's first countdown step leaves the waiting phase at once.
    countdownStart = beepStart = kFirstCountdownStart;
    greenTime = kFirstGreenTime;
    phase = kStartLightWaiting;
    if (link.viewerExists()) {
        if (link.startLightFlag()) {
            setLamps(kStartLightDark);
            setPlayerTruckDrive(kDriveHeld);
        } else {
            setPlayerTruckDrive(kDriveReleased);
        }
    }
    state = kStartLightRed;
    setLamps(kStartLightRed);
}

void _Traffic_Light::restart() {
    const float now = physicsTime();
    countdownStart = now + kRestartWait;
    beepStart = now + kRestartBeepStart;
    greenTime = now + kRestartGreen;
    phase = kStartLightWaiting;
    tonePlayed = 0;
    // A finished light would only light green and stop: it counts down anew.
    if (state == kStartLightFinished) state = kStartLightRed;
    // run() stops calling activate(1) once the light has finished, so the task has to be started
    // again here.
    activateDirect(1);
}

void _Traffic_Light::setLamps(int v) {
    // Slots 1 and 2 hold the same green node, so the later write wins. For v = 2 slot 1 switches
    // it on and slot 2 off again, leaving a beep dark; for v = 3 it ends lit.
    for (int i = 0; i < 3; ++i) SetCaseSwitchSafe(lamps[i], v == i + 1 ? 1 : 0);
}

void _Traffic_Light::releasePlayerTruck() {
    setPlayerTruckDrive(kDriveReleased);
    vehicleGameLink().onStartLightGreen();
}

// Changes only the times, the phase and `state`; run() turns `state` into lamps and sound, so the
// deciding station and the receiving ones share one display path.
void _Traffic_Light::advanceCountdown(float now) {
    switch (phase) {
        case kStartLightWaiting:
            if (now >= countdownStart) {
                phase = kStartLightBeeping;
                // Taken from the actual frame time, not the planned start, so a late frame delays
                // the beeps without shortening them.
                countdownStart = beepStart = now;
                state = kStartLightDark;
                greenTime = now + kBeepingSpan;
            }
            break;
        case kStartLightBeeping:
            if (now > greenTime) {
                phase = kStartLightGreenPhase;
                greenTime = now;
                state = kStartLightGreen;
                greenEnd = now + kGreenSpan;
            } else {
                const int d =
                    static_cast<int>(std::trunc((now - beepStart) * kBeepsPerSecond + kBeepRounding));
                // Each second has three slots and the last one beeps. At 0.7 s, 0.7 * 3 + 0.01 =
                // 2.11 gives slot 2, a beep; at 1.0 s slot 3 is dark again.
                state = d % 3 == 2 && d < kBeepSlots ? kStartLightBeep : kStartLightDark;
            }
            break;
        case kStartLightGreenPhase:
            if (now > greenEnd) {
                phase = kStartLightDone;
                state = kStartLightFinished;
            } else {
                state = kStartLightGreen;
            }
            break;
        default:
            break;
    }
}

void _Traffic_Light::run() {
    VehicleGameLink& link = vehicleGameLink();
    if (!link.viewerExists()) return;
    if (!link.startLightFlag()) {
        if (ownRoom) releasePlayerTruck();
        return;
    }
    // Elsewhere `state` is left as the channel delivered it.
    if (master) advanceCountdown(physicsTime());
    // What another station sent may be anything: unknown values show dark.
    const int32_t shown = knownState(state) ? state : kStartLightDark;
    if (shown == kStartLightBeep) loopAlarm();
    if (shown == kStartLightFinished) {
        setLamps(kStartLightGreen);
        return;
    }
    // Green lasts many frames; tonePlayed lets the tone and the release happen on the first of
    // them only, until restart() clears it.
    if (shown == kStartLightGreen && !tonePlayed) {
        tonePlayed = 1;
        playAlarmOnce();
        if (ownRoom) releasePlayerTruck();
    }
    setLamps(shown);
    activate(1);
}

void _Traffic_Light::loopAlarm() {
    if (alarm) alarm->playLooped(1.0f, 1.0f, 0);
}

void _Traffic_Light::playAlarmOnce() {
    if (alarm) alarm->play(1.0f, 1.0f);
}
