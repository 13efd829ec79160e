// Damaged copies of a sound simulation stream of a saved game ("XAI"), each
// one of the damages that once passed the load and then ended the game in
// its first cycles: every chunk and count still holds together, but a
// player lost its data, its truck, its truck's model, its kind or its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct DamagedSavedState {
    std::string name;  // what was damaged, as a file name
    std::vector<uint8_t> bytes;
};

// The damages that apply to `sound` (a stream as `writeSavedState` writes
// it). It needs players of the kinds each damage names: the driver, a
// trucker moving along a road, a dealer, and a player without a
// semitrailer; a damage whose player is missing is left out.
std::vector<DamagedSavedState> damagedSavedStates(const std::vector<uint8_t>& sound);

}  // namespace testkit
