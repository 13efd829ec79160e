// The head-up display in a session.
#include "game/wiring/hud_wiring.h"

#include "game/front_end/game_screen.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/message_banner.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/world/game_world.h"

void startSessionHud() {
    GameWorld* room = gameWorld();
    if (!room) return;
    // The panels share the in-game screens' origin: the first placement of
    // the mode group, at the group's shared height.
    const PanelPlacements& p = session().panels;
    panelOrigin() = PanelOrigin{p.a, p.shared};
    startHud(room->tasks(), displayChoice().pixelFormat);
}

void showJoinedBanner() {
    showScreenMessage(kBannerJoined, nullptr, 0, 0);
}

void installHudSessionSteps() {
    PlayerSessionSteps& steps = playerSessionSteps();
    if (!steps.createPager) steps.createPager = startSessionHud;
    if (!steps.showJoinedBanner) steps.showJoinedBanner = showJoinedBanner;
}
