// The vehicle sound set.
#include "game/app/vehicle_sound_set.h"

#include <cstring>

#include "game/app/game_state.h"
#include "render/node.h"
#include "viewer/vehicle_sounds.h"

namespace {

struct Entry {
    const char* name;
    int fallback;  // the entry taken when the sound is missing; -1: none
};

// The entry after "startglochSound" looks "pssSound" up again and, when it
// exists, takes the "pss2Sound" entry.
constexpr int kPss2 = 27;
constexpr int kSecondPss = 31;

constexpr Entry kEntries[kVehicleSoundCount] = {
    {"explosSound", -1},       {"startSound", -1},
    {"start0Sound", -1},       {"stop_engSound", -1},
    {"shakeSound", -1},        {"breakSound", -1},
    {"hitSound", -1},          {"crash2Sound", -1},
    {"crash4aSound", -1},      {"crash9Sound", -1},
    {"hitmeSound", -1},        {"hitgrndSound", -1},
    {"hornSound", -1},         {"bighornSound", -1},
    {"extcarSound", -1},       {"helicopterSound", 14},
    {"stonesSound", -1},       {"waterSound", -1},
    {"idleSound", -1},         {"fullSound", -1},
    {"jidleSound", -1},        {"jfullSound", -1},
    {"gearSound", -1},         {"repairSound", -1},
    {"applauseSound", -1},     {"carhornSound", -1},
    {"ovationSound", -1},      {"pss2Sound", -1},
    {"pssSound", -1},          {"antiradarSound", 12},
    {"startglochSound", 24},   {"pssSound", -1},
    {"kriakSound", 23},        {"squeakSound", -1},
    {"hit_gluh_fSound", -1},   {"hit_gluh_mSound", -1},
    {"hit_gluh_rSound", -1},   {"hit_gluh_squeakSound", -1},
    {"hit_def1Sound", -1},     {"hit_def2Sound", -1},
    {"hit_def_faraSound", -1}, {"hit_suspensionSound", -1},
    {"hit_signSound", -1},     {"hit_ironpillarSound", -1},
    {"hit_bulletSound", -1},
};

}  // namespace

VehicleSoundSet& vehicleSoundSet() {
    return gameState().sounds;
}

void loadVehicleSoundSet(SoundLookup lookup) {
    if (!lookup) lookup = findObject;
    VehicleSoundSet& set = vehicleSoundSet();
    set = VehicleSoundSet{};
    for (int i = 0; i < kVehicleSoundCount; ++i) {
        const Entry& e = kEntries[i];
        void* sound = lookup(e.name);
        if (i == kSecondPss) sound = sound ? set.sounds[kPss2] : nullptr;
        if (!sound && e.fallback >= 0) sound = set.sounds[e.fallback];
        set.sounds[i] = sound;
    }
    // The viewer plays the same sounds the set holds, fall-backs included.
    bindViewerSounds(vehicleSoundByName);
}

void* vehicleSoundByName(const char* name) {
    if (!name) return nullptr;
    const VehicleSoundSet& set = vehicleSoundSet();
    for (int i = 0; i < kVehicleSoundCount; ++i)
        if (std::strcmp(kEntries[i].name, name) == 0) return set.sounds[i];
    return nullptr;
}

const char* vehicleSoundName(int index) {
    return index >= 0 && index < kVehicleSoundCount ? kEntries[index].name : "";
}
