// The player's side of a started world and its end.
#include "game/session/player_session.h"

#include "game/app/game_options.h"
#include "game/front_end/game_screen.h"
#include "game/session/game_session.h"
#include "game/session/session_sky.h"
#include "game/session/session_tables.h"
#include "platform/profile.h"

namespace {

PlayerSessionSteps theSessionSteps;

// [EFFECTS] `live_absent` is read as a text of this many characters.
constexpr int kSwitchTextLength = 32;

// Args is deduced from both the step and the arguments, so their types must match exactly: an int
// passed to a step taking bool does not compile.
template <class... Args>
void run(void (*step)(Args...), Args... args) {
    if (step) step(args...);
}

}  // namespace

const char* const kBackgroundNames[kBackgroundCount] = {"BackOrder.txr",   "BackSale.txr", "BackJob.txr",
                                                        "BackInfo.txr",    "BackF1.txr",   "BackF2.txr",
                                                        "BackF2Tball.txr", "BackF3.txr"};

// Replaces the whole table: an entry left null in the new steps is skipped from then on, even if
// it was set before.
void installPlayerSessionSteps(const PlayerSessionSteps& steps) {
    theSessionSteps = steps;
}

PlayerSessionSteps& playerSessionSteps() {
    return theSessionSteps;
}

void initPlayerSession(const char* settingsPath) {
    const SessionState& s = session();
    const GameOptions& o = gameOptions();
    const PlayerSessionSteps& k = theSessionSteps;
    const bool replaying = replayMode(o.recordingMode);
    // The world kind counts only in a network game; a single game is never treated as this kind.
    const bool mtb = o.networkRole != kRoleSingle && networkWorldKind() == kWorldMtb;

    // Indices 3 and 4 are the fourth and fifth "stat" values.
    run(k.restoreEventState, s.stat[3], s.stat[4]);
    // With no playerVehicleExists step installed, the vehicle counts as missing and the truck is
    // loaded. This comes before the viewer, semitrailer and cargo steps, which work on that
    // vehicle.
    if (!(k.playerVehicleExists && k.playerVehicleExists())) run(k.loadPlayerTruck);
    run(k.attachViewer);
    run(k.coupleSemitrailer);
    run(k.updateCargoMass);
    run(k.applyWheelOption);
    // Only the exact text "on" switches self-driving on; a missing entry reads as "off".
    if (platform::profileGetString(settingsPath ? settingsPath : "", "EFFECTS", "live_absent", "off",
                                   kSwitchTextLength) == "on")
        run(k.setSelfDriving);
    run(k.loadRoadMapMasks, displayPixelMode());
    run(k.setUpMirror);
    if (replaying) run(k.setViewerReplayFlag);
    run(k.createStateObject, o.networkRole == kRoleGuest);
    run(k.createInfoTask);
    run(k.createPager);
    if (o.networkRole == kRoleGuest) run(k.showJoinedBanner);
    run(k.createTrafficLight);
    run(k.loadSkySettings);
    run(k.enableVehicleMotion);
    // Neither a replay nor a network game in the kWorldMtb world starts the cycle; all other
    // sessions do, guests included.
    if (!replaying && !mtb) run(k.startSimulationCycle);
    run(k.loadBackgrounds, displayPixelMode());
    resetSplash();
    run(k.clearShownIcons);
    if (o.networkRole == kRoleHost) run(k.openConnectionScreen);
}

// The mirror lets go of the room's tasks and the player's vehicle before the session's objects are
// forgotten, and the terrain goes last. Keep this order when adding a step.
void releaseSessionObjects() {
    SessionState& s = session();
    s.playerIndex = 0;
    run(theSessionSteps.releaseTaskNodeArrays);
    run(theSessionSteps.closeOwnRecording);
    run(theSessionSteps.releaseMirror);
    run(theSessionSteps.forgetSessionObjects);
    run(theSessionSteps.deleteTerrain);
}
