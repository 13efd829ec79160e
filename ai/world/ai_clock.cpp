// The simulation clock and the installed game link.
#include "ai/world/ai_clock.h"

#include "ai/world/game_link.h"

namespace {

double simulationClock = 0.0;
GameLink* installedLink = nullptr;

}  // namespace

GameLink* gameLink() {
    return installedLink;
}

bool anmObjectLoaded(int32_t anmId) {
    // The id -1 and a missing link are ruled out before the link is asked, so either gives false.
    GameLink* link = gameLink();
    return anmId != -1 && link && link->anmObjHasPhys(anmId);
}

void installGameLink(GameLink* link) {
    installedLink = link;
}

double aiTime() {
    return simulationClock;
}
void setAiTime(double seconds) {
    simulationClock = seconds;
}

double getGameTime() {
    return installedLink ? installedLink->roomClock() : 0.0;
}

void refreshAiTime() {
    // Without an installed link this sets the clock to 0.0 rather than leaving it as it was.
    simulationClock = getGameTime();
}
