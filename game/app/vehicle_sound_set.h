// The sounds of the player's vehicle, looked up by name in the loaded
// modules when the world is entered. A missing sound leaves its entry
// empty, or takes the entry of a related sound where one serves.
#pragma once

#include <cstdint>

constexpr int kVehicleSoundCount = 45;

struct VehicleSoundSet {
    // In lookup order; the three small values sit between entries 31 and 32
    // of the table the viewer plays from (held apart here).
    void* sounds[kVehicleSoundCount] = {};
    uint8_t flagA = 1;
    uint8_t flagB = 0;
    int32_t value = 0;
};

VehicleSoundSet& vehicleSoundSet();

// Looks up a named engine object; null when there is none.
using SoundLookup = void* (*)(const char* name);

// Fills the set through `lookup` (the name table when null), and binds the
// player viewer's sounds (vehicle_sounds.h) to the same entries.
void loadVehicleSoundSet(SoundLookup lookup = nullptr);

// The entry looked up under `name` (the first such entry); null when the
// set has no entry of that name or the sound was missing.
void* vehicleSoundByName(const char* name);

// The name of entry i, as looked up (the entry after "startglochSound" is
// the second look-up of "pssSound").
const char* vehicleSoundName(int index);
