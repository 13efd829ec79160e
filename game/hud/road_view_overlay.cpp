// The game's side of the road view: the frame's call and the switch.
#include "game/hud/road_view_overlay.h"

#include "engine/view.h"
#include "game/wiring/game_app.h"
#include "game/world/game_world.h"
#include "vehicles/traffic/road_view.h"

void drawRoadViewOverlay(GameApp& app) {
    GameWorld* world = app.world();
    if (!world || app.activeView != world || !(world->gameFlags & kWorldOverlays)) return;
    if (!app.baseView || !app.baseView->surface()) return;
    showRoadView(*app.baseView->surface());
}
