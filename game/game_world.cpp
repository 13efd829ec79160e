// The world room's operations.
#include "game/game_world.h"

#include "effects/sort_node.h"
#include "engine/input_event.h"
#include "game/foreground_copies.h"
#include "game/game_hooks.h"
#include "game/truck_settings.h"
#include "game/vehicle_sound_set.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "viewer/input_state.h"
#include "viewer/joystick.h"
#include "viewer/joystick_input.h"

namespace {

// Runs the world room on top of the engine's system: each override adds the game's steps around
// the engine's own or hands the work to an installed hook. The hooks are optional, and where one
// replaces engine behaviour, the engine's version runs when it is absent. Keys are routed by onKey
// to the engine, the menu, the information pages or the viewer. Drawing depends on the kWorldDraws
// flag. theWorld points to the room constructed last.
GameWorld* theWorld = nullptr;

constexpr int kKeyPause = 19, kKeyEscape = 27;
constexpr int kKeyF1 = 112, kKeyF3 = 114, kKeyF5 = 116, kKeyF7 = 118;

// The input hook stands for the viewer as a whole: controlCamera and the F5 to F7 keys go by it.
bool viewerInstalled() {
    return gameHooks().viewerInput != nullptr;
}

// The qualified call goes past the virtual override. A plain onKey would land in GameWorld::onKey,
// which would come back here without end.
void toViewer(qvSystem& world, const InputEvent& event) {
    if (GameHooks& h = gameHooks(); h.viewerInput)
        h.viewerInput(event);
    else
        world.qvSystem::onKey(event);
}

}  // namespace

GameWorld* gameWorld() {
    return theWorld;
}

GameWorld::GameWorld(qvView* parent, const SurfaceRect& rect, const char* iniFile)
    : qvSystem(parent, rect, iniFile) {
    theWorld = this;
}

// A later room may have registered itself already, so the pointer is cleared only if it still
// names this one.
GameWorld::~GameWorld() {
    if (theWorld == this) theWorld = nullptr;
}

// The engine closes first, then the session's objects are released, and the viewer is forgotten
// last. Either hook may be empty.
void GameWorld::close() {
    qvSystem::close();
    if (auto release = gameHooks().releaseSessionObjects) release();
    if (auto forget = gameHooks().forgetViewer) forget();
    roomName = kNoRoom;
    joySetAutoCenter(0);
}

void GameWorld::begin() {
    joySetAutoCenter(0);
    loadVehicleSoundSet();
    qvSystem::begin();
}

// The viewer is forgotten and the restart rectangle and collision cache are set before the engine
// restarts. Cursor, keys and joystick memory are cleared afterwards, so input from before the
// restart does not carry over.
void GameWorld::restart() {
    if (auto forget = gameHooks().forgetViewer) forget();
    setRect(restartRect);
    resetCollisionNodeCache();
    qvSystem::restart();
    if (qvSysAppl* app = application()) app->setCursor(app->width / 2, app->height / 2);
    clearInputState(inputState);
    clearJoystickCopyMemory();
}

void GameWorld::createInternalTasks() {
    qvSystem::createInternalTasks();
    GameHooks& h = gameHooks();
    if (h.createViewer) h.createViewer();
    // Only a single player or the host makes the traffic light; in other roles the hook is not
    // called. The viewer is created before the light.
    hasTrafficLight = networkRole == NetworkRole::Single || networkRole == NetworkRole::Host;
    if (hasTrafficLight && h.createTrafficLight) h.createTrafficLight();
}

void GameWorld::resetCamera() {
    if (auto start = gameHooks().startGameWorld)
        start();
    else
        qvSystem::resetCamera();
}

void GameWorld::advanceClock() {
    qvSystem::advanceClock();
    resetCarLogs();
}

void GameWorld::onKey(const InputEvent& event) {
    // Messages other than key-down go straight to the viewer, so it also gets the release of keys
    // whose press went to the engine or the menu.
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
        // A page handler that returns false leaves the key to the viewer.
        if (auto page = gameHooks().informationPageKey; page && page(key)) return;
        toViewer(*this, event);
        return;
    }
    // The range is inclusive, 116 to 118; F4 (115) falls through to the viewer. The engine gets
    // these keys only when the truck setting allows it, and an installed viewer gets them either
    // way.
    if (key >= kKeyF5 && key <= kKeyF7) {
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
    // Calls takeValue until it gives zero, before the engine updates the camera.
    while (takeValue()) {
    }
    qvSystem::updateCamera();
}

void GameWorld::drawForeground() {
    if (!(gameFlags & kWorldDraws)) return;
    qvSystem::drawForeground();
    if (auto bodies = gameHooks().foregroundBodies) {
        ForegroundBody* const* list = nullptr;
        const int count = bodies(&list);
        // A zero result ends the foreground pass here: neither the violations are dumped nor the
        // winker glows removed.
        if (!runForegroundCopies(list, count, cameraPoint)) return;
    }
    if (auto dump = gameHooks().dumpViolations) dump();
    if (foregroundObject) removeWinkerGlows(findNodeIn(foregroundObject, kSortNodeName));
}

void GameWorld::controlCamera() {
    // The player's viewer moves the camera.
    if (!viewerInstalled()) qvSystem::controlCamera();
}

int GameWorld::menuCommand(int command) {
    if (auto handle = gameHooks().worldMenuCommand) return handle(command);
    return qvSystem::menuCommand(command);
}

// Looks only at the group's direct children, in each of its lists, and returns how many glows were
// deleted. A null group gives 0, so the result of a failed search can be passed in directly.
int removeWinkerGlows(qvNode* group) {
    if (!group) return 0;
    int removed = 0;
    for (int list = 0; list < group->listCount(); ++list) {
        qvNode* child = group->childList(list);
        while (child) {
            // The sibling is read before the child may be deleted, since the child's own link is
            // gone afterwards.
            qvNode* next = child->nextSibling();
            const char* name = child->getName();
            if (name && std::string(name) == kWinkerGlowName) {
                child->detach();
                delete child;
                ++removed;
            }
            child = next;
        }
    }
    return removed;
}
