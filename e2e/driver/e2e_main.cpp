// rovan_e2e <scenario> [name=value ...]: the end-to-end driver. Runs the
// game exactly as `rovan` does, in the working folder, and plays one
// scenario on it through the main window's event injection. Built with the
// tests and never installed: `rovan` itself carries no test hooks.
//
// "limit=<seconds>" bounds the process's wall-clock time (default 120):
// past it the process ends with code 124. Headless unless the environment
// says otherwise: SDL's offscreen video, dummy audio.
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/world/world_registries.h"
#include "e2e/driver/game_driver.h"
#include "e2e/driver/scenarios.h"
#include "engine/sys_appl.h"
#include "game/wiring/game_app.h"
#include "game/wiring/program_parts.h"
#include "game/wiring/wiring_check.h"

namespace {

constexpr int kDefaultWallSeconds = 120;
constexpr int kExitUsage = 2;

void onWallClock(int) {
    static const char text[] = "e2e: FAILED: the wall-clock limit passed\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    _exit(e2e::kExitWallClock);
}

// Keeps the GL drivers SDL loaded in memory until the process ends. They
// keep some allocations to the end, and once unloaded at shutdown the leak
// checker can no longer name the library a report comes from, so the
// suppressions for the drivers' own leaks would not match.
int pinLibrary(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void pinGraphicsDrivers() {
    dl_iterate_phdr(pinLibrary, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const e2e::Scenario* scenario = argc >= 2 ? e2e::findScenario(argv[1]) : nullptr;
    if (!scenario) {
        std::fprintf(stderr, "usage: %s <%s> [name=value ...]\n", argv[0], e2e::scenarioNames().c_str());
        return kExitUsage;
    }
    e2e::ScenarioArgs args;
    for (int k = 2; k < argc; ++k) {
        const char* equals = std::strchr(argv[k], '=');
        if (!equals) {
            std::fprintf(stderr, "%s: expected name=value, got \"%s\"\n", argv[0], argv[k]);
            return kExitUsage;
        }
        args.set(std::string(argv[k], static_cast<size_t>(equals - argv[k])), equals + 1);
    }
    signal(SIGALRM, onWallClock);
    alarm(static_cast<unsigned>(args.number("limit", kDefaultWallSeconds)));
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The game sees its program name only, as when a player starts it.
    setProcessCommandLine(1, argv);
    installProgramParts();
    int code;
    {
        GameApp app;
        app.InitInstance();
        // As rovan's start does: every answer installed, checked again at
        // each session's start.
        checkProgramWiring();
        checkWiringAtEachSessionStart(true);
        pinGraphicsDrivers();
        e2e::noteTime("started");
        e2e::GameDriver driver(app);
        if (!scenario->watchesIntro) e2e::skipIntro(driver);
        code = scenario->run(driver, args);
        e2e::noteTime("scenario ended after " + std::to_string(driver.frameCount()) + " frames (" +
                      std::to_string(driver.drawnFrameCount()) + " drawn)");
    }
    // As rovan's main does: the simulation's tables let go of the
    // interpreter's values before the interpreter goes with the statics.
    releaseAIWorld();
    // What follows is the statics' release and the leak check at exit.
    e2e::noteTime("game closed");
    return code;
}
