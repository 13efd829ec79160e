// A joystick made in software (SDL's virtual joysticks), for tests and for
// trying the controls without a device: it is listed and opened like an
// attached one, and its axes, buttons and hat are set from code. The values
// set reach readers at their next poll.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input.h"

namespace platform {

class VirtualJoystick {
public:
    // Attaches a device with the given kind (a JoystickSubtype) and counts.
    // The input layer is opened for the device's lifetime.
    VirtualJoystick(const std::string& name, uint32_t subtype, int axes, int buttons, int hats);
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    // False when SDL refused the device (the reason in `lastError()`).
    bool attached() const { return handle_ != nullptr; }

    // Raw travel -32768..32767.
    void setAxis(int axis, int16_t value);
    void setButton(int button, bool pressed);
    // The hat in hundredths of a degree (0 up, 9000 right; multiples of 4500),
    // or kHatCentred.
    void setHat(int hat, uint32_t angle);

    // Unplugs the device; readers see it as lost.
    void detach();

private:
    void* handle_ = nullptr;  // the opened SDL joystick
    int instance_ = -1;
    bool inputOpen_ = false;
};

}  // namespace platform
