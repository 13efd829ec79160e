// The front end's questions to the running game: the in-game clips (the
// game closed for the clip and taken up again after it), the session's
// display marker, the palette of "load.res" and the driver page's mark of
// the multiplayer page.
#include "game/wiring/front_end_answers.h"

#include "engine/sys_appl.h"
#include "engine/view.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/game_options.h"
#include "game/front_end/front_end_hooks.h"
#include "game/hud/cab_view.h"
#include "game/hud/pager.h"
#include "game/in_game/result_screen.h"
#include "game/session/game_session.h"
#include "game/wiring/game_app.h"
#include "game/world/game_world.h"
#include "render/engine_install.h"
#include "render/palette.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"
#include "viewer/input_state.h"
#include "viewer/rear_mirror.h"

namespace {

// Music below this volume is not started.
constexpr int kAnswerMusicAudible = 5;

void closeGameForClip() {
    ResultLink link;
    link.closeGameScreens();
    soundStopStale();
    soundStopStale();
    soundStopAll();
    if (link.musicOn()) link.stopMusic();
}

void resumeGameAfterClip() {
    ResultLink link;
    if (link.musicOn() && link.musicVolume() > kAnswerMusicAudible) link.startMusic();
    clearInputState(inputState);
    if (Pager* pager = currentPager()) pager->resetBoard();
    // The cab view and the mirror are shown again, then the world takes the
    // keys: activated last, the cab would keep them from the world.
    if (CabView* cab = currentCabView()) cab->activate();
    rearMirror().show();
    if (GameWorld* room = gameWorld()) room->activate();
}

void setDisplayMarker(int marker) {
    session().displayMarker = marker;
}

void applyLoadPalette() {
    auto* app = dynamic_cast<GameApp*>(application());
    qvModule* startup = app ? app->startupResources() : nullptr;
    if (!startup || startup->paletteCount() == 0 || !app->baseView) return;
    Palette* palette = startup->palette(0);
    if (auto* surface = dynamic_cast<Surface*>(app->baseView->surface())) surface->setPalette(palette);
    // The pages' surfaces made before this keep the renderer's default
    // table, whose basic colours put the focused text in pure blue on the
    // pages' dark ground: they draw in the start-up colours too.
    defaultSurfacePalette().copyColours(*palette);
    palette->apply();
}

}  // namespace

void installFrontEndAnswers() {
    FrontEndHooks& h = frontEndHooks();
    fillEmptyHook(&FrontEndHooks::closeGameForClip, h, closeGameForClip);
    fillEmptyHook(&FrontEndHooks::resumeGameAfterClip, h, resumeGameAfterClip);
    fillEmptyHook(&FrontEndHooks::setDisplayMarker, h, setDisplayMarker);
    fillEmptyHook(&FrontEndHooks::applyLoadPalette, h, applyLoadPalette);
    // The driver page opens from the main menu only and keeps no mark of
    // the multiplayer page: there is nothing to clear.
    fillEmptyHook(
        &FrontEndHooks::clearDriverFromMultiplayer, h, +[] {});
}
