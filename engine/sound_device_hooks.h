// How the application reaches the sound device without depending on the
// sound layer, which sits above the engine: the program installs the sound
// layer's functions here at start. Until then (and in tests that install
// nothing) the device counts as failing to open, so sound stays off.
#pragma once

struct SoundDeviceHooks {
    // Opens the output device: null on success, else an error text.
    const char* (*open)() = nullptr;
    void (*close)() = nullptr;
    // Sets the master volume (0..1) and returns the previous one.
    float (*setMasterVolume)(float volume) = nullptr;
    // Stops the layer and frees every loaded sound.
    void (*shutdown)() = nullptr;
    // The once-per-frame sweep of voices nobody renewed.
    int (*stopStale)() = nullptr;
};

void installSoundDeviceHooks(const SoundDeviceHooks& hooks);
const SoundDeviceHooks& soundDeviceHooks();
