// The terrain's questions to the game's world room.
#include "game/links/game_terrain_host.h"

#include <memory>
#include <vector>

#include "game/world/game_world.h"
#include "terrain/terrain_host.h"
#include "terrain/terrain_render_target.h"

namespace {

// One drawing target per render context that drew the terrain (the room's
// and the mirrors'), kept until the world ends: the views own their
// contexts and live through the whole session.
struct ContextTarget {
    RenderContext* context;
    std::unique_ptr<RenderContextTarget> target;
};
std::vector<ContextTarget>& targets() {
    static std::vector<ContextTarget> list;
    return list;
}

bool roomCamera(qvMatrix& camera) {
    GameWorld* room = gameWorld();
    if (!room) return false;
    camera = room->cameraMatrix();
    return true;
}

bool isMainView(RenderContext* context) {
    GameWorld* room = gameWorld();
    return room && context && context == room->renderContext();
}

TerrainDrawTarget* drawTarget(RenderContext* context) {
    if (!context) return nullptr;
    for (ContextTarget& t : targets())
        if (t.context == context) return t.target.get();
    targets().push_back({context, std::make_unique<RenderContextTarget>(*context)});
    return targets().back().target.get();
}

}  // namespace

void installGameTerrainHost() {
    targets().clear();
    TerrainHost host;
    host.roomCamera = roomCamera;
    host.isMainView = isMainView;
    host.drawTarget = drawTarget;
    setTerrainHost(host);
}

void uninstallGameTerrainHost() {
    setTerrainHost(TerrainHost{});
    targets().clear();
}
