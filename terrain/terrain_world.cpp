// The game world's terrain and its hooks.
#include "terrain/terrain_world.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "platform/fs.h"
#include "render/collision_shape.h"
#include "render/node.h"
#include "render/node_query.h"
#include "render/render_context.h"
#include "terrain/terrain_render_target.h"

namespace {

// Owns the game world's single terrain and ties it to the scene. Starting a world registers the
// hooks, opens the height files and builds the terrain; loading a matching module then supplies
// materials and a first view. From there the generator hook follows the camera and draws, while
// the collision hook answers queries. All of them share this host and the terrain pointer, and the
// hooks return early while no terrain exists.
TerrainHost host;
std::unique_ptr<Terrain> terrain;

// What a terrain hit reports: the surface record (1, 10, 0, no words) and
// the kind of geometry hit.
TagRecord groundTag() {
    TagRecord tag;
    tag.code = 1;
    tag.value = 10;
    tag.wordCount = 0;
    return tag;
}
// Hits hand out pointers to this tag and the shape below, so both have static storage and are
// shared by all queries.
TagRecord terrainTag = groundTag();
CollisionShape terrainShape(skTerrain);

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// False when no room camera is known.
bool roomCamera(qvVector& position, qvVector& direction, qvVector& up) {
    qvMatrix camera;
    // A host without the callback and a callback answering false count alike, and the three
    // outputs stay untouched.
    if (!host.roomCamera || !host.roomCamera(camera)) return false;
    terrainCameraOf(camera, position, direction, up);
    return true;
}

}  // namespace

void setTerrainHost(const TerrainHost& h) {
    host = h;
}

const TerrainHost& terrainHost() {
    return host;
}

Terrain* gameTerrain() {
    return terrain.get();
}

void terrainCameraOf(const qvMatrix& camera, qvVector& position, qvVector& direction, qvVector& up) {
    // Row 3 of the matrix holds the position. Up is the world's vertical, so a camera's roll is
    // dropped.
    position = camera.row[3];
    direction = rotate(unitY, camera);
    up = unitZ;
}

void startTerrainWorld(bool networkWorld) {
    // The table stores plain pointers, so whoever looks a hook up must cast it back to its exact
    // signature.
    NameTable::define("$$GeneratorOfTerrain", reinterpret_cast<void*>(&terrainGeneratorHook));
    NameTable::define("$$CollisionOfTerrain", reinterpret_cast<void*>(&terrainCollisionHook));
    static constexpr const char* kNames[kTerrainFileCount] = {"terrain0.raw", "terrain1.raw", "terrain2.raw"};
    const std::string folder = networkWorld ? "MTR\\" : "ENV\\";
    // Owns the streams and closes them on return; the entries in files only borrow them.
    std::unique_ptr<std::FILE, FileCloser> open[kTerrainFileCount];
    TerrainFile files[kTerrainFileCount];
    for (int k = 0; k < kTerrainFileCount; ++k) {
        files[k].path = folder + kNames[k];
        open[k].reset(platform::openFile(files[k].path, "rb"));
        if (!open[k]) fatalError(files[k].path.c_str(), " not found");
        files[k].stream = open[k].get();
    }
    // Comes before the new terrain is built, so the old one gets its release() call and the two
    // never exist together.
    endGameWorld();
    terrain = std::make_unique<Terrain>(qvVector(kWorldTerrainX, kWorldTerrainY, 0), kWorldTerrainSize,
                                        kWorldTerrainSize, files, kTerrainFileCount, networkWorld);
}

void endGameWorld() {
    // Makes repeated calls harmless, as reset() below leaves the pointer null.
    if (!terrain) return;
    terrain->release();
    terrain.reset();
}

void onTerrainModuleLoaded(const char* moduleName) {
    if (!terrain || !moduleName || (std::strcmp(moduleName, "aa") != 0 && std::strcmp(moduleName, "tr") != 0))
        return;
    // The casts check nothing, so these names must belong to material records.
    MaterialRecord* materials[3] = {static_cast<MaterialRecord*>(findObject("ter000")),
                                    static_cast<MaterialRecord*>(findObject("ter050")),
                                    static_cast<MaterialRecord*>(findObject("ter100"))};
    terrain->setMaterials(materials, 3);
    qvVector position, direction, up;
    // Without a room camera the view starts at the origin, looking along +y.
    if (!roomCamera(position, direction, up)) terrainCameraOf(identityMatrix, position, direction, up);
    terrain->initView(position, direction, up);
}

int terrainGeneratorHook(int flags, RenderContext* context, qvNode* node) {
    (void)flags;
    (void)node;
    if (!terrain) return 1;
    qvVector position, direction, up;
    qvMatrix camera;
    // When the camera is unknown, the terrain is still updated, with the view it had before.
    if (host.roomCamera && host.roomCamera(camera)) {
        // The terrain lies in the frame of the node that draws it: a world
        // may place that node under a space, so the camera is taken into it.
        if (context) camera = multiplyMatrix(camera, inverse(context->worldTop()));
        terrainCameraOf(camera, position, direction, up);
        terrain->setView(position, direction, up);
    }
    // Without the callback every view counts as the main one.
    const bool mainView = !host.isMainView || host.isMainView(context);
    if (host.drawTarget) {
        terrain->update(host.drawTarget(context), mainView);
    } else if (context) {
        // This target lives only for the call, so the terrain must not keep its address.
        RenderContextTarget target(*context);
        terrain->update(&target, mainView);
    } else {
        terrain->update(nullptr, mainView);
    }
    return 1;
}

int terrainCollisionHook(int flags, NodeQuery& query, qvNode* node) {
    (void)flags;
    (void)node;
    if (!terrain) return 0;
    // The segment is given in the node's own frame. The tag and shape are filled in only after a
    // hit.
    if (!terrain->intersectSegment(query.localStart(), query.localEnd(), query.radius, query.hitPoint,
                                   query.hitNormal))
        return 0;
    query.hitTag = &terrainTag;
    query.hitShape = &terrainShape;
    return kCollideHit;
}
