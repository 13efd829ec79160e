// The action monitor's link to the running game.
#include "game/links/monitor_link.h"

#include <chrono>
#include <climits>
#include <thread>

#include "ai/rules/order_dropping.h"
#include "ai/rules/order_info.h"
#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "effects/weather.h"
#include "effects/weather_blend.h"
#include "effects/weather_region.h"
#include "engine/anm_registry.h"
#include "engine/game_clock.h"
#include "engine/world/module_pump.h"
#include "game/app/checked_message.h"
#include "game/app/force_slots.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/hud/hud_panels.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/radio_screen.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/status_screen.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/session/session_links.h"
#include "game/session/session_sky.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "game/world/world_event_dispatch.h"
#include "game/world/world_event_screens.h"
#include "physics/car_v.h"
#include "render/camera.h"
#include "render/node.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "sound/sound_source.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/rear_mirror.h"

namespace {

// finishLoad() sleeps this long between two looks at the loader, so it can overrun its time limit
// by about one such pause.
constexpr auto kLoaderPoll = std::chrono::milliseconds(10);
constexpr float kSellVolume = 0.5f;

bool replaying() {
    const int mode = gameOptions().recordingMode;
    return replayMode(mode);
}

}  // namespace

// Until frameEnds() the link's copies are the ones that count: a change made straight to the panel
// switches, the map mode or these event values in between is overwritten when the copies go back.
void GameMonitorLink::frameStarts() {
    const PanelSwitches& p = panelSwitches();
    scorePanelOn = p.score;
    statePanelOn = p.state;
    // The world events open the state panel too (an order taken): the
    // monitor's time-out counts from whichever opening came last.
    statePanelTime = statePanelStamp();
    helpPanelOn = p.help;
    mapMode = gameOptions().mapMode;
    const WorldEventState& events = worldEventState();
    atServiceMark = events.atServiceMark ? 1 : 0;
    seaSoundLevel = static_cast<float>(events.seaSoundLevel);
}

void GameMonitorLink::frameEnds() {
    PanelSwitches& p = panelSwitches();
    // Taken before the copies are written, since afterwards the switches hold the monitor's
    // choice. With score on before and all three off after, the picture is released; going from
    // score to help keeps it.
    const bool wasOpen = p.score || p.state || p.help;
    p.score = scorePanelOn;
    p.state = statePanelOn;
    p.help = helpPanelOn;
    // The monitor closes panels without a word to the picture they hold
    // (the road map's and the status screen's keys, the time-out): left
    // held, it would keep the world from drawing with no panel over it.
    if (wasOpen && !(p.score || p.state || p.help)) releaseClosedPanelPicture();
    gameOptions().mapMode = mapMode;
    WorldEventState& events = worldEventState();
    events.atServiceMark = atServiceMark != 0;
    events.seaSoundLevel = seaSoundLevel;
}

void GameMonitorLink::setBuyRequested(int on) {
    worldEventState().buyRequested = on;
}

void GameMonitorLink::setTrailerRequested(int on) {
    worldEventState().trailerRequested = on;
}

int GameMonitorLink::recordingMode() {
    return gameOptions().recordingMode;
}

int GameMonitorLink::networkRole() {
    return gameOptions().networkRole;
}

int GameMonitorLink::networkWorldKind() {
    // The :: reaches the free function of the same name; without it the method would call itself.
    // The same holds for the other methods here that share a name with the function they call.
    return ::networkWorldKind();
}

double GameMonitorLink::replaySpeed() {
    GameWorld* room = gameWorld();
    // Outside a replay the answer is 0 even if the history holds another speed; setReplaySpeed()
    // stores its value in any mode.
    return room && replaying() ? room->history.replaySpeed : 0.0;
}

void GameMonitorLink::setReplaySpeed(double speed) {
    if (GameWorld* room = gameWorld()) room->history.replaySpeed = speed;
}

int GameMonitorLink::replayFrame() {
    GameWorld* room = gameWorld();
    return room ? room->history.frameCounter : 0;
}

// With a 32-bit int the answer is 1073741823, far beyond a practical replay, and half the range
// leaves room to add a few frames without overflow.
int GameMonitorLink::replayFrames() {
    // The history does not tell its trailer's frame count; the replay then
    // ends at the far end by its own damage check rather than by the
    // monitor's stop a few frames before it.
    return INT_MAX / 2;
}

void GameMonitorLink::requestRestart() {
    // This only raises the room's flag; the restart itself does not happen inside this call.
    if (GameWorld* room = gameWorld()) room->restartRequest = 1;
}

double GameMonitorLink::gameTime() {
    const GameWorld* room = gameWorld();
    return room ? room->totalTime : 0.0;
}

double GameMonitorLink::frameLength() {
    const GameWorld* room = gameWorld();
    return room ? room->frameStep : 0.0;
}

int GameMonitorLink::frameNumber() {
    GameWorld* room = gameWorld();
    return room ? room->tasks().frameCounter() : 0;
}

void GameMonitorLink::sellCargo() {
    GameLink* link = gameLink();
    const PlayerId player = link ? link->currentPlayerId() : noPlayer();
    if (player == noPlayer()) return;
    OrderInfo info;
    // The order at index 0 serves as the test for having cargo at all. If it cannot be read,
    // nothing is dropped and no sound is played.
    if (getOrderInfo(player, 0, info) != 0) return;
    // The orders go first and the cargo mass is worked out after them, so that the mass no longer
    // counts the dropped load.
    dropOrders(player);
    ::updatePlayerCargoMass();
    playSound("order1Sound", kSellVolume, kSellVolume);
}

bool GameMonitorLink::serviceScreenShown() {
    return worldEventScreens().serviceScreenActive();
}

void GameMonitorLink::closeServiceScreen() {
    worldEventScreens().closeServiceScreen();
}

void GameMonitorLink::serviceOtherPlayers(_Vehicle* viewerVehicle) {
    GameWorld* room = gameWorld();
    AnmRegistry* registry = room ? room->anmRegistry() : nullptr;
    if (!registry) return;
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) {
        const AI_Player* record = findPlayerRecord(p);
        // The way from player to vehicle runs through the record's object id; a negative id means
        // no object. A player without a record or object is passed over entirely, money included.
        AnmObject* object = record && record->qvId >= 0 ? registry->getObject(record->qvId) : nullptr;
        if (!object) continue;
        // The loaded pointer is used only in the loaded state, and findVehicle() then settles
        // whether it is a vehicle.
        _Vehicle* v = object->state == AnmObject::kLoaded ? findVehicle(object->loaded) : nullptr;
        // The test for a null v matters when the viewer has no vehicle either: two nulls would
        // compare equal, and the player's money check would be skipped.
        if (v && v == viewerVehicle) continue;
        // An object not loaded has no vehicle to service; its player's
        // money is still checked.
        if (v) {
            v->renewTechSystem2();
            v->renewTechSystem3();
            // The fuel goes back to the part's value as new, which needs the physical model; a
            // vehicle without one still gets the other renewals and the repair.
            if (_Car_V* model = v->physicalModel())
                model->tech[TS_FUEL].setValue(model->tech[TS_FUEL].newValue());
            v->repairBy(1.0f);
        }
        // Writing back the sum just read is the money check itself, left to the two accessors. It
        // looks idle, but removing it would drop the check.
        setPlayerMoney(p, getPlayerMoney(p));
    }
}

double GameMonitorLink::gameClockMs() {
    // Here the :: also chooses the clock: the plain name would find this class's gameTime(), which
    // is the world room's time and not the game clock.
    return ::gameTime();
}

bool GameMonitorLink::ownerIsWorldRoom() {
    GameWorld* room = gameWorld();
    return room && rearMirror().owner == room;
}

void GameMonitorLink::quickSave() {
    // The pager answers only when a save was made, so nothing is printed during a replay. The text
    // is a temporary that lives until the print call returns.
    if (quickSaveUnlessReplaying()) pagerPrint(savedGameAnswer(defaultSaveName()).c_str());
}

void GameMonitorLink::quickLoad() {
    ::quickLoad();
}

void GameMonitorLink::toggleStatusScreen() {
    ::toggleStatusScreen(worldEventScreens().serviceScreenActive());
}

void GameMonitorLink::openRadioScreen() {
    ::openRadioScreen();
}

void GameMonitorLink::pagerNext() {
    ::pagerNext();
}

void GameMonitorLink::playMovie(const char* name, int mode) {
    // The hook may be empty, and the movie is then skipped without a word to the caller.
    if (auto play = gameHooks().playMovie) play(name, mode);
}

void GameMonitorLink::playSound(const char* name, float left, float right) {
    // An unknown name plays nothing, but a found object is cast without a check, so the name must
    // belong to a sound.
    if (auto* sound = static_cast<SoundSource*>(findObject(name))) sound->play(left, right);
}

void GameMonitorLink::openingPanel() {
    // The panel takes the status screen's place over the held picture.
    closeStatusScreenForPanel();
    // Asked for after the status screen has closed, so that the panel has a picture under it
    // whatever that step left behind.
    ensureStillPicture();
    notifyMenuOverGame(0);
}

// The counterpart of openingPanel(). Panels that the monitor shuts without this call have their
// picture released in frameEnds().
void GameMonitorLink::closingPanel() {
    releaseStillPicture();
}

void GameMonitorLink::buildRaceResults() {
    ::buildRaceResults();
}

void GameMonitorLink::showStatePanel() {
    // One reading of the clock serves both the panel and the link's copy, so the time-out counts
    // from the same moment in both.
    const double now = gameClockMs();
    ::showStatePanel(now);
    // The link's copies must follow at once: frameEnds() writes them over the panel switches, and
    // an old 0 here would shut the panel in the frame that opened it.
    statePanelOn = 1;
    scorePanelOn = helpPanelOn = 0;
    statePanelTime = now;
}

// The message number comes first here, while the free function takes the type first. Both are
// ints, so the compiler would not notice a swap.
void GameMonitorLink::showScreenMessage(int message, int type) {
    const std::string text = formatGameMessage(message, {});
    ::showScreenMessage(type, text.c_str(), 0, 0);
}

int GameMonitorLink::bannerType() {
    return ::bannerType();
}

const void* GameMonitorLink::cameraModule() {
    GameWorld* room = gameWorld();
    qvCamera* camera = room ? room->camera() : nullptr;
    // A missing room, camera, camera root or module name each ends in null, which moduleName()
    // turns into an empty string.
    if (!camera || !camera->root) return nullptr;
    const char* name = room->moduleNameOf(camera->root);
    return name ? room->findModule(name) : nullptr;
}

std::string GameMonitorLink::moduleName(const void* module) {
    // The cast back from an untyped pointer is unchecked, so pass only null or a module such as
    // cameraModule() returns.
    return module ? static_cast<const qvModule*>(module)->name() : "";
}

float GameMonitorLink::weatherHour() {
    const weatherandtime* w = currentWeather();
    return w ? static_cast<float>(w->hour) : 0.0f;
}

float GameMonitorLink::weatherDayPhase() {
    const weatherandtime* w = currentWeather();
    return w ? static_cast<float>(w->weatherAngle) : 0.0f;
}

int GameMonitorLink::weatherPreset() {
    return currentWeatherPreset();
}

float GameMonitorLink::lightLevel() {
    const weatherandtime* w = currentWeather();
    // Without weather the light is 1, unlike the hour and the day phase, which fall back to 0.
    return w ? w->sceneLight : 1.0f;
}

void GameMonitorLink::sendGameRecord(int id, const uint8_t* data, int length) {
    // A negative length would make an invalid range for the copy below. A length of 0 with a valid
    // pointer passes and sends an empty record.
    if (length < 0 || !data) return;
    // The bytes are copied into a vector first, so the record handed on does not point into the
    // caller's buffer.
    sendGameState(gameWorld(), id, std::vector<uint8_t>(data, data + length));
}

void GameMonitorLink::setHeightFactor(float factor) {
    weatherRegion().heightFactor = factor;
}

void GameMonitorLink::refreshWorldView() {
    // The emitter context is set even without a room; the surface is cleared only for a room whose
    // backdrop is -1.
    setEmitterContext(weatherRegion().emitterValue);
    GameWorld* room = gameWorld();
    if (room && room->viewParams().backdrop == -1) room->clearSurface(8);
}

bool GameMonitorLink::loaderBusy() {
    GameWorld* room = gameWorld();
    ModulePump* pump = room ? room->modulePump() : nullptr;
    return pump && pump->busy();
}

bool GameMonitorLink::finishLoad(double timeoutSeconds) {
    GameWorld* room = gameWorld();
    ModulePump* pump = room ? room->modulePump() : nullptr;
    // No room, no pump or an idle pump counts as success, as there is nothing to wait for.
    if (!pump || !pump->busy()) return true;
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!pump->done()) {
        // The loader is asked before the clock, so a limit of 0 still succeeds when the load is
        // already done. On a time-out the pump's finishLoad() is not called, and the caller can
        // try again later.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kLoaderPoll);
    }
    pump->finishLoad();
    return true;
}

void GameMonitorLink::setWeatherState(int preset, float blend) {
    ::setWeatherState(preset, blend);
}

void GameMonitorLink::setMountains(int on) {
    // Any non-zero value is stored as 1, and the background is switched in the same call so that
    // the two agree.
    weatherRegion().mountain = on ? 1 : 0;
    switchBackgroundOn(on != 0);
}

GameMonitorLink& gameMonitorLink() {
    // Built at the first call and the same object ever after, which the copies need: frameStarts()
    // fills them and frameEnds() reads them back from the same link.
    static GameMonitorLink link;
    return link;
}
