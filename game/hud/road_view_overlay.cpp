// The game's side of the road view: the frame's call and the switch.
#include "game/hud/road_view_overlay.h"

#include "engine/sys_appl.h"
#include "engine/view.h"
#include "game/world/game_world.h"
#include "vehicles/traffic/road_view.h"

void drawRoadViewOverlay(qvSysAppl& app, GameWorld* world) {
    if (!world || app.activeView != world || !(world->gameFlags & kWorldOverlays)) return;
    if (!app.baseView || !app.baseView->surface()) return;
    showRoadView(*app.baseView->surface());
}
