// Joysticks and steering wheels: the attached devices with their names and
// kinds, and one opened device read once a frame as eight axes scaled to a
// range the caller sets (with dead zones), 32 buttons and the point-of-view
// hat, plus its force feedback (platform/force_feedback.h).
//
// The layer is opened and closed in pairs (`openInput`, `closeInput`). In a
// headless run (tests, CI) only SDL's virtual joysticks are listed, so a
// device plugged into the machine never changes what a test sees.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/force_feedback.h"

namespace platform {

// Starts the joystick and haptic subsystems (counted). False when joysticks
// cannot be used at all; the reason is in `lastError()` (platform/app.h).
// A machine without force feedback still opens.
bool openInput();
void closeInput();

// The device-type word of a joystick: the kind 4 in the low byte and the
// subtype in the second byte.
constexpr uint32_t kDeviceTypeJoystick = 4;
enum JoystickSubtype : uint32_t {
    kSubtypeUnknown = 1,
    kSubtypeFlightStick = 3,
    kSubtypeGamepad = 4,
    kSubtypeThrottle = 5,
    kSubtypeWheel = 6,
};
constexpr uint32_t deviceTypeWord(uint32_t subtype) {
    return kDeviceTypeJoystick | (subtype << 8);
}

// The eight axes in the order the game reads them: X, Y, Z, Rx, Ry, Rz and
// two sliders. A device's axes 0 to 5 are X to Rz, its axes 6 and 7 the
// sliders; axes after the eighth are not read.
constexpr int kJoystickAxes = 8;
constexpr int kJoystickSliderFirst = 6;
constexpr int kJoystickButtons = 32;
constexpr int kJoystickHats = 4;
// A hat at rest.
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

struct JoystickInfo {
    std::string name;
    uint32_t deviceType = deviceTypeWord(kSubtypeUnknown);
    int axes = 0;     // all axes the device reports
    int sliders = 0;  // of those, the ones read as sliders (0..2)
    int buttons = 0;
    int hats = 0;
};

// One reading of a device.
struct JoystickState {
    int32_t axes[kJoystickAxes] = {};  // in each axis's range; 0 for axes the device lacks
    uint32_t hats[kJoystickHats] = {kHatCentred, kHatCentred, kHatCentred,
                                    kHatCentred};  // hundredths of a degree clockwise from up
    uint8_t buttons[kJoystickButtons] = {};        // 0x80 while pressed
};

// The devices attached now (headless: the virtual ones), numbered from 0.
int joystickCount();

class Joystick {
public:
    virtual ~Joystick() = default;

    virtual const JoystickInfo& info() const = 0;

    // The range an axis's readings are scaled to (full travel maps to min..max).
    // kErrObjectNotFound for an axis the device does not have.
    virtual uint32_t setAxisRange(int axis, int32_t min, int32_t max) = 0;
    // The dead zone of an axis in ten-thousandths of its half travel around
    // the centre: inside it the axis reads its centre, and the travel beyond it
    // is spread over the whole range. kErrInvalidParams above 10000.
    virtual uint32_t setAxisDeadZone(int axis, uint32_t deadZone) = 0;
    virtual uint32_t axisDeadZone(int axis) const = 0;

    // Reading needs the device acquired. Acquiring an acquired device (or
    // releasing a released one) gives kResultFalse. A device that has been
    // unplugged gives kErrInputLost from then on.
    virtual uint32_t acquire() = 0;
    virtual uint32_t unacquire() = 0;
    virtual bool acquired() const = 0;

    // Fetches the device's newest values; readState then reports them.
    virtual uint32_t poll() = 0;
    virtual uint32_t readState(JoystickState* state) = 0;

    // The device's force feedback, or null when it has none.
    virtual ForceDevice* forces() = 0;
};

// Opens the device numbered `index` by joystickCount; null when it cannot be
// opened.
std::unique_ptr<Joystick> openJoystick(int index);

}  // namespace platform
