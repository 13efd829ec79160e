// The game's answers to the moving bodies.
#include "game/world/game_moving_world.h"

#include <algorithm>
#include <cstring>

#include "effects/projected_shadows.h"
#include "effects/spawners.h"
#include "engine/anm_registry.h"
#include "game/app/game_hooks.h"
#include "game/app/truck_settings.h"
#include "game/session/world_objects.h"
#include "game/world/game_trees.h"
#include "game/world/game_world.h"
#include "game/world/sharp_objects.h"
#include "game/world/world_event_dispatch.h"
#include "game/world/world_event_services.h"
#include "moving/moving_box.h"
#include "render/camera.h"
#include "render/collision_shape.h"
#include "render/node.h"
#include "render/overlay.h"
#include "terrain/trees.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_damage.h"
#include "viewer/viewer.h"

namespace {

// The sphere flag of a spike strip's event type.
constexpr int kSharpSpheres = 1;

// The index of the node in the last spike-strip query, -1 when it is not
// there.
int lastQueryIndex(const qvNode* node) {
    // The sharp-object query keeps its latest results in one list and addresses them by index, so
    // a node is looked up here by pointer. The index holds only until another query replaces that
    // list.
    int count = 0;
    qvNode* const* nodes = collectedSharpObjects(&count);
    for (int i = 0; i < count; ++i)
        if (nodes[i] == node) return i;
    return -1;
}

}  // namespace

// Nodes copied to `out` can be resolved by getSharpObjectInfo only while this is the last query,
// so ask for their info before collecting again.
int GameMovingWorld::collectSharpObjects(qvNode* room, const qvVector& point, float radius, qvNode** out,
                                         int capacity) {
    int count = 0;
    qvNode* const* nodes = ::collectSharpObjects(room, point.x, point.y, point.z, radius, &count);
    // The upper limit is raised to at least 0 because std::clamp needs its limits in order. With
    // 12 strips found and a capacity of 8, the first 8 are copied; a negative capacity copies
    // none.
    count = std::clamp(count, 0, std::max(capacity, 0));
    std::copy(nodes, nodes + count, out);
    return count;
}

// Returns the number of points written to `info`, or -1 when the node is not in the last query or
// has no points; `info` is then left as it was.
int GameMovingWorld::getSharpObjectInfo(qvNode* sharpObject, SharpObjectInfo& info) {
    const int index = lastQueryIndex(sharpObject);
    const qvVector* points = nullptr;
    int type = 0, paramCount = 0;
    double value = 0;
    const uint32_t* params = nullptr;
    qvNode* space = nullptr;
    const int count =
        index < 0 ? -1 : ::getSharpObjectInfo(index, &points, &type, &value, &params, &paramCount, &space);
    if (count < 0 || !points) return -1;
    // Resetting first keeps a reused `info` from carrying over the event or tree of the previous
    // object, since those fields are set below only when they apply.
    info = SharpObjectInfo{};
    // Points beyond kMaxPoints are dropped, and the capped number is also what the method returns.
    info.pointCount = std::min(count, SharpObjectInfo::kMaxPoints);
    std::copy(points, points + info.pointCount, info.points);
    info.spheres = type == kSharpSpheres ? 1 : 0;
    info.radius = static_cast<float>(value);
    info.node = space;
    // The strip's event: its first word after the reach, then its data.
    if (params && paramCount > 0) {
        // With a paramCount of 4, params[0] is the event word and the other three words make 12
        // bytes of data. eventData points into the query's own words, not into a copy, so `info`
        // does not own it.
        info.hasEvent = 1;
        info.eventWord = params[0];
        info.eventData = reinterpret_cast<const uint8_t*>(params + 1);
        info.eventDataSize = static_cast<size_t>(paramCount - 1) * sizeof(uint32_t);
    }
    // A tree's collision node names its tree instead of carrying data.
    if (const auto* tree = dynamic_cast<const SharpTreeNode*>(sharpObject); tree && tree->tree) {
        // This replaces any event taken from the parameters above. The kind goes in the low 16
        // bits and the value above them: kind 2 with value 3 gives 0x00030002.
        info.hasEvent = 1;
        info.eventWord = static_cast<uint32_t>(tree->eventKind) | static_cast<uint32_t>(tree->eventValue)
                                                                      << 16;
        info.eventData = nullptr;
        info.eventDataSize = 0;
        info.treeNode = tree->tree;
    }
    return info.pointCount;
}

// The search runs a query of its own and so replaces the last one. A caller walking earlier
// results must be done with getSharpObjectInfo before calling this.
bool GameMovingWorld::isFallingNode(qvNode* node) {
    if (!node) return false;
    // The sharp objects within reach of the node's place, in its room.
    qvMatrix placed = identityMatrix;
    getNodeWorldMatrix(node, placed);
    const qvVector at = placed.row[3];
    qvNode* found[kMaxSharpObjects];
    const int count = collectSharpObjects(node->root(), at, 0, found, kMaxSharpObjects);
    for (int i = 0; i < count; ++i) {
        SharpObjectInfo info;
        // The collected nodes are the sharp objects themselves, while info.node is the space that
        // places them, so the comparison has to go through the info.
        if (getSharpObjectInfo(found[i], info) >= 0 && info.node == node) return true;
    }
    return false;
}

int GameMovingWorld::getBenzoPumpState(int station) {
    return ::getBenzoPumpState(station);
}

void GameMovingWorld::hitPetrolPump(int station, int pump, _MovingItem* hitter) {
    _Vehicle* truck = theViewer ? theViewer->liveVehicle() : nullptr;
    // Only a hitter that belongs to the viewer's live vehicle counts as the truck. Without a
    // viewer, a live vehicle or a hitter the pump is still hit, with byTruck false.
    const bool byTruck = truck && hitter && findVehicleOfItem(hitter) == truck;
    ::hitPetrolPump(station, pump, byTruck, worldEventServices());
}

// Null when there is no world or the id does not lead to a prop, so the result must be checked
// before use.
int* GameMovingWorld::findAnmObject(int id) {
    AnmRegistry* registry = gameWorldRegistry();
    SessionProp* prop = registry ? propOf(registry->getObject(id)) : nullptr;
    return prop ? prop->stateWord() : nullptr;
}

void GameMovingWorld::treeCollision(const qvVector& impulse, qvNode* tree, _MovingItem*) {
    swayTree(impulse, tree);
}

bool GameMovingWorld::hasViewer() {
    return gameWorld() != nullptr;
}

// Without a world this returns a default vector, which a caller cannot tell from a real position;
// hasViewer makes that distinction.
qvVector GameMovingWorld::viewerPosition() {
    GameWorld* room = gameWorld();
    return room ? room->cameraMatrix().row[3] : qvVector();
}

// The world, its camera, the camera's root and the root's name may each be missing. The result is
// never null, so it can be compared as a string directly.
const char* GameMovingWorld::viewerRoomName() {
    GameWorld* room = gameWorld();
    qvCamera* camera = room ? room->camera() : nullptr;
    const char* name = camera && camera->root ? camera->root->getName() : nullptr;
    return name ? name : "";
}

qvMatrix GameMovingWorld::viewerWorldToView() {
    GameWorld* room = gameWorld();
    return room ? room->viewMatrix() : identityMatrix;
}

// When this returns false the three outputs have not been written.
bool GameMovingWorld::traceView(qvMatrix& camera, int& width, int& height) {
    GameWorld* room = gameWorld();
    const ViewSurface* surface = room ? room->surface() : nullptr;
    if (!surface) return false;
    camera = room->cameraMatrix();
    width = surface->width();
    height = surface->height();
    return true;
}

void GameMovingWorld::traceLine(int x0, int y0, int x1, int y1, int colour) {
    GameWorld* room = gameWorld();
    if (ViewSurface* surface = room ? room->surface() : nullptr)
        surface->drawLineOpaque(x0, y0, x1, y1, colour);
}

void GameMovingWorld::spawnCarParts(const qvVector& point, const qvVector& direction,
                                    const qvVector& velocity, float speed, int count, float size, int flag) {
    ::spawnCarParts(point, direction, velocity, speed, count, size, flag != 0);
}

void GameMovingWorld::addObjectShadow(const NodeQuery* contacts, int count, const qvVector* footprint,
                                      float factor, int flag) {
    ::addObjectShadow(contacts, count, footprint, factor, flag);
}

bool GameMovingWorld::prnDynamics() {
    return truckSettings().prnDynamics != 0;
}

int GameMovingWorld::roadTraceLevel() {
    return truckSettings().traceRoad;
}

int GameMovingWorld::recordMode() {
    auto mode = gameHooks().recordMode;
    return mode ? mode() : kRecordNone;
}

double GameMovingWorld::worldClock() {
    GameWorld* world = gameWorld();
    return world ? world->totalTime : 0;
}

// The names "..._car_cl" are the clusters the modules' overlays define;
// they join the name table as overlay items.
void* GameMovingWorld::findClusterObject(const char* name) {
    return findObject(name);
}

// The pointer must come from an overlay item, since a cast from void* cannot check its type. Null
// is ignored, so the result of a failed findClusterObject may be passed straight on.
void GameMovingWorld::activateCluster(void* cluster) {
    if (cluster) static_cast<OverlayItem*>(cluster)->load();
}

void GameMovingWorld::deactivateCluster(void* cluster) {
    if (cluster) static_cast<OverlayItem*>(cluster)->unload();
}

const uint8_t* GameMovingWorld::contactEvent(const NodeQuery& contact, uint32_t* eventWord, int* flag,
                                             size_t* size) {
    // A contact without a tag gives word 0, flag 0, size 0 and a null result. Three data words
    // give a size of 12 bytes, and a negative word count is taken as 0. The returned bytes stay
    // owned by the tag.
    const TagRecord* tag = contact.hitTag;
    *eventWord = tag ? static_cast<uint32_t>(tag->code) : 0;
    *flag = tag ? tag->value : 0;
    *size = tag && tag->words ? static_cast<size_t>(std::max(tag->wordCount, 0)) * sizeof(uint32_t) : 0;
    return *size ? reinterpret_cast<const uint8_t*>(tag->words.get()) : nullptr;
}

int GameMovingWorld::vehicleOfItem(_MovingItem* item) {
    _Vehicle* vehicle = findVehicleOfItem(item);
    return vehicle ? vehicle->netId : -1;
}

_MovingItem* GameMovingWorld::vehicleById(int id) {
    // Walks the vehicle list from its start and returns the first match; an id that no vehicle
    // carries gives null.
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v))
        if (v->netId == id) return v;
    return nullptr;
}

void GameMovingWorld::makeDamageTable(_MovingBox& box) {
    ::makeDamageTable(&box.damageTable, &box.nDamageEntries);
}

// The vehicle id is not passed on: the hook receives the points alone.
void GameMovingWorld::scoreCallback(int, float points) {
    if (auto addScore = gameHooks().addScore) addScore(points);
}

GameMovingWorld& gameMovingWorld() {
    // Built on the first call and the same object from then on, so a tree-hit callback stored on
    // it is found again by the tree felling.
    static GameMovingWorld world;
    return world;
}

void installGameMovingWorld() {
    setMovingWorld(&gameMovingWorld());
    installTreeFelling();
}
