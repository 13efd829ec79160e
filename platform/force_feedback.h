// Force feedback of one joystick or wheel: effects described in the units the
// game's force code works in (levels and gains of -10000..10000, times in
// microseconds), created, changed, started and stopped on the device.
//
// `ForceDevice` is the device's side. The SDL haptic form lives behind
// `openJoystick` (platform/input.h); tests put a recording form in its place
// through `setForceDeviceOpener`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The effect kinds the game asks for. A device with no square wave plays the
// periodic effect nearest to one (see `nearestPeriodicWave`).
enum class ForceKind : uint8_t { Constant, Sine, Square, Spring, Damper };

// Durations and repeat counts that never end.
constexpr uint32_t kForceInfinite = 0xFFFFFFFFu;

// The level scale: 10000 is full force.
constexpr int32_t kForceFull = 10000;

// One effect's settings. Every effect acts along the device's first axis.
struct ForceEffect {
    ForceKind kind = ForceKind::Constant;
    uint32_t durationUs = 1000000;  // one play; kForceInfinite never ends
    int32_t gain = kForceFull;      // 0..10000, scales the whole output
    // Constant force and periodic waves.
    int32_t magnitude = 0;  // -10000..10000
    // Periodic waves: the wave's mean; conditions: the centre of the dead band.
    int32_t offset = 0;
    uint32_t phase = 0;     // hundredths of a degree
    uint32_t periodUs = 0;  // length of one wave
    // Spring and damper.
    int32_t positiveCoefficient = 0;  // -10000..10000
    int32_t negativeCoefficient = 0;
    uint32_t positiveSaturation = 0;  // 0..10000
    uint32_t negativeSaturation = 0;
    int32_t deadBand = 0;  // 0..10000
};

// The force-feedback part of one device. Every operation returns a result
// code of platform/result_codes.h.
class ForceDevice {
public:
    virtual ~ForceDevice() = default;

    // Whether the device can play the kind (a square wave counts when any
    // periodic wave can stand in for it).
    virtual bool supports(ForceKind kind) const = 0;

    // Creates an effect; its handle (0 or more) goes to *handle.
    virtual uint32_t create(const ForceEffect& effect, int* handle) = 0;
    // Gives a created effect new settings (its kind stays).
    virtual uint32_t update(int handle, const ForceEffect& effect) = 0;
    // Plays the effect `iterations` times (kForceInfinite: until stopped).
    virtual uint32_t start(int handle, uint32_t iterations) = 0;
    virtual uint32_t stop(int handle) = 0;
    // Frees the effect; the handle is no longer valid.
    virtual void release(int handle) = 0;

    virtual uint32_t stopAll() = 0;
    // The device's own pull to the centre.
    virtual uint32_t setAutocenter(bool on) = 0;
    // Holds every playing effect; `resume` lets them go on.
    virtual uint32_t pause() = 0;
    virtual uint32_t resume() = 0;
};

// What the force side of a joystick is made from: the SDL haptic device
// opened from the joystick unless an opener is installed. The opener is given
// the joystick's name and returns null for a device without force feedback.
using ForceDeviceOpener = std::function<std::unique_ptr<ForceDevice>(const char* joystickName)>;
// Installs an opener for the joysticks opened from now on; an empty one
// restores SDL's haptic devices.
void setForceDeviceOpener(ForceDeviceOpener opener);

// The wave that plays a square wave on a device without one, chosen from the
// periodic waves the device has, given as a mask of `PeriodicWave` bits;
// 0 when it has none. The sine comes first: it carries the square wave's
// fundamental, so it feels closest.
enum PeriodicWave : uint32_t {
    kWaveSine = 1u << 0,
    kWaveTriangle = 1u << 1,
    kWaveSawtoothUp = 1u << 2,
    kWaveSawtoothDown = 1u << 3,
};
uint32_t nearestPeriodicWave(uint32_t available);

}  // namespace platform
