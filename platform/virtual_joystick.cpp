// Virtual joysticks over SDL's virtual joystick driver.
#include "platform/virtual_joystick.h"

#include <SDL.h>

#include "platform/sdl_support.h"

namespace platform {

namespace {

// Wraps one software joystick that SDL lists like a real device, so axis, button and hat values
// can be fed in from code. Construction opens the input layer, attaches the device and then opens
// it; the resulting handle gates every setter, which does nothing while it is null. The SDL
// instance id is kept beside the handle because detaching must look up the device's current index.
// Teardown runs in reverse: the device goes first, then the input layer.
SDL_JoystickType sdlTypeOf(uint32_t subtype) {
    switch (subtype) {
        case kSubtypeWheel:
            return SDL_JOYSTICK_TYPE_WHEEL;
        case kSubtypeFlightStick:
            return SDL_JOYSTICK_TYPE_FLIGHT_STICK;
        case kSubtypeGamepad:
            return SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        case kSubtypeThrottle:
            return SDL_JOYSTICK_TYPE_THROTTLE;
        default:
            return SDL_JOYSTICK_TYPE_UNKNOWN;
    }
}

// Only the eight exact multiples of 4500 map to a direction: 4500 gives right-up, while 4501 or
// kHatCentred falls through to centred.
Uint8 sdlHat(uint32_t angle) {
    switch (angle) {
        case 0:
            return SDL_HAT_UP;
        case 4500:
            return SDL_HAT_RIGHTUP;
        case 9000:
            return SDL_HAT_RIGHT;
        case 13500:
            return SDL_HAT_RIGHTDOWN;
        case 18000:
            return SDL_HAT_DOWN;
        case 22500:
            return SDL_HAT_LEFTDOWN;
        case 27000:
            return SDL_HAT_LEFT;
        case 31500:
            return SDL_HAT_LEFTUP;
        default:
            return SDL_HAT_CENTERED;
    }
}

SDL_Joystick* sdlJoystick(void* handle) {
    return static_cast<SDL_Joystick*>(handle);
}

}  // namespace

VirtualJoystick::VirtualJoystick(const std::string& name, uint32_t subtype, int axes, int buttons, int hats) {
    inputOpen_ = openInput();
    if (!inputOpen_) return;
    SDL_VirtualJoystickDesc desc;
    // Zeroing first leaves the optional fields, such as the callbacks, unset.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(sdlTypeOf(subtype));
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        sdl::setError(SDL_GetError());
        return;
    }
    // A device index can shift as joysticks come and go, so the instance id is what identifies
    // this device later.
    instance_ = SDL_JoystickGetDeviceInstanceID(index);
    // Values can only be set on an opened device.
    handle_ = SDL_JoystickOpen(index);
    if (!handle_) {
        sdl::setError(SDL_GetError());
        SDL_JoystickDetachVirtual(index);
    }
}

VirtualJoystick::~VirtualJoystick() {
    detach();
    if (inputOpen_) closeInput();
}

void VirtualJoystick::setAxis(int axis, int16_t value) {
    if (handle_) SDL_JoystickSetVirtualAxis(sdlJoystick(handle_), axis, value);
}

void VirtualJoystick::setButton(int button, bool pressed) {
    if (handle_) SDL_JoystickSetVirtualButton(sdlJoystick(handle_), button, pressed ? 1 : 0);
}

void VirtualJoystick::setHat(int hat, uint32_t angle) {
    if (handle_) SDL_JoystickSetVirtualHat(sdlJoystick(handle_), hat, sdlHat(angle));
}

void VirtualJoystick::detach() {
    // Makes a second call harmless, as when the destructor follows an explicit detach.
    if (!handle_) return;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickClose(sdlJoystick(handle_));
    handle_ = nullptr;
}

}  // namespace platform
