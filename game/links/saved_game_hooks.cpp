// The running game's side of a save.
#include "game/links/saved_game_hooks.h"

#include <ctime>
#include <memory>

#include "ai/world/saved_state.h"
#include "engine/sys_appl.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screen.h"
#include "game/saves/save_picture.h"
#include "game/saves/saved_game.h"
#include "game/world/game_world.h"
#include "platform/clock.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "vehicles/placement/anm_obj_store.h"

namespace {

void storePositions() {
    if (AnmRegistry* registry = gameWorldRegistry()) storeAnmObjPositions(*registry);
}

const Palette* startupPalette() {
    GameWorld* world = gameWorld();
    if (!world || !world->startupResources || world->startupResources->paletteCount() == 0) return nullptr;
    return world->startupResources->palette(0);
}

int displayFormat() {
    return displayPixelMode() == 2 ? 3 : 2;
}

bool previewSource(int flag, PreviewSource& source) {
    if (flag == 1) {
        Texture* still = stillPictureState().picture.get();
        if (!still || still->bytesPerPixel() != 2 || !still->pixels()) return false;
        source = {still->pixels(), still->width(), still->height(), still->width() * 2, displayFormat()};
        return true;
    }
    qvSysAppl* app = application();
    auto* screen = app && app->baseView ? dynamic_cast<Surface*>(app->baseView->surface()) : nullptr;
    return screen && screenPreviewSource(*screen, source);
}

// The simulation writes its own stream; the game only hands it the
// storage of the saved game.
bool saveSimulation(platform::Storage& game) {
    return saveAiState(game);
}

// The platform's clock, the one the warning log dates its lines by.
std::tm localTimeOfSave() {
    const platform::LocalTime now = platform::localTime();
    std::tm when{};
    when.tm_year = now.year - 1900;
    when.tm_mon = now.month - 1;
    when.tm_mday = now.day;
    when.tm_hour = now.hour;
    when.tm_min = now.minute;
    when.tm_sec = now.second;
    when.tm_wday = now.weekday;
    return when;
}

}  // namespace

bool screenPreviewSource(Surface& screen, PreviewSource& source) {
    if (screen.bytesPerPixel() == 2 && screen.pixels()) {
        source = {screen.pixels(), screen.width(), screen.height(), screen.pitch(), screen.is555() ? 3 : 2};
        return true;
    }
    // The 3-D device draws past the surface's memory: the frame it holds
    // is read back, and kept until the next preview is sampled.
    static std::unique_ptr<Texture> readBack;
    readBack = pictureOfScreen(screen);
    if (!readBack || !readBack->pixels()) return false;
    source = {readBack->pixels(), readBack->width(), readBack->height(), readBack->width() * 2,
              screen.is555() ? 3 : 2};
    return true;
}

void installSavedGameHooks() {
    SavedGameLink& k = savedGameLink();
    k.registry = gameWorldRegistry;
    k.storeObjectPositions = storePositions;
    k.palette = startupPalette;
    k.previewSource = previewSource;
    // Tests stand their own simulation and clock in before the front end.
    if (!k.saveSimulation) k.saveSimulation = saveSimulation;
    if (!k.localTime) k.localTime = localTimeOfSave;
}
