// Force feedback over SDL's haptic devices.
//
// SDL has one gain for the whole device, so each effect's own gain is folded
// into its levels before they are sent, and a change of gain is an update of
// the effect. SDL has no square wave: the nearest periodic wave the device
// has plays in its place. A device that cannot pause has its effects stopped
// and the endless ones started again when it resumes.
#include "platform/force_feedback.h"

#include <algorithm>
#include <map>

#include "platform/result_codes.h"
#include "platform/sdl_haptic.h"

namespace platform {

namespace {

// Turns force effects into SDL haptic effects and runs them on one device. openForces asks the
// installed opener first; without one it wraps the joystick's SDL haptic handle in a device object
// that owns it. Creating and updating both build a complete SDL structure through hapticEffect,
// using a square-wave substitute chosen once at construction. The device records which handles
// exist, which were started and which a pause has put aside, and resuming without hardware support
// depends on those records.
ForceDeviceOpener& installedOpener() {
    static ForceDeviceOpener opener;
    return opener;
}

constexpr int32_t kSdlLevelMax = 32767;
constexpr uint32_t kSdlSaturationMax = 0xFFFF;

int32_t clampLevel(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kForceFull, kForceFull));
}

// A level of -10000..10000, scaled by a gain of 0..10000, in SDL's units.
int16_t sdlLevel(int64_t level, int64_t gain) {
    // The product is taken in 64 bits and each division drops the fraction: level 5000 at gain
    // 5000 gives 2500, then 2500 * 32767 / 10000 = 8191.
    const int64_t scaled = clampLevel(level) * gain / kForceFull;
    return static_cast<int16_t>(scaled * kSdlLevelMax / kForceFull);
}

// Saturation has no sign, so it uses the full 16 bits: 10000 at full gain becomes 65535. Larger
// inputs are capped first, which keeps the cast from wrapping.
uint16_t sdlSaturation(uint32_t saturation, int64_t gain) {
    const int64_t s = std::min<int64_t>(saturation, kForceFull) * gain / kForceFull;
    return static_cast<uint16_t>(s * kSdlSaturationMax / kForceFull);
}

uint32_t sdlLength(uint32_t microseconds) {
    // The endless value must be caught before the division, which would turn it into a finite
    // 4294967 ms.
    return microseconds == kForceInfinite ? SDL_HAPTIC_INFINITY : microseconds / 1000;
}

// SDL's wave periods are whole milliseconds of 16 bits; a period of 0 would
// make no wave at all.
uint16_t sdlPeriod(uint32_t microseconds) {
    // 500 microseconds divide to 0 and are raised to 1; 70 seconds are held at 65535 ms, where a
    // bare cast would wrap to 4464.
    return static_cast<uint16_t>(std::clamp<uint32_t>(microseconds / 1000, 1, 0xFFFF));
}

SDL_HapticDirection alongFirstAxis() {
    SDL_HapticDirection d{};
    d.type = SDL_HAPTIC_STEERING_AXIS;
    return d;
}

// Returns 0 for a square wave when the device has no periodic wave to offer; supports() reads that
// as unsupported.
uint16_t sdlTypeOf(ForceKind kind, uint16_t wave) {
    switch (kind) {
        case ForceKind::Constant:
            return SDL_HAPTIC_CONSTANT;
        case ForceKind::Sine:
            return SDL_HAPTIC_SINE;
        case ForceKind::Square:
            return wave;
        case ForceKind::Spring:
            return SDL_HAPTIC_SPRING;
        case ForceKind::Damper:
            return SDL_HAPTIC_DAMPER;
    }
    return 0;
}

class SdlForceDevice : public ForceDevice {
public:
    // Fields are initialised in the order they are declared, so supported_ must stay ahead of
    // wave_, which is computed from it.
    explicit SdlForceDevice(SDL_Haptic* haptic)
        : haptic_(haptic), supported_(SDL_HapticQuery(haptic)), wave_(sdl::squareStandIn(supported_)) {}
    ~SdlForceDevice() override { SDL_HapticClose(haptic_); }

    bool supports(ForceKind kind) const override {
        const uint16_t type = sdlTypeOf(kind, wave_);
        return type != 0 && (supported_ & type) != 0;
    }

    uint32_t create(const ForceEffect& effect, int* handle) override {
        // Refusing here keeps an effect of type 0 from reaching SDL. On either failure *handle is
        // left untouched.
        if (!supports(effect.kind)) return kErrUnsupported;
        SDL_HapticEffect e = sdl::hapticEffect(effect, wave_);
        const int id = SDL_HapticNewEffect(haptic_, &e);
        if (id < 0) return kErrGeneric;
        kinds_[id] = effect.kind;
        *handle = id;
        return kResultOk;
    }

    uint32_t update(int handle, const ForceEffect& effect) override {
        auto it = kinds_.find(handle);
        // A different kind is refused just like an unknown handle, so kinds_ keeps matching the
        // effect that was created.
        if (it == kinds_.end() || it->second != effect.kind) return kErrInvalidParams;
        SDL_HapticEffect e = sdl::hapticEffect(effect, wave_);
        return SDL_HapticUpdateEffect(haptic_, handle, &e) == 0 ? kResultOk : kErrGeneric;
    }

    uint32_t start(int handle, uint32_t iterations) override {
        if (!kinds_.count(handle)) return kErrInvalidParams;
        const Uint32 n = iterations == kForceInfinite ? SDL_HAPTIC_INFINITY : iterations;
        if (SDL_HapticRunEffect(haptic_, handle, n) != 0) return kErrGeneric;
        // The entry stays when a finite run ends by itself, so playing_ means started and not
        // stopped since, not necessarily audible on the device now.
        playing_[handle] = iterations;
        return kResultOk;
    }

    uint32_t stop(int handle) override {
        if (!kinds_.count(handle)) return kErrInvalidParams;
        playing_.erase(handle);
        return SDL_HapticStopEffect(haptic_, handle) == 0 ? kResultOk : kErrGeneric;
    }

    void release(int handle) override {
        // An unknown or already released handle ends here, so SDL is not asked to destroy it
        // twice. Clearing the other two maps keeps resume from starting a destroyed effect.
        if (!kinds_.erase(handle)) return;
        playing_.erase(handle);
        held_.erase(handle);
        SDL_HapticDestroyEffect(haptic_, handle);
    }

    uint32_t stopAll() override {
        playing_.clear();
        // Without this, a resume after stopAll would bring back the effects put aside by a pause.
        held_.clear();
        return SDL_HapticStopAll(haptic_) == 0 ? kResultOk : kErrGeneric;
    }

    uint32_t setAutocenter(bool on) override {
        if (!(supported_ & SDL_HAPTIC_AUTOCENTER)) return kErrUnsupported;
        return SDL_HapticSetAutocenter(haptic_, on ? 100 : 0) == 0 ? kResultOk : kErrGeneric;
    }

    uint32_t pause() override {
        if (supported_ & SDL_HAPTIC_PAUSE) return SDL_HapticPause(haptic_) == 0 ? kResultOk : kErrGeneric;
        held_.clear();
        for (const auto& [handle, iterations] : playing_) {
            // Endless is judged by the repeat count given to start. With handle 1 started
            // endlessly and handle 2 for 3 runs, only handle 1 is put aside, and handle 2 stays
            // stopped after resume.
            if (iterations == kForceInfinite) held_[handle] = iterations;
        }
        playing_.clear();
        return SDL_HapticStopAll(haptic_) == 0 ? kResultOk : kErrGeneric;
    }

    uint32_t resume() override {
        if (supported_ & SDL_HAPTIC_PAUSE) return SDL_HapticUnpause(haptic_) == 0 ? kResultOk : kErrGeneric;
        uint32_t result = kResultOk;
        std::map<int, uint32_t> held;
        // Taking the entries out first means a second resume starts nothing again. start() puts
        // each one back into playing_, where the next pause finds it; one failure does not keep
        // the rest from being tried.
        held.swap(held_);
        for (const auto& [handle, iterations] : held) {
            if (start(handle, iterations) != kResultOk) result = kErrGeneric;
        }
        return result;
    }

private:
    SDL_Haptic* haptic_;
    unsigned int supported_;
    uint16_t wave_;
    std::map<int, ForceKind> kinds_;   // created effects
    std::map<int, uint32_t> playing_;  // started effects with their repeat counts
    std::map<int, uint32_t> held_;     // endless effects stopped by a pause
};

}  // namespace

void setForceDeviceOpener(ForceDeviceOpener opener) {
    installedOpener() = std::move(opener);
}

uint32_t nearestPeriodicWave(uint32_t available) {
    // The order of the list is the preference: a mask with triangle and sawtooth-up gives the
    // triangle.
    for (uint32_t wave : {kWaveSine, kWaveTriangle, kWaveSawtoothUp, kWaveSawtoothDown}) {
        if (available & wave) return wave;
    }
    return 0;
}

namespace sdl {

// Converts SDL's bits to PeriodicWave bits and the choice back again, so the ranking is kept in
// nearestPeriodicWave alone.
uint16_t squareStandIn(unsigned int supported) {
    uint32_t available = 0;
    if (supported & SDL_HAPTIC_SINE) available |= kWaveSine;
    if (supported & SDL_HAPTIC_TRIANGLE) available |= kWaveTriangle;
    if (supported & SDL_HAPTIC_SAWTOOTHUP) available |= kWaveSawtoothUp;
    if (supported & SDL_HAPTIC_SAWTOOTHDOWN) available |= kWaveSawtoothDown;
    switch (nearestPeriodicWave(available)) {
        case kWaveSine:
            return SDL_HAPTIC_SINE;
        case kWaveTriangle:
            return SDL_HAPTIC_TRIANGLE;
        case kWaveSawtoothUp:
            return SDL_HAPTIC_SAWTOOTHUP;
        case kWaveSawtoothDown:
            return SDL_HAPTIC_SAWTOOTHDOWN;
        default:
            return 0;
    }
}

SDL_HapticEffect hapticEffect(const ForceEffect& effect, uint16_t wave) {
    SDL_HapticEffect e;
    // The SDL effect is a union of structures, so all of it is cleared; fields not set below, such
    // as delay, trigger button and envelope, stay 0.
    SDL_zero(e);
    const int64_t gain = std::clamp<int64_t>(effect.gain, 0, kForceFull);
    switch (effect.kind) {
        case ForceKind::Constant:
            e.constant.type = SDL_HAPTIC_CONSTANT;
            e.constant.direction = alongFirstAxis();
            e.constant.length = sdlLength(effect.durationUs);
            e.constant.level = sdlLevel(effect.magnitude, gain);
            break;
        case ForceKind::Sine:
        case ForceKind::Square:
            e.periodic.type = sdlTypeOf(effect.kind, wave);
            e.periodic.direction = alongFirstAxis();
            e.periodic.length = sdlLength(effect.durationUs);
            e.periodic.period = sdlPeriod(effect.periodUs);
            e.periodic.magnitude = sdlLevel(effect.magnitude, gain);
            e.periodic.offset = sdlLevel(effect.offset, gain);
            // 36000 hundredths of a degree are one full turn, so 45000 becomes 9000. The remainder
            // also fits the 16-bit field.
            e.periodic.phase = static_cast<uint16_t>(effect.phase % 36000);
            break;
        case ForceKind::Spring:
        case ForceKind::Damper:
            e.condition.type = effect.kind == ForceKind::Spring ? SDL_HAPTIC_SPRING : SDL_HAPTIC_DAMPER;
            e.condition.direction = alongFirstAxis();
            e.condition.length = sdlLength(effect.durationUs);
            // Only index 0, the first axis, is filled. Gain scales both the force limits and the
            // coefficients.
            e.condition.right_sat[0] = sdlSaturation(effect.positiveSaturation, gain);
            e.condition.left_sat[0] = sdlSaturation(effect.negativeSaturation, gain);
            e.condition.right_coeff[0] = sdlLevel(effect.positiveCoefficient, gain);
            e.condition.left_coeff[0] = sdlLevel(effect.negativeCoefficient, gain);
            // The dead band and centre are positions, not forces, so they are converted at full
            // gain whatever the effect's own gain is. A negative dead band is raised to 0 before
            // the unsigned cast, which would otherwise make it a huge value capped to full width.
            e.condition.deadband[0] =
                sdlSaturation(static_cast<uint32_t>(std::max(effect.deadBand, 0)), kForceFull);
            e.condition.center[0] = sdlLevel(effect.offset, kForceFull);
            break;
    }
    return e;
}

std::unique_ptr<ForceDevice> openForces(SDL_Joystick* joystick, const char* name) {
    // An installed opener has the final word: its null is returned as it is, without falling back
    // to SDL.
    if (const ForceDeviceOpener& opener = installedOpener()) return opener(name ? name : "");
    // SDL_JoystickIsHaptic can also return -1 for an error, so comparing with SDL_TRUE treats that
    // as no force feedback.
    if (!joystick || SDL_WasInit(SDL_INIT_HAPTIC) == 0 || SDL_JoystickIsHaptic(joystick) != SDL_TRUE) {
        return nullptr;
    }
    SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
    if (!haptic) return nullptr;
    return std::make_unique<SdlForceDevice>(haptic);
}

}  // namespace sdl

}  // namespace platform
