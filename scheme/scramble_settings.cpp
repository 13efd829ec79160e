// Scrambling settings and their seeds.
#include "scheme/scramble_settings.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A seed setting from the environment; the default when it is missing or
// not a whole 32-bit number.
uint32_t seedSetting(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    // Base 0 also reads a leading zero as octal: 010 yields 8.
    unsigned long long value = std::strtoull(text, &end, 0);
    // Text such as 12abc stops end at the "a" and yields the default. strtoull accepts a minus
    // sign and wraps the value, hence the sign test.
    if (errno != 0 || *end != '\0' || value > 0xffffffffull || text[0] == '-') return fallback;
    return static_cast<uint32_t>(value);
}

bool seedChosen = false;
uint32_t chosenSeed = 0;
bool scrambling = false;

}  // namespace

uint32_t gameScrambleSeed() {
    return seedSetting("ROVAN_SCRAMBLE_SEED", kDefaultGameScrambleSeed);
}

uint32_t installerScrambleSeed() {
    return seedSetting("ROVAN_INSTALLER_SCRAMBLE_SEED", kDefaultInstallerScrambleSeed);
}

uint32_t scrambleSeed() {
    // The environment is consulted on first use, and not at all once setScrambleSeed has run.
    if (!seedChosen) {
        chosenSeed = gameScrambleSeed();
        seedChosen = true;
    }
    return chosenSeed;
}

void setScrambleSeed(uint32_t seed) {
    chosenSeed = seed;
    seedChosen = true;
}

bool scrambleOnWrite() {
    return scrambling;
}

void setScrambleOnWrite(bool on) {
    scrambling = on;
}

void enableInstallerScrambling() {
    setScrambleSeed(installerScrambleSeed());
    setScrambleOnWrite(true);
}
