// Joysticks over SDL's joystick subsystem.
//
// The game reads its device once a frame, so SDL's joystick events are
// switched off and each poll brings the device up to date itself; devices
// are read whether or not the window has the focus, as a wheel held during a
// window change must not jump. An unplugged device keeps its SDL handle until
// it is closed, but every read reports it lost.
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/result_codes.h"
#include "platform/sdl_haptic.h"
#include "platform/sdl_support.h"

namespace platform {

namespace {

int openCount = 0;
bool hapticStarted = false;

// The SDL device numbers of the devices this layer lists.
bool listed(int sdlIndex) {
    return !headless() || SDL_JoystickIsVirtual(sdlIndex) == SDL_TRUE;
}

int sdlIndexOf(int index) {
    if (index < 0) return -1;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!listed(i)) continue;
        if (index-- == 0) return i;
    }
    return -1;
}

uint32_t subtypeOf(SDL_JoystickType type) {
    switch (type) {
        case SDL_JOYSTICK_TYPE_WHEEL:
            return kSubtypeWheel;
        case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
            return kSubtypeFlightStick;
        case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
            return kSubtypeGamepad;
        case SDL_JOYSTICK_TYPE_THROTTLE:
            return kSubtypeThrottle;
        default:
            return kSubtypeUnknown;
    }
}

uint32_t hatAngle(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return kHatCentred;
    }
}

constexpr uint32_t kDeadZoneMax = 10000;

struct AxisSetting {
    int32_t min = 0;  // full travel maps to min..max; at first the whole 16-bit range
    int32_t max = 0xFFFF;
    uint32_t deadZone = 0;
};

class SdlJoystick : public Joystick {
public:
    SdlJoystick(SDL_Joystick* joystick, JoystickInfo info) : joystick_(joystick), info_(std::move(info)) {
        forces_ = sdl::openForces(joystick_, info_.name.c_str());
    }
    ~SdlJoystick() override {
        forces_.reset();  // the haptic device goes before its joystick
        SDL_JoystickClose(joystick_);
        closeInput();
    }

    const JoystickInfo& info() const override { return info_; }

    uint32_t setAxisRange(int axis, int32_t min, int32_t max) override {
        if (!hasAxis(axis)) return kErrObjectNotFound;
        if (min >= max) return kErrInvalidParams;
        axes_[axis].min = min;
        axes_[axis].max = max;
        return kResultOk;
    }

    uint32_t setAxisDeadZone(int axis, uint32_t deadZone) override {
        if (!hasAxis(axis)) return kErrObjectNotFound;
        if (deadZone > kDeadZoneMax) return kErrInvalidParams;
        axes_[axis].deadZone = deadZone;
        return kResultOk;
    }

    uint32_t axisDeadZone(int axis) const override { return hasAxis(axis) ? axes_[axis].deadZone : 0; }

    uint32_t acquire() override {
        if (!SDL_JoystickGetAttached(joystick_)) return kErrInputLost;
        if (acquired_) return kResultFalse;
        acquired_ = true;
        return kResultOk;
    }

    uint32_t unacquire() override {
        if (!acquired_) return kResultFalse;
        acquired_ = false;
        return kResultOk;
    }

    bool acquired() const override { return acquired_; }

    uint32_t poll() override {
        SDL_JoystickUpdate();
        return readable();
    }

    uint32_t readState(JoystickState* state) override {
        const uint32_t r = readable();
        if (r != kResultOk) return r;
        *state = JoystickState{};
        const int axes = std::min(info_.axes, kJoystickAxes);
        for (int i = 0; i < axes; ++i) state->axes[i] = scaled(i, SDL_JoystickGetAxis(joystick_, i));
        const int buttons = std::min(info_.buttons, kJoystickButtons);
        for (int i = 0; i < buttons; ++i) state->buttons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
        const int hats = std::min(info_.hats, kJoystickHats);
        for (int i = 0; i < hats; ++i) state->hats[i] = hatAngle(SDL_JoystickGetHat(joystick_, i));
        return kResultOk;
    }

    ForceDevice* forces() override { return forces_.get(); }

private:
    bool hasAxis(int axis) const { return axis >= 0 && axis < std::min(info_.axes, kJoystickAxes); }

    uint32_t readable() {
        if (!SDL_JoystickGetAttached(joystick_)) {
            acquired_ = false;
            return kErrInputLost;
        }
        return acquired_ ? kResultOk : kErrNotAcquired;
    }

    // The raw travel as a position -1..1, the dead zone cut out of its middle
    // and the rest stretched over the axis's range.
    int32_t scaled(int axis, Sint16 raw) const {
        const AxisSetting& a = axes_[axis];
        double p = (static_cast<double>(raw) + 32768.0) / 65535.0 * 2.0 - 1.0;
        const double dead = a.deadZone / static_cast<double>(kDeadZoneMax);
        const double magnitude = std::fabs(p);
        if (magnitude <= dead) {
            p = 0.0;
        } else {
            p = std::copysign((magnitude - dead) / (1.0 - dead), p);
        }
        const double centre = (static_cast<double>(a.min) + a.max) / 2.0;
        const double half = (static_cast<double>(a.max) - a.min) / 2.0;
        return static_cast<int32_t>(std::lround(centre + p * half));
    }

    SDL_Joystick* joystick_;
    JoystickInfo info_;
    std::unique_ptr<ForceDevice> forces_;
    AxisSetting axes_[kJoystickAxes];
    bool acquired_ = false;
};

}  // namespace

bool openInput() {
    if (openCount > 0) {
        ++openCount;
        return true;
    }
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        sdl::setError(SDL_GetError());
        return false;
    }
    SDL_JoystickEventState(SDL_IGNORE);
    // Force feedback is a bonus: joysticks work without it.
    hapticStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    openCount = 1;
    return true;
}

void closeInput() {
    if (openCount == 0 || --openCount > 0) return;
    if (hapticStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    hapticStarted = false;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int joystickCount() {
    if (openCount == 0) return 0;
    int count = 0;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (listed(i)) ++count;
    }
    return count;
}

std::unique_ptr<Joystick> openJoystick(int index) {
    if (openCount == 0) return nullptr;
    const int sdlIndex = sdlIndexOf(index);
    if (sdlIndex < 0) return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(sdlIndex);
    if (!joystick) {
        sdl::setError(SDL_GetError());
        return nullptr;
    }
    JoystickInfo info;
    const char* name = SDL_JoystickName(joystick);
    info.name = name ? name : "";
    info.deviceType = deviceTypeWord(subtypeOf(SDL_JoystickGetType(joystick)));
    info.axes = std::max(SDL_JoystickNumAxes(joystick), 0);
    info.sliders = std::clamp(info.axes - kJoystickSliderFirst, 0, kJoystickAxes - kJoystickSliderFirst);
    info.buttons = std::max(SDL_JoystickNumButtons(joystick), 0);
    info.hats = std::max(SDL_JoystickNumHats(joystick), 0);
    openInput();  // held by the device until it closes
    return std::make_unique<SdlJoystick>(joystick, std::move(info));
}

}  // namespace platform
