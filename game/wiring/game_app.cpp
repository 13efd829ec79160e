// The game application's start-up and frame.
#include "game/wiring/game_app.h"

#include <strings.h>

#include <cstdio>
#include <memory>

#include "effects/animated_effect_steps.h"
#include "engine/game_clock.h"
#include "engine/warning_log.h"
#include "game/app/cheat_codes.h"
#include "game/app/force_slots.h"
#include "game/app/game_hooks.h"
#include "game/app/still_picture.h"
#include "game/app/truck_settings.h"
#include "game/hud/road_view_overlay.h"
#include "game/links/room_effects_link.h"
#include "game/wiring/session_wiring.h"
#include "game/world/game_moving_world.h"
#include "game/world/game_world.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "platform/fs.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "viewer/device_sections.h"
#include "viewer/ffb_effects.h"
#include "viewer/input_config.h"
#include "viewer/input_state.h"
#include "viewer/joystick.h"
#include "viewer/joystick_input.h"

namespace {

// Application flag bits set by start-up.
constexpr int kAppStarted = 0x1;
constexpr int kAppGameReady = 0x2;

void clearForceSlots() {
    for (FfbEffect*& slot : forceSlots) {
        delete slot;
        slot = nullptr;
    }
}

// Before the device is released or changed: its effects go.
void beforeAcquire(int) {
    releaseFFBEffects();
    clearForceSlots();
}

// After it is acquired (not after a release): the driving effects are made
// on it.
void afterAcquire(int acquired) {
    if (!acquired || !currentForceDevice()) return;
    clearForceSlots();
    forceSlots[0] = new cFFBEF_offRoad();
    forceSlots[1] = new cFFBEF_ToCenter(9000);
    forceSlots[2] = new cFFBEF_ResistOnMove();
    forceSlots[3] = new cFFBEF_Constant(10000);
    forceSlots[4] = new cFFBEF_Constant(10000);
    forceSlots[5] = new cFFBEF_bounce(10000);
}

}  // namespace

GameApp::GameApp() : qvNetApp("truck.ini", nullptr) {}

GameApp::~GameApp() {
    if (effectsLink_) installEffectsLink(nullptr);
    releaseJoysticks();
    releaseFFBEffects();
    clearForceSlots();
}

void GameApp::start(int argumentCount, char** arguments) {
    read_defFile_kmjIn();
    if (argumentCount >= 2 && arguments[1] && strcasecmp(arguments[1], kInfoOption) == 0)
        fatalDynamicError(kInfoText);
    readTruckIni();
    installGameMovingWorld();
    roomRect_ = roomRectangle(width, height);
    openJoysticks();

    world_ = new GameWorld(baseView, roomRect_);
    setMainView(world_);
    initPhysicsGlobals(&world_->frameStep, &world_->totalTime);
    appFlags |= kAppPointerToActiveView;
    world_->deactivate();
    effectsLink_ = std::make_unique<RoomEffectsLink>();
    installEffectsLink(effectsLink_.get());
    // The effects a room makes for its modules and at its entry: shadows,
    // lamp reflections and glows, the sort node, drops, sparks, pools,
    // vegetation, pedestrians, wind debris and the blasts.
    installAnimatedEffectSteps();

    GameHooks& hooks = gameHooks();
    if (hooks.createRearMirror) hooks.createRearMirror();
    createCabSpace();
    if (hooks.createCabView) {
        if (qvView* cab = hooks.createCabView(*this)) {
            addView(cab);
            cab->deactivate();
        }
    }
    readStartupResources();
    installSessionWiring();
    if (hooks.createMainMenu) {
        if (qvView* menu = hooks.createMainMenu(*this)) registerView(menu);
    }
    appFlags |= kAppStarted | kAppGameReady;
}

void GameApp::openJoysticks() {
    const TruckSettings& settings = truckSettings();
    if (settings.prnJoy) setJoystickLog(joystickLogToWarnLog);
    joystickActive = initJoysticks(settings.joyDeadZone * 100) == 0 ? 1 : 0;
    matchInputDevices();
    selectInputDevice(0);
    setAcquireCallbacks(beforeAcquire, afterAcquire);
}

void GameApp::createCabSpace() {
    cabSpace_ = std::make_unique<qvSpace>("");
    const qvVector zero(0, 0, 0);
    cabSpace_->setMatrix(qvMatrix(zero, zero, zero, zero), qvSpace::kAbsolute);
    cabCamera_ = std::make_unique<qvCamera>();
    cabCamera_->space = cabSpace_.get();
    cabCamera_->xpyramid = cabCamera_->ypyramid = 1.0f;
}

void GameApp::readStartupResources() {
    std::FILE* file = platform::openFile(kStartupResources, "rb");
    if (!file) fatalDynamicError(kNoLoadRes);
    auto module = std::make_unique<qvModule>(kStartupResources);
    const std::string resolved = platform::resolvePath(kStartupResources);
    if (const char* error = module->readResourceMap(".\\", file, kResourceMapBinary, resolved.c_str())) {
        char text[300];
        std::snprintf(text, sizeof text, "A problem was found in LOAD.RES (%s)", error);
        fatalDynamicError(text);
    }
    startupResources_ = module.release();
    world_->startupResources.reset(startupResources_);
    menuPicture_ = findObject(kMenuPicture);
    auto* surface = baseView ? dynamic_cast<Surface*>(baseView->surface()) : nullptr;
    if (surface && startupResources_->paletteCount() > 0) surface->setPalette(startupResources_->palette(0));
    if (!loadPauseMark()) warning("no pause mark", 0);
}

void GameApp::step() {
    qvNetApp::step();
    GameHooks& h = gameHooks();
    if (h.takeMovieRequest && h.takeMovieRequest() && h.playMovie) h.playMovie(kEventMovie, kEventMovieMode);
    if (!world_) return;
    if (world_->quitToMainMenuRequest) {
        world_->quitToMainMenuRequest = 0;
        if (h.quitToMainMenu) h.quitToMainMenu();
    }
    // A guest whose link went plays on alone, as a station does that only
    // passes over the players the session lost; it is told once per loss.
    const bool lost = linkLost();
    if (lost && !linkLossTold_ && h.tellLinkLost) h.tellLinkLost();
    linkLossTold_ = lost;
    // A recorded game's restart waits for the world's own execute, which
    // restarts once the module loader is idle; until then the recording is
    // reopened every frame.
    if (world_->restartRequest && h.recordMode && h.recordMode() != 0) {
        world_->tasks().releaseAll();
        if (h.forgetViewer) h.forgetViewer();
        if (h.reopenRecording) h.reopenRecording();
    }
    if (world_->restartRequest && h.networkGame && h.networkGame()) {
        world_->restart();
        world_->restartRequest = 0;
    }
}

void GameApp::backgroundPass() {
    GameHooks& hooks = gameHooks();
    if (hooks.applyDrivingControls && hooks.viewerExists && hooks.viewerExists() && world_ &&
        (world_->gameFlags & kWorldOverlays))
        hooks.applyDrivingControls();
}

void GameApp::drawOverlay() {
    showPauseOverlay();
    GameHooks& hooks = gameHooks();
    if (world_ && hooks.viewerExists && hooks.viewerExists() && world_->tasks().frameCounter() < 2 &&
        baseView)
        baseView->surface()->fillRect({0, 0, width, height}, 0);
    clearReleasedControls(inputState);
    if (joystickActive) readJoystickIntoInput(gameTime());
    drawRoadViewOverlay(*this, world_);
    if (hooks.drawOverlays) hooks.drawOverlays();
    // The engine's frame statistics come last: the head-up display's
    // message strip along the bottom would otherwise cover their lines, and
    // a captured screen shows the whole picture.
    qvNetApp::drawOverlay();
}

void GameApp::keyWhilePaused(int key) {
    checkCheatCode(key);
}
