// The rear-view mirror and the action monitor in the game.
#include "game/viewer_wiring.h"

#include "game/game_hooks.h"
#include "game/game_viewer_link.h"
#include "game/game_world.h"
#include "game/hud_overlays.h"
#include "game/monitor_link.h"
#include "game/player_session.h"
#include "render/camera.h"
#include "viewer/rear_mirror.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"

namespace {

// Adapts the mirror to the hook's signature; the surface handed in is not used.
void drawMirrorOverlay(ViewSurface&) {
    rearMirror().drawOverlay();
}

}  // namespace

void createGameRearMirror() {
    GameWorld* room = gameWorld();
    if (!room) {
        createRearMirror();
        return;
    }
    // Made before any session: the application's views and the world's
    // viewing parameters come through a link over the room for the while.
    GameViewerLink link(*room);
    // The link lives on this function's stack, so the former one must be put back before
    // returning, or the global link would point at a dead object.
    ViewerLink& before = viewerLink();
    setViewerLink(&link);
    createRearMirror();
    setViewerLink(&before);
}

// Needs a room and does nothing without one. The mirror gets its owner, vehicle and camera before
// its monitor starts and it is switched on; a missing viewer or camera is passed on as null.
void setUpSessionMirror() {
    GameWorld* room = gameWorld();
    if (!room) return;
    RearMirror& mirror = rearMirror();
    mirror.setOwner(room);
    mirror.attachVehicle(theViewer ? theViewer->liveVehicle() : nullptr);
    qvCamera* camera = room->camera();
    mirror.setup(camera ? camera->root : nullptr, room->cameraMatrix());
    mirror.startMonitor();
    mirror.switchOn(1);
    // Forgets the camera module and the room switch of the session before; -1 is also what
    // noteRoomSwitch stores when there is no room.
    lastCameraModule = nullptr;
    roomSwitchFrame = -1;
}

void showRearMirror() {
    rearMirror().show();
}

void hideRearMirror() {
    rearMirror().hide();
}

void endReplayMirror() {
    rearMirror().switchOff(2);
}

void noteRoomSwitch() {
    GameWorld* room = gameWorld();
    roomSwitchFrame = room ? room->tasks().frameCounter() : -1;
}

void installViewerWiring() {
    gameHooks().createRearMirror = createGameRearMirror;
    hudPanelHooks().drawRearMirror = drawMirrorOverlay;
    setMonitorLink(&gameMonitorLink());
}

void installViewerSessionSteps() {
    PlayerSessionSteps& steps = playerSessionSteps();
    // Fills the step only when it is empty, so one set earlier is kept, unlike the hooks in
    // installViewerWiring, which are overwritten.
    if (!steps.setUpMirror) steps.setUpMirror = setUpSessionMirror;
}
