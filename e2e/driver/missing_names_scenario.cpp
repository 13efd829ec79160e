// The names a new single game looks up in vain, and its police helicopters:
// the name table's probe is installed at the main menu and a new game is
// entered; the six helicopters' bases are loaded through the world's
// background loader (as a world's load triggers ask for modules) and
// "frames=<n>" frames of the game run (100 by default). Then every name a
// lookup did not find goes, one a line and sorted, to "missing-names.txt",
// and the helicopters placed and flying are counted on the standard error
// ("e2e: helicopters placed <n> flying <m>"). Alt+F4 ends the run.
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "e2e/driver/scenarios.h"
#include "engine/name_miss_probe.h"
#include "engine/world/module_pump.h"
#include "game/world/game_world.h"
#include "testkit/copter_bases.h"
#include "vehicles/helicopters/copter_fleet.h"
#include "vehicles/vehicle/vehicle.h"

namespace e2e {

namespace {

constexpr int kWorldRunFrames = 100;
// Frames a base's module may take to load.
constexpr int kBaseLoadFrames = 200;
constexpr const char* kMissingNamesFile = "missing-names.txt";

// A loader thread looks names up too.
std::mutex missedLock;
std::set<std::string> missed;

void noteMissed(const char* name) {
    std::lock_guard<std::mutex> lock(missedLock);
    missed.insert(name);
}

bool writeMissed() {
    std::FILE* out = std::fopen(kMissingNamesFile, "w");
    if (!out) return false;
    std::lock_guard<std::mutex> lock(missedLock);
    for (const std::string& name : missed) std::fprintf(out, "%s\n", name.c_str());
    return std::fclose(out) == 0;
}

int helicoptersFlying() {
    int count = 0;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) count += v->helicopter ? 1 : 0;
    return count;
}

// Each base's module, one after the other: a request starts a load, and a
// request after the loader read the files completes it.
void loadCopterBases(GameDriver& driver) {
    GameWorld* world = gameWorld();
    ModulePump* pump = world ? world->modulePump() : nullptr;
    driver.check(pump != nullptr, "the world has no background loader");
    for (const testkit::CopterBase& base : testkit::copterBases()) {
        const char* name = base.module.c_str();
        for (int frame = 0; !world->findModule(name); ++frame) {
            driver.check(frame < kBaseLoadFrames, "the base " + base.module + " did not load");
            pump->request(0, name);
            driver.frames(1);
        }
    }
}

}  // namespace

int missingNamesScenario(GameDriver& driver, const ScenarioArgs& args) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    setNameMissObserver(noteMissed);
    enterNewSingleGame(driver);
    loadCopterBases(driver);
    driver.frames(args.number("frames", kWorldRunFrames));
    driver.check(driver.state().inWorld, "the world was left");
    noteTime("helicopters placed " + std::to_string(helicopterCount()) + " flying " +
             std::to_string(helicoptersFlying()) + " at");
    setNameMissObserver(nullptr);
    driver.check(writeMissed(), std::string("cannot write ") + kMissingNamesFile);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
