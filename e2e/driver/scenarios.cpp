// The table of scenarios and their arguments; see scenarios.h.
#include "e2e/driver/scenarios.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/window_messages.h"

namespace e2e {

namespace {

// Ties scenario names to the functions that run them and gives those functions shared helpers for
// reading arguments, getting past the intro and logging elapsed time. Lookup and listing both walk
// this table in order, so a new entry here is enough for both. Names should stay unique, since the
// lookup stops at the first match.
constexpr Scenario kScenarios[] = {
    {"smoke", smokeScenario},
    {"delivery", deliveryScenario},
    {"first-delivery", firstDeliveryScenario},
    {"new-game", newGameScenario},
    {"save-load", saveLoadScenario},
    {"load-game", loadGameScenario},
    {"record-replay", recordReplayScenario},
    {"host", hostScenario},
    {"join", joinScenario},
    {"missing-names", missingNamesScenario},
    {"save-load-acceleration", saveLoadAccelerationScenario},
    {"wiring", wiringScenario},
    {"game-keys", gameKeysScenario},
    {"game-answers", gameAnswersScenario},
    {"speed-camera", speedCameraScenario},
    {"fatal-exit", fatalExitScenario},
    {"front-end-walk", frontEndWalkScenario},
    {"land-pictures", landPicturesScenario},
    {"weather-pictures", weatherPicturesScenario},
    {"fire", fireScenario},
    {"pictures", picturesScenario},
    {"host-land", hostLandScenario},
    {"tree-felling", treeFellingScenario},
    {"pump-blast", pumpBlastScenario},
    {"damage-box", damageBoxScenario},
    {"coast", coastScenario},
    {"police-post", policePostScenario},
    {"dealer", dealerScenario},
    {"dust-drive", dustDriveScenario},
    {"panel-closed", panelClosedScenario},
    {"software-views", softwareViewsScenario},
    {"trucker-looks", truckerLooksScenario},
    {"crossing-sign", crossingSignScenario},
    {"night-cab", nightCabScenario},
    {"hitch", hitchScenario},
    {"movies", moviesScenario, true},
};

// Set during static initialisation, so the times noteTime reports count from program start-up
// rather than from the start of a scenario.
const auto processStart = std::chrono::steady_clock::now();

}  // namespace

// The fallback stands in only for an absent name; one given with an empty value yields the empty
// string.
std::string ScenarioArgs::text(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

int ScenarioArgs::number(const std::string& name, int fallback) const {
    auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(it->second.c_str(), &end, 10);
    // The whole value must be decimal: "60" leaves end on the terminator and gives 60, while "60s"
    // stops at the s and gives the fallback.
    return end && *end == '\0' ? static_cast<int>(value) : fallback;
}

// The pointer leads into the constant table, so it stays valid and the caller must not free it; an
// unknown name gives nullptr.
const Scenario* findScenario(const std::string& name) {
    for (const Scenario& scenario : kScenarios)
        if (name == scenario.name) return &scenario;
    return nullptr;
}

std::string scenarioNames() {
    std::string names;
    for (const Scenario& scenario : kScenarios)
        names += (names.empty() ? "" : ", ") + std::string(scenario.name);
    return names;
}

// Escape is pressed only on the intro, as the menu may already be up. The rfind at position 0 is a
// prefix test, so pages such as "main menu/single" count too. It does not wait for the menu after
// the key.
void skipIntro(GameDriver& driver) {
    const GameState shown = driver.waitFor(
        "the intro or the main menu",
        [](const GameState& s) { return s.screen == "intro" || s.screen.rfind("main menu", 0) == 0; },
        kMenuFrames);
    if (shown.screen == "intro") driver.press(platform::kVkEscape);
}

// The text comes before the figure, so callers end it with "after".
void noteTime(const std::string& what) {
    const auto elapsed = std::chrono::steady_clock::now() - processStart;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // The processor time beside the wall clock's: on a busy machine the
    // wall clock tells the load, the processor time what the run cost.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    // For example, 2 s and 345678901 ns give 2345 ms.
    const long long cpuMs = static_cast<long long>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000;
    std::fprintf(stderr, "e2e: %s %lld ms (processor %lld ms)\n", what.c_str(), ms, cpuMs);
}

}  // namespace e2e
