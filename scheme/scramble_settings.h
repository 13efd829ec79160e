// The two process-wide settings of the scrambled data files: whether file
// ports opened for writing scramble what they write (only the patch
// installer turns this on), and the seed of the scrambler's key stream.
//
// The seeds are obfuscation, not secrets. Each has a built-in default and can
// be replaced by an environment variable, read once:
//   ROVAN_SCRAMBLE_SEED            the seed of the game's data files
//   ROVAN_INSTALLER_SCRAMBLE_SEED  the seed of the installer's information file
// (decimal, or hexadecimal with 0x).
#pragma once

#include <cstdint>

// Built-in defaults of the two seeds.
constexpr uint32_t kDefaultGameScrambleSeed = 0x2B7E1516u;
constexpr uint32_t kDefaultInstallerScrambleSeed = 0x28AED2A6u;

// The game's seed and the installer's seed, each its setting or default.
uint32_t gameScrambleSeed();
uint32_t installerScrambleSeed();

// The seed new file ports use: the game's seed until it is changed.
uint32_t scrambleSeed();
void setScrambleSeed(uint32_t seed);

bool scrambleOnWrite();
void setScrambleOnWrite(bool on);

// What the installer does before it opens any port: scrambled writing on,
// with its own seed.
void enableInstallerScrambling();
