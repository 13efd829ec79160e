// How much texture detail the session can afford: the accelerator level
// (0 none, 1 to 3) and the texture state (0 smallest pictures … 4 full
// size), chosen from the display's video memory and the machine's memory
// when a game starts.
#pragma once

#include <cstdint>

constexpr uint64_t kMegabyte = 0x100000;
// Below this much total video memory no game can start.
constexpr uint64_t kLeastVideoMemory = 2 * kMegabyte;
// Machines with less physical memory than this keep texture state 1 at most.
constexpr uint64_t kLeastMemoryForLargeTextures = 0x3C00000;

constexpr const char* kNotEnoughTextureMemory = "Not enough texture memory";
constexpr const char* kAcceleratorNotActivated = "Accelerator not activated";

struct VideoMemory {
    uint64_t total = 0;    // all video memory of the display
    uint64_t local = 0;    // local video memory available
    bool capable = false;  // the device's capability flag (a full 3-D card)
};

struct TextureChoice {
    int acceleratorLevel = 0;
    int textureState = 0;
};

// The level and state for the memory found: level 0 (no game) below 2 MB of
// video memory; level 1 with state 0 below 4 MB; level 3 from 8 MB on a
// capable device, its state by the local memory (below 2, 4, 16, 32 MB:
// 0 to 3, else 4); otherwise level 2 with state 1 from 2 MB of local memory,
// else 0. A machine with less than 60 MB keeps states above 1 at 1.
TextureChoice chooseTextureState(const VideoMemory& video, uint64_t physicalMemory);

// The choice above for the session; no memory for textures ends the
// program with "Not enough texture memory".
TextureChoice checkTextureChoice(const VideoMemory& video, uint64_t physicalMemory);

// 1 when the session uses full-size textures (state above 2): the
// simulation asks it when a module loads.
int usesFullTextures(int textureState);
