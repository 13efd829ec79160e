/*
 * Turns the session's modes (recording, network role, world kind, texture state, display group)
 * into fixed limits, folders, file suffixes, budgets and places. Nothing is kept between calls:
 * results follow from the arguments, except that sessionRunsSimulation also asks for the current
 * network world kind. Unexpected values mostly fall to a default or are clamped into a table.
 */
#include "game/session/session_tables.h"

#include <algorithm>
#include <cstring>

#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/saves/driver_profile.h"
#include "game/session/game_session.h"
#include "physics/tech_values.h"

int loadingLimit(int recordingMode, int networkRole, int worldKind, bool loadingSavedGame) {
    // Tested first, so a replay has its limit whatever the network role or saved-game flag says.
    if (replayMode(recordingMode)) return 900;
    if (networkRole != kRoleSingle) return worldKind == kWorldMenv || worldKind == kWorldMtr ? 970 : 900;
    return loadingSavedGame ? 3550 : 4000;
}

bool loadingRedraws(int taken, int limit) {
    // The inner max keeps the bounds in order for a negative limit, which std::clamp requires.
    // Steps past the end count as the limit: 905 of 900 becomes 900 and redraws.
    return std::clamp(taken, 0, std::max(limit, 0)) % 10 == 0;
}

int runnerWidth(int taken, int limit, int screenWidth) {
    if (limit <= 0) return screenWidth;
    // Held in 64 bits so that the product with the screen width cannot overflow. Step 450 of 900
    // on a screen 1024 wide gives 512.
    const int64_t step = std::clamp(taken, 0, limit);
    return static_cast<int>(step * screenWidth / limit);
}

const char* worldFolder(int networkRole, int worldKind) {
    if (networkRole == kRoleSingle) return "ENV\\";
    switch (worldKind) {
        case kWorldMtr:
            return "MTR\\";
        case kWorldMtb:
            return "MTB\\";
        default:
            return "MENV\\";
    }
}

const char* worldResourceSuffix(int textureState) {
    if (textureState <= 0) return "2.res";
    if (textureState <= 2) return "1.res";
    return ".res";
}

const char* moduleResourceSuffix(int textureState, const char* moduleName) {
    const bool trucks = moduleName && std::strcmp(moduleName, "trucks") == 0;
    switch (textureState) {
        case 0:
            return trucks ? "3.res" : "2.res";
        case 1:
            return trucks ? "2.res" : "1.res";
        case 2:
        case 3:
            return trucks ? "1.res" : ".res";
        // State 4 lands here, as does a state out of range, and "trucks" then gets the plain
        // suffix too. A negative state therefore differs from worldResourceSuffix, which answers
        // "2.res".
        default:
            return ".res";
    }
}

const char* resourceSetSuffix(int displayPixelMode) {
    return displayPixelMode == 2 ? "15.res" : "16.res";
}

WorldPaths makeWorldPaths(const char* moduleName, int networkRole, int worldKind, int textureState) {
    // A null name counts as empty. For "aa" in a single game at state 2 the paths are "ENV\",
    // "aa.b3d" and "aa1.res".
    const std::string name = moduleName ? moduleName : "";
    return {worldFolder(networkRole, worldKind), name + ".b3d", name + worldResourceSuffix(textureState)};
}

const char* simulationWorldFolder(int networkRole, int worldKind) {
    if (networkRole == kRoleSingle) return ".\\ENV";
    // Null is the sign that this world has no simulation; sessionRunsSimulation relies on it.
    if (worldKind == kWorldMtb) return nullptr;
    return worldKind == kWorldMtr ? ".\\MTR" : ".\\MENV";
}

bool sessionRunsSimulation(const GameOptions& options) {
    if (replayMode(options.recordingMode)) return false;
    return simulationWorldFolder(options.networkRole, networkWorldKind()) != nullptr;
}

const char* terrainFolder(int networkRole) {
    return networkRole == kRoleSingle ? "ENV\\" : "MTR\\";
}

uint32_t worldObjectBudget(int textureState) {
    static constexpr uint32_t kBudgets[] = {71680, 122880, 163840, 163840, 460800};
    // The clamp keeps the index inside the five entries, so an odd state takes the nearest end.
    return kBudgets[std::clamp(textureState, 0, 4)];
}

uint32_t registryBudget(int textureState) {
    static constexpr uint32_t kBudgets[] = {460800, 716800, 1536000, 2048000, 6144000};
    return kBudgets[std::clamp(textureState, 0, 4)];
}

PanelPlacements panelPlacements(int modeGroup) {
    switch (modeGroup) {
        case kGroup640:
            return {0, 416, 254, -410};
        case kGroup1024:
            return {0, 800, 639, -266};
        case kGroup1600:
            return {0, 1376, 1215, -50};
        default:
            return {0, 576, 414, -350};
    }
}

std::string recordingFileName(const char* typedName) {
    // A local copy, because trimSpaces is given writable text. It has to live until the result is
    // built, since the trimmed name may point into it.
    std::string copy = typedName ? typedName : "";
    const char* name = trimSpaces(copy.data());
    if (!name) return "tr.tr";
    // The typed name becomes a file name: one that would reach outside the
    // game folder is refused the way a driver's name is.
    if (!validDriverName(name)) {
        warning("The recording name is not a file name; recording to tr.tr", 0);
        return "tr.tr";
    }
    return std::string(name) + ".tr";
}

std::string replayFileName(int recordingMode, const char* selectedName) {
    if (recordingMode == kRecordReplay && selectedName && *selectedName)
        return std::string(selectedName) + ".tr";
    return "demo.tr0";
}

MtbPlace mtbPlace(int player) {
    constexpr float kQuarterTurn = 1.5707963267948966f;
    // Parity picks the side and the turn, the number itself the row: player 3 stands at x 20, y
    // -10, player 4 at x -20, y 0.
    const bool odd = (player & 1) != 0;
    MtbPlace p;
    p.truckId = 100000 + player;
    p.x = odd ? 20.0f : -20.0f;
    p.y = 10.0f * static_cast<float>(player) - 40.0f;
    p.z = 0;
    p.angle = odd ? kQuarterTurn : -kQuarterTurn;
    return p;
}
