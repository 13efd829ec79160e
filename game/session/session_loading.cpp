// Loading the session's world.
#include "game/session/session_loading.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "effects/wipers.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "game/app/game_options.h"
#include "game/front_end/game_screen.h"
#include "game/session/game_session.h"
#include "game/session/session_tables.h"
#include "net/net_history.h"
#include "platform/fs.h"
#include "render/mask.h"
#include "render/node.h"
#include "render/overlay.h"
#include "render/texture.h"
#include "render/world_module.h"

namespace {

WorldLoadSteps theLoadingSteps;

// The resource sets, in the order they were loaded.
std::vector<std::unique_ptr<qvModule>>& resourceSetChain() {
    // The chain owns the modules through pointers, so the address `loadResourceSet` returns stays
    // valid when the vector grows, until `releaseResourceSets`.
    static std::vector<std::unique_ptr<qvModule>> chain;
    return chain;
}

constexpr const char* kCommonFolder = "COMMON\\";
// The engine's and the world's flag of the plain fog, set below the best
// second detail.
constexpr uint32_t kPlainFog = 0x2000000;
// Detail values per child of "GeometryKey".
constexpr int kGeometryDetailStep = 35;

void advanceLoading() {
    advanceLoadingScreen();
}

void switchOn(const char* clusterName) {
    if (auto* cluster = static_cast<Cluster*>(findObject(clusterName))) cluster->load();
}

// Searches from no particular root, and does nothing when no node has that name, so a world may
// lack the switch.
void selectChild(const char* switchName, int child) {
    if (qvNode* key = findNodeIn(nullptr, switchName)) setSwitchIndex(key, child);
}

// The texture setting's share of the world objects: the least budget the
// registry keeps free (the budget itself is set at each start).
void textureSetting(AnmRegistry& registry, int textureState) {
    registry.setMinimumFreeBudget(worldObjectBudget(textureState));
}

}  // namespace

const WorldLoadSteps& installedWorldLoadSteps() {
    return theLoadingSteps;
}

void installWorldLoadSteps(const WorldLoadSteps& steps) {
    theLoadingSteps = steps;
}

qvModule* loadWorldModule(qvSystem& world, const char* folder, const char* name, int textureState) {
    const std::string scene = std::string(name) + ".b3d";
    const std::string resources = std::string(name) + moduleResourceSuffix(textureState, name);
    const std::string path = world.homePath(folder);
    return world.loadModule(path.c_str(), scene.c_str(), resources.c_str());
}

qvModule* loadResourceSet(qvSystem& world, const char* folder, const char* name, int pixelMode) {
    auto module = std::make_unique<qvModule>(name);
    const std::string file = std::string(name) + resourceSetSuffix(pixelMode);
    const std::string path = world.homeFolderPath(folder, file.c_str());
    std::FILE* f = platform::openFile(path, "rb");
    if (!f) {
        const std::string text = std::string(name) + " not found";
        fatalError(text.c_str());
    }
    const std::string resolved = platform::resolvePath(path);
    const std::string home = world.homePath(folder);
    // A null result means success; otherwise it is the error's text, which ends the program with
    // the set's name before it.
    if (const char* error = module->readResourceMap(home.c_str(), f, kResourceMapBinary, resolved.c_str())) {
        const std::string text = std::string(name) + ": " + error;
        fatalError(text.c_str());
    }
    // Surfaces are made only for textures that are loaded and have none yet, so one that got its
    // surface during the reading is not given a second. The masks below follow the same rule.
    for (int i = 0; i < module->textures().size(); ++i) {
        Texture* t = module->textures()[i];
        if (t && (t->flags() & kTextureLoaded) && !(t->flags() & kTextureHasSurface)) t->createSurface(2);
    }
    for (int i = 0; i < module->masks().size(); ++i) {
        Mask* m = module->masks()[i];
        if (m && (m->flags() & kMaskLoaded) && !(m->flags() & kMaskHasSurface)) m->createSurface();
    }
    // Chained only once it is read and has its surfaces, so the chain holds complete sets.
    resourceSetChain().push_back(std::move(module));
    return resourceSetChain().back().get();
}

// Removed one by one from the back, because clearing the vector at once would not promise the
// latest-first order.
void releaseResourceSets() {
    std::vector<std::unique_ptr<qvModule>>& chain = resourceSetChain();
    while (!chain.empty()) chain.pop_back();
}

int geometryKeyChild(int geometryDetail) {
    // Whole-number division: details 0 to 34 give child 2, 35 to 69 give 1 and 70 to 104 give 0.
    // From 105 on the child would be negative, so the detail has to stay below that.
    return 2 - geometryDetail / kGeometryDetailStep;
}

int textureSizeChild(int textureState) {
    return textureState == 0 ? 2 : textureState <= 2 ? 1 : 0;
}

void loadWorld(qvSystem& world, GameLink* link, int geometryDetail, int secondDetail) {
    SessionState& s = session();
    const GameOptions& o = gameOptions();
    const int textureState = s.texture.textureState;
    // The loading screen advances through this hook while the modules and the simulation load; it
    // is taken off again before the detail settings.
    world.setLoadProgressHook(advanceLoading);
    setGlassDrawMode(0);

    // The world left before keeps its modules until now: loaded beside
    // them, the new ones would be shadowed by the old ones' names and the
    // old base module would stay the one the view draws its sky with.
    if (world.modules()) world.unloadLeftWorld();
    loadWorldModule(world, kCommonFolder, "common", textureState);
    loadResourceSet(world, kCommonFolder, "esc", displayPixelMode());
    loadWorldModule(world, kCommonFolder, "cabines", textureState);
    loadWorldModule(world, kCommonFolder, "trucks", textureState);
    // Done once, after all the common modules are in, so that a link between two of them does not
    // depend on their loading order.
    if (const char* unresolved = NameTable::resolveLinks()) fatalError(unresolved);
    // Set before the replay panel opens or the simulation loads, so that both can find the world
    // in the session.
    s.world = &world;

    // A replay comes first: it opens its panel and loads no simulation, whatever the second test
    // would say. A session that meets neither test loads the modules alone.
    if (replayMode(o.recordingMode)) {
        if (theLoadingSteps.openReplayPanel) theLoadingSteps.openReplayPanel();
    } else if (sessionRunsSimulation(o)) {
        const std::string path = world.homePath(simulationWorldFolder(o.networkRole, networkWorldKind()));
        loadAIWorld(path.c_str(), link);
    }

    world.setLoadProgressHook(nullptr);
    if (theLoadingSteps.applyStartupPalette) theLoadingSteps.applyStartupPalette();

    selectChild("GeometryKey", geometryKeyChild(geometryDetail));
    // The sky changes at the same step as the geometry: a detail of 34 loads "sky_min_cl", 35
    // loads "sky_max_cl".
    switchOn(geometryDetail / kGeometryDetailStep ? "sky_max_cl" : "sky_min_cl");
    if (secondDetail >= 60)
        world.renderFlags &= ~kPlainFog;
    else
        world.renderFlags |= kPlainFog;
    // The two flags part at different limits. A second detail of 45 with texture state 2 gives
    // plain fog but keeps the capability; 20 gives plain fog and drops it; 80 with texture state 0
    // has no plain fog and still drops it.
    const bool noCapability = secondDetail < 30 || textureState == 0;
    if (theLoadingSteps.setRenderDetail) theLoadingSteps.setRenderDetail(secondDetail < 60, noCapability);
    selectChild("TextureSizeKey", textureSizeChild(textureState));
    if (AnmRegistry* registry = world.anmRegistry()) textureSetting(*registry, textureState);
}

std::string findTrackFile(NetHistory& history, int recordingMode, const char* typedName,
                          const char* selectedName) {
    // Cleared before the mode is looked at, so a session without a recording does not keep the
    // marks of the one before.
    history.recording = 0;
    history.playback = 0;
    if (recordingMode == kRecordNone) return {};
    // An earlier file is closed before the same history opens another, and both marks are cleared
    // again in case closing changed them.
    if (history.file) history.closeHistory();
    history.recording = 0;
    history.playback = 0;
    if (recordingMode == kRecordRecording) {
        const std::string name = recordingFileName(typedName ? typedName : "");
        if (!history.openForRecording(name.c_str())) {
            warning("The recording file does not open", 0);
            return {};
        }
        // Written straight after the opening, so the header comes before anything the session
        // records.
        history.writeHistoryHeader();
        return name;
    }
    // Reached by every mode other than none and recording, so the demo takes this path too; the
    // mode decides whether the selected name is used.
    const std::string name = replayFileName(recordingMode, selectedName ? selectedName : "");
    if (!history.openForPlayback(name.c_str())) {
        warning("The recording file does not open", 0);
        return {};
    }
    // Set only once the file is open: after a failed opening the speed and time stay as they were.
    history.replaySpeed = 1.0;
    history.replayTime = 0;
    return name;
}
