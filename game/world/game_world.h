// GameWorld: the game's world room, the one system view in which the world
// is simulated and drawn, on the networked world view. It brings the game's
// own parts into the engine's world: entering binds the vehicles' module
// (their messages on channel 980), the roadside types and the module's
// effects; each restart clears the vehicles, rebuilds the viewer, starts the
// room's effects and clears the input; leaving releases the effects, names
// the room "None_Room" and tells the vehicles. The keys go to the player's
// viewer (Pause and Esc to the engine only, F1 to F3 first to the
// information page, F5 to F7 to the engine's screenshot and statistics keys
// only with [CAR] f5f6f7); the foreground pass sends the frame (also under
// a still picture), releases far network copies and drops the turn-signal
// glows of the frame; a received gate message is offered to the world's
// records, the game's state messages, the moving bodies, the simulation and
// the effect events in that order; the networked world's two object
// factories fall back to the game's.
//
// Until the player's viewer is installed (game_hooks.h) the engine's free
// camera serves: its keys and pointer control stay the engine's.
#pragma once

#include <memory>
#include <string>

#include "game/app/world_room_face.h"
#include "net/net_world.h"
#include "render/world_module.h"

// The channel of the moving bodies' and vehicles' messages.
constexpr int kVehicleMessageChannel = 980;

// The room's view rectangle after every restart.
constexpr SurfaceRect kRestartRect{0, 40, 640, 300};
constexpr const char* kNoRoom = "None_Room";
constexpr const char* kWinkerGlowName = "winkerGlow";

// Draw (bit 0) and overlay (bit 1) flags of the world: a still picture held
// over the world clears both.
constexpr int kWorldDraws = 0x1;
constexpr int kWorldOverlays = 0x2;

// The network role of this station in the session: single play, host,
// guest.
enum class NetworkRole { Single = 0, Host = 1, Guest = 2 };

class GameWorld : public qvNetWorld, public WorldRoomFace {
public:
    // Over `rect` of `parent`, with the network application's station.
    GameWorld(qvView* parent, const SurfaceRect& rect, const char* iniFile = nullptr);
    ~GameWorld() override;

    // The room as the rooms below it see it; a held still picture turns its
    // drawing and overlays off.
    qvView* worldView() override { return this; }
    qvNetWorld* netWorld() override { return this; }
    void setWorldDraws(bool on) override {
        gameFlags =
            on ? gameFlags | kWorldDraws | kWorldOverlays : gameFlags & ~(kWorldDraws | kWorldOverlays);
    }

    // Leaving the room.
    void close() override;
    // Entering the world (its modules are loaded).
    void begin() override;
    // Start or restart of the room.
    void restart() override;
    // The base's tasks, then the viewer and (single play or host) the
    // traffic light.
    void createInternalTasks() override;
    // The start of the world: the session's own start when installed, else
    // the engine's camera placement.
    void resetCamera() override;
    void advanceClock() override;
    void onKey(const InputEvent& event) override;
    void drawScene() override;
    void updateCamera() override;
    void drawForeground() override;
    void controlCamera() override;
    int menuCommand(int command) override;
    // A world module is read and its state module made, before the registry
    // loads the module's objects: the session's work (its objects
    // registered, sky mirror, terrain levels, the simulation told).
    void onModuleReady(qvModule* module) override;
    // While a session runs in the room its world modules come from the
    // session's world folder with the resource file of its texture state.
    void moduleFileNames(const char* name, char* folder, char* sceneFile, char* resourceFile) override;

    // Networked world.
    int handleGateMessage(int id, const void* data, int length) override;
    int makeObject(const char* module, const char* room, const char* object, int priority, float pushFactor,
                   int preset, qvMatrix matrix, int netId) override;
    int makeObjectRecord(const char* module, const char* room, const char* object, int priority,
                         float pushFactor, int preset, qvMatrix matrix, int netId) override;

    int gameFlags = kWorldDraws | kWorldOverlays;
    // Set by the game's events; the application's step returns to the main
    // menu.
    int quitToMainMenuRequest = 0;
    NetworkRole networkRole = NetworkRole::Single;
    std::string roomName = kNoRoom;
    // Where a restart puts the view (the cab view draws around it).
    SurfaceRect restartRect = kRestartRect;
    // The start-up resources ("load.res": the palette and the menu's
    // pictures), read by the application.
    std::unique_ptr<qvModule> startupResources;
    // Whether the last internal tasks got a traffic light.
    bool hasTrafficLight = false;
};

// The world the game runs in (null before start-up or after it is gone).
GameWorld* gameWorld();
// That world's object registry (null without a world).
AnmRegistry* gameWorldRegistry();
// The world switched rooms (a vehicle change): the monitor finishes the
// module load and sets the region's weather two frames later.
void noteRoomSwitch();

// Takes every child named "winkerGlow" off the group after the frame's
// drawing: a vehicle's pooled light goes back to its pool, any other is
// deleted with what it owns; the number taken off.
int removeWinkerGlows(qvNode* group);
