// A fatal exit in the middle of a new single game, chosen ARCADE on the
// single game page (the truck's model then drives without its realism
// switch, "e2e: an arcade truck" tells; "e2e: outside view 0/1" tells
// whether the viewer started outside the cab). With [CAR] trace_veh on,
// Ctrl and "-" start the vehicles' dump into the warning log. On the way
// out the
// game's step writes where the player's truck stood to the warning log
// ("Pos=x,y,z. Room=<room>") before the program ends with its fatal exit
// code. The room the truck stands in goes to the standard error first as
// "e2e: the truck stands in <room>".
#include <cstdio>

#include "e2e/driver/scenarios.h"
#include "engine/warning_log.h"
#include "platform/window_messages.h"
#include "viewer/viewer.h"
#include "viewer/viewer_settings.h"

namespace e2e {

int fatalExitScenario(GameDriver& driver, const ScenarioArgs&) {
    const GameState s = startNewSingleGame(driver, true);
    driver.check(s.hasTruck, "no truck in the world");
    driver.check(s.realism == 0, "ARCADE left the truck's realism switch on");
    std::fprintf(stderr, "e2e: an arcade truck\n");
    std::fprintf(stderr, "e2e: outside view %d\n", theViewer && theViewer->outside_mode != 0 ? 1 : 0);
    // Ctrl and "-" raise the vehicles' trace: every frame then dumps them.
    driver.keyDown(platform::kVkControl);
    driver.press(platform::kVkOemMinus);
    driver.keyUp(platform::kVkControl);
    driver.frames(2);
    driver.check(viewerSettings.traceVeh == 2, "Ctrl and - did not raise the vehicles' trace");
    std::fprintf(stderr, "e2e: the truck stands in %s\n", s.room.c_str());
    std::fflush(stderr);
    fatalError("e2e", ": a fatal exit on purpose");
    return 0;
}

}  // namespace e2e
