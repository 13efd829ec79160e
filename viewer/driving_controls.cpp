// The driving controls: actions and axes into the truck's command block.
#include "viewer/driving_controls.h"

#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "platform/clock.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/key_times.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

namespace {

// Turns the keys, buttons and axes of currentInputConfig into the command block of the attached
// vehicle's physical model. _Viewer::applyDrivingControls sets the pedals first, then the
// steering, then the gear, engine and parking brake requests, and ends with the debugging keys;
// the functions before it hold its rules. What lasts between its calls is the two filters and the
// key span. The throttle and steering readings must be added to their filters before the filtered
// values are taken.
constexpr int kShiftKey = 16;
constexpr int kCtrlKey = 17;
constexpr int kPlusKey = 187;   // "="
constexpr int kMinusKey = 189;  // "-"
constexpr int kGearActions = VVK_CARV_GEAR9 - VVK_CARV_GEAR1 + 1;
constexpr int kEngineRunning = 2;

float pressed(const InputDeviceConfig& c, int action) {
    return getActionState(c, action) != 0 ? 1.0f : 0.0f;
}
float inputAccel(const InputDeviceConfig& c) {
    return pressed(c, VVK_CARV_ACCEL);
}
float inputBrake(const InputDeviceConfig& c) {
    return pressed(c, VVK_CARV_BRAKE);
}
float inputAccel2(const InputDeviceConfig& c) {
    return pressed(c, VVK_CARV_ACCEL2);
}
float inputLeft(const InputDeviceConfig& c) {
    return pressed(c, VVK_CARV_LEFT);
}
float inputRight(const InputDeviceConfig& c) {
    return pressed(c, VVK_CARV_RIGHT);
}
float inputThrottleAxis(const InputDeviceConfig& c) {
    return getAxisValue(c, kAccelAxis);
}
float inputSteerAxis(const InputDeviceConfig& c) {
    return getAxisValue(c, kSteerAxis);
}

enum DrivingEntry : int {
    kInAccel = 0,
    kInBrake = 1,
    kInAccel2 = 2,
    kInLeft = 3,
    kInRight = 4,
    kInStrong = 5,
    kInThrottleAxis = 6,
    kInSteerAxis = 7,
};

bool keyDown(int code) {
    return inputState.controls[code].down != 0;
}

// A span of the key times longer than this (a pause, a menu) is no frame:
// the keys then count as they stand.
constexpr int32_t kLongestKeySpanMs = 500;

// The share (0..1) of the span the action's steering key was held: by the
// key times for a keyboard key, whole while another control holds it.
float heldShare(const InputDeviceConfig& c, int action, uint32_t from, uint32_t to) {
    const ControlCode key = c.primary[action];
    const bool keyboard = key >= 0 && key < KeyTimes::kKeyCodes;
    // The action is active though its keyboard key is up or missing, so another control holds it
    // and the key times cannot tell for how long.
    if (getActionState(c, action) != 0 && !(keyboard && inputState.controls[key].down)) return 1.0f;
    if (!keyboard) return 0.0f;
    // Unsigned subtraction read as signed survives a wrap of the timer: from 0xFFFFFFF0 to 0x10
    // gives 32 ms.
    const int32_t span = static_cast<int32_t>(to - from);
    if (span <= 0 || span > kLongestKeySpanMs) return inputState.controls[key].down ? 1.0f : 0.0f;
    // Reached with the key already up too, so a tap that ended within the span can still count.
    return keyTimes.heldShare(key, from, to);
}

}  // namespace

// The order must follow DrivingEntry, whose values index this table. Entries 2, 5 and 8 share one
// reader, so kInStrong and kInAccel2 answer to the same action.
const DrivingInput drivingInputs[kDrivingInputs] = {inputAccel,        inputBrake,     inputAccel2,
                                                    inputLeft,         inputRight,     inputAccel2,
                                                    inputThrottleAxis, inputSteerAxis, inputAccel2};

float steeringResponse(float v) {
    // Larger inputs are clamped to 1, where the upper cubic gives exactly 1. An input of 0.25
    // gives 0.06875 and 0.75 gives 0.6875, so small turns are softened the most.
    const float x = std::min(std::fabs(v), 1.0f);
    const float y =
        x < 0.5f ? ((0.4f * x + 0.6f) * x + 0.1f) * x : ((-8.0f * x + 17.0f) * x - 10.0f) * x + 2.0f;
    return v > 0 ? y : -y;
}

float steeringBlend(float s, float f) {
    // Equal values give k = 0.1, a gap of 0.01 gives 0.4, and from a gap of about 0.09 on k is 1
    // and the raw reading is taken alone.
    const float k = std::min(3.0f * std::sqrt(std::fabs(s - f)) + 0.1f, 1.0f);
    return (1.0f - k) * f + k * s;
}

PedalLevels combinedPedal(float f) {
    PedalLevels p;
    if (f >= 0) {
        p.throttle = f;
    } else {
        // f is negative here, so the minus sign makes the cube positive: -0.5 gives 0.125 and -1
        // gives 1.
        p.brake = -(f * f * f);
    }
    return p;
}

PedalLevels separatePedals(float filteredThrottle, float brakeAxis) {
    return {(filteredThrottle + 1.0f) * 0.5f, (brakeAxis + 1.0f) * 0.5f};
}

int gearCommand(const InputDeviceConfig& c, bool automatic, int gearCount) {
    const int reverse = getActionState(c, VVK_CARV_GEARR) ? 1 : 0;
    const int neutral = getActionState(c, VVK_CARV_GEARN) ? 1 : 0;
    if (automatic) {
        // With the shifter, the positions of gears 3 and 4 serve as drive and reverse, and no
        // position held means neutral instead of keeping the gear.
        const bool shifter = c.shifter == 1;
        int up = getActionState(c, shifter ? VVK_CARV_GEAR3 : VVK_CARV_GEARUP);
        int down = getActionState(c, shifter ? VVK_CARV_GEAR4 : VVK_CARV_GEARDOWN);
        if (reverse) down = 2;
        if (up && down) return kGearNeutral;
        if (up) return kGearDrive;
        if (down) return kGearReverse;
        if (neutral) return kGearNeutral;
        return shifter ? kGearNeutral : kGearKeep;
    }
    const int up = getActionState(c, VVK_CARV_GEARUP);
    int down = getActionState(c, VVK_CARV_GEARDOWN);
    if (reverse) down = 2;
    if (up && down) return kGearNeutral;
    if (up) return up == 2 ? kGearDirectFirst : kGearUp;
    if (down) return down == 2 ? kGearReverse : kGearDown;
    if (neutral) return kGearNeutral;
    // Only the nine gear actions are read, whatever the gearbox holds.
    const int keys = std::min(gearCount - 1, kGearActions);
    // The lowest gear held wins: VVK_CARV_GEAR3 alone gives 22 + 2 = 24.
    for (int i = 0; i < keys; ++i)
        if (getActionState(c, VVK_CARV_GEAR1 + i)) return kGearDirectFirst + i;
    if (reverse) return kGearReverse;
    if (shifterActive(c, 0)) return kGearNeutral;
    return kGearKeep;
}

void applyDebugKeys() {
    ViewerSettings& s = viewerSettings;
    if (!keyDown(kMinusKey) && !keyDown(kPlusKey)) return;
    // The step n % 2 + 1 swaps 1 and 2; a switch at 0 is off, and the test keeps it there.
    if (s.roadTraceLevel != 0 && keyDown(kMinusKey) && keyDown(kShiftKey))
        s.roadTraceLevel = s.roadTraceLevel % 2 + 1;
    if (s.traceVeh != 0 && keyDown(kMinusKey) && keyDown(kCtrlKey)) s.traceVeh = s.traceVeh % 2 + 1;
    if (s.bolvanShow != 0 && keyDown(kPlusKey) && keyDown(kCtrlKey)) s.bolvanShow = s.bolvanShow % 3 + 1;
}

void _Viewer::applyDrivingControls() {
    _Vehicle* vehicle = liveVehicle();
    _Car_V* model = vehicle ? vehicle->physicalModel() : nullptr;
    if (!model) return;
    CarCommand& cmd = model->cmd;
    cmd.threeDFlag = viewerLink().textureClass();
    // A run count of 0 leaves the rest of the command block as it was; the flag above is set
    // regardless.
    if (runCount() == 0) return;
    const InputDeviceConfig& c = currentInputConfig;
    auto in = [](int entry) { return drivingInputs[entry](currentInputConfig); };

    float throttle = 0, brake = 0;
    int accelLevel = in(kInAccel) != 0 ? 1 : 0;
    if (in(kInAccel2) != 0 && accelLevel) accelLevel = 2;
    int brakeLevel = in(kInBrake) != 0 ? 1 : 0;
    if (in(kInAccel2) != 0 && brakeLevel) brakeLevel = 2;

    if (c.separatePedals == 1) {
        throttle_filter.addval(getAxisValue(c, kAccelAxis), "injoyfilterA");
        const PedalLevels p = separatePedals(throttle_filter.value(), getAxisValue(c, kBrakeAxis));
        throttle = p.throttle;
        brake = p.brake;
    } else {
        throttle_filter.addval(in(kInThrottleAxis), "injoyfilterA");
        const PedalLevels p = combinedPedal(throttle_filter.value());
        throttle = p.throttle;
        brake = p.brake;
    }
    const bool held = cmd.driverMode == kDriveHeld;
    if (held) {
        // A held truck gets full brake both as key and as axis, whatever the driver does, while
        // the throttle values pass unchanged.
        brakeLevel = 1;
        brake = 1.0f;
    }
    cmd.throttleKey = static_cast<int16_t>(accelLevel);
    cmd.brakeKey = static_cast<int16_t>(brakeLevel);
    cmd.analogThrottle = throttle;
    cmd.analogBrake = brake;
    cmd.assistOverride = in(kInStrong) != 0 ? 1 : 0;

    const float s = in(kInSteerAxis);
    steer_filter.addval(s, "injoyfilterS");
    cmd.analogSteer = steeringResponse(steeringBlend(s, steer_filter.value()));
    // The steering keys count by the time they were held within the last
    // frame whose key events have all come, not by whether they are down
    // now: a tap steers as long as it lasted, however the frames fell.
    const uint32_t now = platform::millisecondTimer();
    // With calls at 100, 120 and 140 ms, the one at 140 measures 100 to 120 and stores 120 to 140
    // for the next. Both shares must be taken before the span moves on.
    const float left = heldShare(c, VVK_CARV_LEFT, key_span_from, key_span_to);
    const float right = heldShare(c, VVK_CARV_RIGHT, key_span_from, key_span_to);
    key_span_from = key_span_to;
    key_span_to = now;
    cmd.steerLeftKey = left > 0.0f ? 1 : 0;
    cmd.steerRightKey = right > 0.0f ? 1 : 0;
    // A key not held gets share 1, and the flags above tell whether it steers. A key held 5 ms of
    // a 20 ms span gives flag 1 and share 0.25.
    cmd.leftKeyShare = left > 0.0f ? left : 1.0f;
    cmd.rightKeyShare = right > 0.0f ? right : 1.0f;

    // In the other driver modes the gear request is not written here.
    if (cmd.driverMode == kDriveReleased)
        cmd.gearRequest =
            static_cast<int16_t>(gearCommand(c, model->T.autoGear != 0, model->T.gearCount - 1));
    if (getActionState(c, VVK_START_ENGINE))
        cmd.engineRequest = model->engineState == kEngineRunning ? -1 : 1;
    cmd.parkingBrakeButton = static_cast<int16_t>(getActionState(c, VVK_CARV_HANDBRAKE));
    applyDebugKeys();
}
