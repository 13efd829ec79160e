// The rear-view mirror and the action monitor in the game.
#include "game/links/viewer_wiring.h"

#include "game/app/game_hooks.h"
#include "game/hud/hud_overlays.h"
#include "game/links/game_viewer_link.h"
#include "game/links/monitor_link.h"
#include "game/world/game_world.h"
#include "viewer/rear_mirror.h"
#include "viewer/tvcamera_monitor.h"

namespace {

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
    ViewerLink& before = viewerLink();
    setViewerLink(&link);
    createRearMirror();
    setViewerLink(&before);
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

void installViewerWiring() {
    gameHooks().createRearMirror = createGameRearMirror;
    hudPanelHooks().drawRearMirror = drawMirrorOverlay;
    setMonitorLink(&gameMonitorLink());
}
