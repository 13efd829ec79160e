// The session's fixed tables: the loading screen's step limits and runner,
// the world's folders and file suffixes by texture state, the memory
// budgets, the in-game panel placements, the recording file's name and the
// places of the trucks in a network game on the "MTB" world.
#pragma once

#include <cstdint>
#include <string>

struct GameOptions;

// Network world kinds (held by the host page).
constexpr int kWorldMenv = 0;
constexpr int kWorldMtr = 1;
constexpr int kWorldMtb = 2;

// Display-mode groups (the graphics code AND 0xF0).
constexpr int kModeGroupMask = 0xF0;
constexpr int kGroup640 = 0x10;
constexpr int kGroup800 = 0x20;
constexpr int kGroup1024 = 0x30;
constexpr int kGroup1600 = 0x40;

// ---- the loading screen

// The step the runner is full at: 900 replaying, 970 in a network game on
// the "MENV" or "MTR" world (900 on "MTB"), 3550 loading a saved game,
// 4000 for a new one.
int loadingLimit(int recordingMode, int networkRole, int worldKind, bool loadingSavedGame);

// Whether step `taken` redraws (every tenth), and the runner's width then:
// taken clamped to 0..limit, times the screen width, over the limit.
bool loadingRedraws(int taken, int limit);
int runnerWidth(int taken, int limit, int screenWidth);
// The runner lies this far below the loading picture's top.
constexpr int kRunnerDrop = 552;

// ---- folders and files

// The world's folder under the home folder: "ENV\" for a single game,
// else by world kind "MENV\", "MTR\", "MTB\" (an unknown kind: "MENV\").
const char* worldFolder(int networkRole, int worldKind);
// The resource file of a world module: "2.res" (state 0), "1.res" (1, 2),
// ".res" (3, 4).
const char* worldResourceSuffix(int textureState);
// The resource file of a common module: one size smaller for "trucks".
const char* moduleResourceSuffix(int textureState, const char* moduleName);
// A resource set's file: "15.res" in pixel mode 2, else "16.res".
const char* resourceSetSuffix(int displayPixelMode);

struct WorldPaths {
    std::string folder;
    std::string sceneFile;
    std::string resourceFile;
};
WorldPaths makeWorldPaths(const char* moduleName, int networkRole, int worldKind, int textureState);

// The folder of the simulation's world: ".\ENV" for a single game, ".\MENV"
// or ".\MTR" by world kind, none (null) on "MTB".
const char* simulationWorldFolder(int networkRole, int worldKind);
// Whether the session runs the simulation: a replay plays its recording
// without it, and a network world without the simulation's folder (the
// "MTB" world) has none.
bool sessionRunsSimulation(const GameOptions& options);
// The terrain files' folder: "MTR\" in a network game, else "ENV\".
const char* terrainFolder(int networkRole);

// ---- budgets

// The world-object budget of the loaded world: 71680, 122880, 163840,
// 163840, 460800 bytes for states 0 to 4.
uint32_t worldObjectBudget(int textureState);
// The object registry's budget at each start of the world: 460800, 716800,
// 1536000, 2048000, 6144000 bytes for states 0 to 4.
uint32_t registryBudget(int textureState);

// ---- panels

// The in-game panels' placements of a mode group: (a, shared), (b, shared),
// (c, shared).
struct PanelPlacements {
    int a = 0, b = 0, c = 0, shared = 0;
};
PanelPlacements panelPlacements(int modeGroup);

// ---- the recording file

// Recording: the typed name with ".tr" and without surrounding blanks, or
// "tr.tr" for an empty one or one that is not a plain file name (path
// separators, "." or "..", characters a file name may not hold). Replaying: "<name>.tr" for a named recording
// (mode 2 with a name), else "demo.tr0".
std::string recordingFileName(const char* typedName);
std::string replayFileName(int recordingMode, const char* selectedName);

// ---- trucks on the "MTB" world

struct MtbPlace {
    int truckId = 0;
    float x = 0, y = 0, z = 0;
    float angle = 0;  // about Z, radians
};
// Player p: id 100000 + p, x = 20 (p odd) or -20, y = 10 p - 40, turned by
// +90 degrees (odd) or -90 degrees.
MtbPlace mtbPlace(int player);
constexpr const char* kMtbModule = "tb";
constexpr const char* kMtbRoom = "room_tb_000";
