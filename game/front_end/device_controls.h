// The key bindings of the current input device in the current driver's
// profile: the key-binding page loads them when a driver or a device is
// chosen and stores them when it is left.
//
// A profile that cannot be read leaves the page's bindings as they are
// (the defaults of the device) and nothing is written: the driver page
// makes the profile before any binding is stored.
#pragma once

class ControlsScreen;

// What `loadDeviceControls` found.
enum class DeviceControlsLoad {
    Loaded,     // the device's record was read
    NoStream,   // format 4 without the device's stream: defaults stored
    OldFormat,  // another format word: defaults stored and "ver" = 4
    NoProfile,  // no readable profile: defaults, nothing written
};

// Reads the current device's record into the page (or its defaults, as
// above), then applies the page's bindings to the device.
DeviceControlsLoad loadDeviceControls(ControlsScreen& screen);
// Writes the page's bindings into the device's stream (made when missing)
// and applies them; false when the profile cannot be read or written.
bool saveDeviceControls(ControlsScreen& screen);

// The two entries of the front end's hooks: the key-binding page of the
// main menu, when there is one.
void loadCurrentDeviceControls();
void saveCurrentDeviceControls();
