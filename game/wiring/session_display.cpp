// The display, sound and replay steps of a session's start and end.
#include "game/wiring/session_display.h"

#include "engine/display_device.h"
#include "engine/main_wnd.h"
#include "engine/sys_appl.h"
#include "engine/world/system_view.h"
#include "game/app/fill_empty_hook.h"
#include "game/session/game_session.h"
#include "game/world/game_world.h"
#include "render/palette.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"
#include "viewer/rear_mirror.h"

namespace {

constexpr int kLastPaletteEntry = 255;
constexpr int kFullWeight = 255;

void showSystemCursor(bool show) {
    qvSysAppl* app = application();
    // The application, its main window and the platform window may each be absent; the cursor is
    // then left alone.
    platform::Window* window = app && app->mainWindow ? app->mainWindow->window() : nullptr;
    if (window) window->showCursor(show);
}

void setDepthBufferFlags() {
    if (GameWorld* room = gameWorld()) room->renderFlags |= kSessionDepthBufferFlag;
    // The engine's flag is set even without a room. Both flags are added with OR, so the other
    // render flags stay as they are.
    globalRenderFlags |= kSessionDepthBufferFlag;
}

void chooseSessionTextureFormat(int depthCode) {
    chooseTextureFormat(depthCode, -1);
}

void resetReplayPosition() {
    GameWorld* room = gameWorld();
    if (!room) return;
    room->history.replayTime = 0;
    // The frame counter goes back to zero only for a playback; otherwise just the replay time is
    // reset.
    if (room->history.playback) room->history.frameCounter = 0;
}

void setMasterVolume(double volume) {
    soundSetMasterVolume(static_cast<float>(volume));
}

}  // namespace

void blackenDisplayPalette(const qvSystem& world) {
    Palette shown;
    shown.copyColours(world.systemPalette());
    // The range runs from entry 0 to 255, so all 256 colours are blended. The blend works on the
    // local copy, which is what leaves the world's palette untouched.
    shown.blendRange(0, kLastPaletteEntry, 0, 0, 0, kFullWeight);
    shown.apply();
}

void applyStartupPalette() {
    GameWorld* room = gameWorld();
    qvSysAppl* app = application();
    const qvModule* startup = room ? room->startupResources.get() : nullptr;
    // The palette count is checked before palette 0 is asked for, so resources without a palette
    // leave the display as it is.
    if (!startup || startup->paletteCount() == 0 || !app || !app->baseView) return;
    Palette* palette = startup->palette(0);
    // When the base view's surface is not a Surface the cast gives null, and only the display
    // takes the palette.
    if (auto* surface = dynamic_cast<Surface*>(app->baseView->surface())) surface->setPalette(palette);
    palette->apply();
}

void prepareWorldAfterLoad(qvSystem& world) {
    blackenDisplayPalette(world);
    // setUpMirror names the same owner again when the player's side starts, and forgetMirror
    // clears it on leaving.
    rearMirror().setOwner(&world);
}

void finishWorldEntry(qvSystem& world) {
    world.dropMenuView();
}

// prepareWorldAfterLoad and finishWorldEntry are not among these steps: buildSessionWorld calls
// them directly, the first after the world's load and the second after the room has begun.
void installSessionDisplaySteps() {
    SessionSteps& s = sessionSteps();
    fillEmptyHook(&SessionSteps::showSystemCursor, s, showSystemCursor);
    fillEmptyHook(&SessionSteps::setDepthBufferFlags, s, setDepthBufferFlags);
    fillEmptyHook(&SessionSteps::chooseTextureFormat, s, chooseSessionTextureFormat);
    fillEmptyHook(&SessionSteps::resetReplayPosition, s, resetReplayPosition);
    fillEmptyHook(&SessionSteps::setMasterVolume, s, setMasterVolume);
    fillEmptyHook(&SessionSteps::restoreFrontEnd, s, applyStartupPalette);
}
