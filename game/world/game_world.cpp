// The world room's operations.
#include "game/world/game_world.h"

#include <cstdio>
#include <cstring>

#include "ai/rules/multiplayer.h"
#include "effects/effect_event.h"
#include "effects/room_effects.h"
#include "effects/sort_node.h"
#include "engine/input_event.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/app/vehicle_sound_set.h"
#include "game/session/game_session.h"
#include "game/session/session_loading.h"
#include "game/session/session_tables.h"
#include "game/session/world_objects.h"
#include "game/world/foreground_copies.h"
#include "game/world/gate_messages.h"
#include "game/world/vehicle_wiring.h"
#include "moving/item_messages.h"
#include "moving/roadside_kinds.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "vehicles/helicopters/copter_fleet.h"
#include "vehicles/placement/vehicle_module.h"
#include "vehicles/vehicle/glow_pool.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/input_state.h"
#include "viewer/joystick.h"
#include "viewer/joystick_input.h"
#include "viewer/tvcamera_monitor.h"

namespace {

// Set by the constructor and cleared by the destructor; it does not own the world.
GameWorld* theGameWorld = nullptr;

constexpr int kKeyPause = 19, kKeyEscape = 27;
// The function keys have consecutive codes, so onKey can test ranges: 112 to 114 covers F1 to F3,
// and 116 to 118 covers F5 to F7.
constexpr int kKeyF1 = 112, kKeyF3 = 114, kKeyF5 = 116, kKeyF7 = 118;

bool viewerInstalled() {
    return gameHooks().viewerInput != nullptr;
}

// The qualified call reaches the engine's handler directly. A plain onKey call would dispatch back
// to GameWorld::onKey, which would send the event here again without end.
void toViewer(qvSystem& world, const InputEvent& event) {
    if (GameHooks& h = gameHooks(); h.viewerInput)
        h.viewerInput(event);
    else
        world.qvSystem::onKey(event);
}

// The handlers of a received gate message, in the order they are offered
// it.
int worldRecord(int id, const void* data, int length, int) {
    // Calls the base class version by name, because the override in GameWorld is what offers the
    // message to this handler in the first place.
    return theGameWorld ? theGameWorld->qvNetWorld::handleGateMessage(id, data, length) : 0;
}
int gameStateRecord(int id, const void* data, int length, int sender) {
    auto handle = gameHooks().gameStateMessage;
    return handle ? handle(id, data, length, sender) : 0;
}
// A nonzero result means the message was taken. The light phase is tried first, and only what it
// declines goes on to the moving bodies.
int movingBodyRecord(int id, const void* data, int length, int sender) {
    // The road crossings' light phase rides beside the vehicles' channel.
    if (takeTrafficPhaseMessage(id, data, length, sender)) return 1;
    return routeNetMessage(id, data, length);
}
int effectRecord(int id, const void* data, int length, int) {
    return replayEffectEvent(id, data, length);
}

}  // namespace

// The unnamed priority and push factor are accepted to fit the record's form but are not used.
// Without a world nothing is made and the result is 0.
int addNetworkObjectRecord(const char* module, const char* room, const char* object, int, float, int preset,
                           const qvMatrix& matrix, int netId) {
    GameWorld* world = gameWorld();
    if (!world) return 0;
    // The record names the object by its registry id; the copy takes the
    // owner's net id as its guest parameter.
    return addVehicleOrCopterObject(*world->anmRegistry(), preset, module, room, object, matrix, netId);
}

GameWorld* gameWorld() {
    return theGameWorld;
}

AnmRegistry* gameWorldRegistry() {
    return theGameWorld ? theGameWorld->anmRegistry() : nullptr;
}

// Stores the current frame number so that later work can be timed from the switch; -1 stands for
// no world.
void noteRoomSwitch() {
    roomSwitchFrame = theGameWorld ? theGameWorld->tasks().frameCounter() : -1;
}

GameWorld::GameWorld(qvView* parent, const SurfaceRect& rect, const char* iniFile)
    : qvNetWorld(nullptr, iniFile, parent, rect) {
    // The base class constructor has already run by now, so code called from it does not yet find
    // this world through gameWorld().
    theGameWorld = this;
    setWorldRoom(this);
}

GameWorld::~GameWorld() {
    // Nothing may go on pointing at a world that is gone: a later world (a
    // new game application, a test after this one) would reach freed
    // memory through the physics clock, the vehicles' world or the room's
    // effects. A room that was never left still has its effects made.
    if (theGameWorld == this) theGameWorld = nullptr;
    // Each registration is undone only if it still names this world. If a second world was built
    // before this one is destroyed, the second one's registrations stay in place.
    if (worldRoom() == this) setWorldRoom(nullptr);
    if (roomEffects().room == this) {
        releaseModuleEffects();
        roomEffects().room = nullptr;
    }
    forgetVehicleWorld(this);
    releaseResourceSets();
}

// The world objects and module effects are released before the base class closes, the session
// objects and the viewer after it. Each hook may be unset, in which case its step is skipped.
void GameWorld::close() {
    if (auto release = gameHooks().releaseWorldObjects) release();
    releaseModuleEffects();
    qvNetWorld::close();
    if (auto release = gameHooks().releaseSessionObjects) release();
    if (auto forget = gameHooks().forgetViewer) forget();
    roomName = kNoRoom;
    vehicleModuleLeave();
    joySetAutoCenter(0);
}

void GameWorld::begin() {
    // A game starts with its board and banner: the result that ended the
    // last one took them away with the world's view.
    gameFlags |= kWorldOverlays;
    joySetAutoCenter(0);
    loadVehicleSoundSet();
    initVehicleModule(this, kVehicleMessageChannel, truckSettings().techListPath);
    // The light phase takes the channel after the vehicles' one, 980 + 1 = 981, and
    // movingBodyRecord picks it out before routing the rest.
    setTrafficPhaseMessage(kVehicleMessageChannel + 1);
    loadTrashBoxTypes();
    qvNetWorld::begin();
    createModuleEffects(this);
}

// The old objects, viewer and vehicle module go before the base class restarts; the room's effects
// and the cleared input come after it. The viewer is made again by createInternalTasks.
void GameWorld::restart() {
    if (auto release = gameHooks().releaseWorldObjects) release();
    if (auto forget = gameHooks().forgetViewer) forget();
    unloadVehicleModule();
    // No helicopters until the start makes them again.
    forgetHelicopters();
    // Uses the member, not the constant, so a rectangle set in restartRect before the restart
    // takes effect here. By default it is 0, 40, 640, 300.
    setRect(restartRect);
    VehicleSoundSet& sounds = vehicleSoundSet();
    sounds.flagA = 1;
    sounds.flagB = 0;
    resetCollisionNodeCache();
    qvNetWorld::restart();
    startRoomEffects(this);
    // Puts the cursor in the middle of the application's area: 640 by 480 gives 320, 240. Clearing
    // the input state afterwards keeps input from before the restart out of the new run.
    if (qvSysAppl* app = application()) app->setCursor(app->width / 2, app->height / 2);
    clearInputState(inputState);
    clearJoystickCopyMemory();
}

void GameWorld::createInternalTasks() {
    qvSystem::createInternalTasks();
    GameHooks& h = gameHooks();
    if (h.createViewer) h.createViewer();
    // Set from the role alone: true for single play and host, false for a guest. It is worked out
    // on each call, so networkRole must be set before the tasks are created.
    hasTrafficLight = networkRole == NetworkRole::Single || networkRole == NetworkRole::Host;
    if (hasTrafficLight && h.createTrafficLight) h.createTrafficLight();
    if (h.startPlayerSession) h.startPlayerSession();
}

// The start hook replaces the engine's camera placement entirely. Replication is reset before the
// start runs, so the reset cannot undo anything the start sets up.
void GameWorld::resetCamera() {
    auto start = gameHooks().startGameWorld;
    if (!start) {
        qvNetWorld::resetCamera();
        return;
    }
    resetReplication();
    start();
}

void GameWorld::advanceClock() {
    qvNetWorld::advanceClock();
    resetCarLogs();
    resetVehicleGlobals2();
}

// Routes each event by key. Only key-down messages are sorted here; any other message goes to the
// viewer, even for Pause and Esc, whose key-down never reaches it.
void GameWorld::onKey(const InputEvent& event) {
    if (event.message != platform::kWmKeyDown) {
        toViewer(*this, event);
        return;
    }
    const int key = event.key;
    if (key == kKeyPause) {
        qvSystem::onKey(event);
        return;
    }
    if (key == kKeyEscape) {
        if (qvSysAppl* app = application()) app->emptyHook();
        // The game's in-game menu, once installed, in place of the engine's.
        if (auto open = gameHooks().openEscMenu)
            open();
        else
            qvSystem::onKey(event);
        return;
    }
    if (key >= kKeyF1 && key <= kKeyF3) {
        // A page that returns nonzero has used the key. Otherwise, or with no page installed, the
        // key goes on to the viewer.
        if (auto page = gameHooks().informationPageKey; page && page(key)) return;
        toViewer(*this, event);
        return;
    }
    if (key >= kKeyF5 && key <= kKeyF7) {
        // With the setting on, both the engine and an installed viewer get the key. Calling
        // toViewer here instead would hand it to the engine twice when no viewer is installed.
        if (truckSettings().f5f6f7) qvSystem::onKey(event);
        // Without a viewer the engine's camera has the keys already.
        if (viewerInstalled()) gameHooks().viewerInput(event);
        return;
    }
    toViewer(*this, event);
}

void GameWorld::drawScene() {
    if (!(gameFlags & kWorldDraws)) return;
    qvSystem::drawScene();
}

void GameWorld::updateCamera() {
    // The loop has no body on purpose: it calls takeValue until nothing is returned, and only then
    // lets the base class update the camera.
    while (takeValue()) {
    }
    qvSystem::updateCamera();
}

void GameWorld::drawForeground() {
    // A still picture stops the drawing, not the exchange with the other
    // stations nor the bookkeeping of the frame.
    if (gameFlags & kWorldDraws) qvSystem::drawForeground();
    // The frame is sent before the bodies apply their received state, so what goes out does not
    // yet include this pass.
    sendFrame();
    if (auto bodies = gameHooks().foregroundBodies) {
        // The hook fills in the pointer and returns the count; the array is only borrowed for the
        // pass.
        ForegroundBody* const* list = nullptr;
        const int count = bodies(&list);
        runForegroundCopies(list, count);
    }
    if (auto dump = gameHooks().dumpViolations) dump();
    // Comes after the drawing, because the glows must still be in the sort node while the
    // foreground is drawn. A missing sort node is harmless, since removeWinkerGlows accepts null.
    if (foregroundObject) removeWinkerGlows(findNodeIn(foregroundObject, kSortNodeName));
}

void GameWorld::controlCamera() {
    // The player's viewer moves the camera.
    if (!viewerInstalled()) qvSystem::controlCamera();
}

// An installed hook takes over completely: its result is returned even when it is 0, and the
// engine does not see the command.
int GameWorld::menuCommand(int command) {
    if (auto handle = gameHooks().worldMenuCommand) return handle(command);
    return qvSystem::menuCommand(command);
}

void GameWorld::onModuleReady(qvModule* module) {
    qvNetWorld::onModuleReady(module);
    if (auto loaded = gameHooks().moduleLoaded; loaded && module) loaded(module);
}

// Each output buffer must hold at least kPathLimit characters; longer paths are cut to fit. A
// world that is not the session's keeps the base class naming.
void GameWorld::moduleFileNames(const char* name, char* folder, char* sceneFile, char* resourceFile) {
    if (session().world != this) {
        qvNetWorld::moduleFileNames(name, folder, sceneFile, resourceFile);
        return;
    }
    const WorldPaths paths =
        makeWorldPaths(name, gameOptions().networkRole, networkWorldKind(), session().texture.textureState);
    // The strings are copied out because `paths` is local and its text is gone once the method
    // returns.
    std::snprintf(folder, kPathLimit, "%s", homePath(paths.folder.c_str()));
    std::snprintf(sceneFile, kPathLimit, "%s", paths.sceneFile.c_str());
    std::snprintf(resourceFile, kPathLimit, "%s", paths.resourceFile.c_str());
}

// Only collects the handlers; offerGateMessage does the offering. applyingPeer supplies the
// sender, which the light-phase and game-state handlers need and handleGateMessage itself is not
// given.
int GameWorld::handleGateMessage(int id, const void* data, int length) {
    GateHandlers handlers;
    handlers.world = worldRecord;
    handlers.gameState = gameStateRecord;
    handlers.movingBody = movingBodyRecord;
    handlers.simulation = onAiNetMessage;
    handlers.effectEvent = effectRecord;
    return offerGateMessage(handlers, id, data, length, applyingPeer());
}

// The base class tries first and any nonzero result is final. The game's hook is asked only after
// a 0, and a 0 from here means that nothing was made.
int GameWorld::makeObject(const char* module, const char* room, const char* object, int priority,
                          float pushFactor, int preset, qvMatrix matrix, int netId) {
    if (int made = qvNetWorld::makeObject(module, room, object, priority, pushFactor, preset, matrix, netId))
        return made;
    auto create = gameHooks().createWorldObject;
    return create ? create(module, room, object, priority, pushFactor, preset, matrix, netId) : 0;
}

// Follows the same order as makeObject but falls back to a different hook, the one that adds
// vehicles and helicopters.
int GameWorld::makeObjectRecord(const char* module, const char* room, const char* object, int priority,
                                float pushFactor, int preset, qvMatrix matrix, int netId) {
    if (int made =
            qvNetWorld::makeObjectRecord(module, room, object, priority, pushFactor, preset, matrix, netId))
        return made;
    auto add = gameHooks().addVehicleOrCopterObject;
    return add ? add(module, room, object, priority, pushFactor, preset, matrix, netId) : 0;
}

int removeWinkerGlows(qvNode* group) {
    if (!group) return 0;
    int removed = 0;
    for (int list = 0; list < group->listCount(); ++list) {
        qvNode* child = group->childList(list);
        while (child) {
            // The sibling is read before the child is handled, because giving back or deleting the
            // child would leave no valid link to follow.
            qvNode* next = child->nextSibling();
            const char* name = child->getName();
            if (name && std::strcmp(name, kWinkerGlowName) == 0) {
                // A vehicle's own light goes back to its pool.
                if (PooledGlow* pooled = asPooledGlow(child)) {
                    pooled->giveBack();
                } else {
                    // Taken out of the list before deletion, so the group keeps no pointer to a
                    // deleted node.
                    child->detach();
                    delete child;
                }
                // Pooled and deleted glows both count: a list of a body, a pooled glow and an
                // unpooled glow gives 2 and leaves the body alone.
                ++removed;
            }
            child = next;
        }
    }
    return removed;
}
