// The game's answers to the moving bodies.
#include "game/game_moving_world.h"

#include <algorithm>
#include <cstring>

#include "game/game_hooks.h"
#include "game/game_world.h"
#include "game/score_counters.h"
#include "game/sharp_objects.h"
#include "game/truck_settings.h"
#include "game/world_event_dispatch.h"
#include "game/world_event_services.h"
#include "render/node.h"
#include "render/overlay.h"
#include "vehicles/vehicle.h"
#include "viewer/viewer.h"

namespace {

// The sphere flag of a spike strip's event type.
constexpr int kSharpSpheres = 1;

// The index of the node in the last spike-strip query, -1 when it is not
// there.
int lastQueryIndex(const qvNode* node) {
    // Searches the list kept by the latest collectSharpObjects query, so an index holds only until
    // the next query replaces that list.
    int count = 0;
    qvNode* const* nodes = collectedSharpObjects(&count);
    for (int i = 0; i < count; ++i)
        if (nodes[i] == node) return i;
    return -1;
}

}  // namespace

int GameMovingWorld::collectSharpObjects(qvNode* room, const qvVector& point, float radius, qvNode** out,
                                         int capacity) {
    int count = 0;
    qvNode* const* nodes = ::collectSharpObjects(room, point.x, point.y, point.z, radius, &count);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With 12 strips found and a capacity of 8, the first 8 are copied and 8 is returned; a
    // negative capacity copies none.
    count = std::clamp(count, 0, std::max(capacity, 0));
    std::copy(nodes, nodes + count, out);
    return count;
}

// Works only for a node from the latest collectSharpObjects query, since the strip is looked up by
// its index there. On -1 the caller's info is left untouched.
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
    // Cleared first, so a strip without parameters does not keep the event of an earlier call.
    info = SharpObjectInfo{};
    // Points beyond kMaxPoints are dropped, and the return value is this capped count.
    info.pointCount = std::min(count, SharpObjectInfo::kMaxPoints);
    std::copy(points, points + info.pointCount, info.points);
    info.spheres = type == kSharpSpheres ? 1 : 0;
    info.radius = static_cast<float>(value);
    info.node = space;
    // The strip's event: its first word after the reach, then its data.
    if (params && paramCount > 0) {
        info.hasEvent = 1;
        info.eventWord = params[0];
        // Points into the strip's own parameters without copying them, so it must not be used
        // after they are gone. With paramCount 3, the first word is eventWord and the other two
        // make 8 bytes of data.
        info.eventData = reinterpret_cast<const uint8_t*>(params + 1);
        info.eventDataSize = static_cast<size_t>(paramCount - 1) * sizeof(uint32_t);
    }
    return info.pointCount;
}

int GameMovingWorld::getBenzoPumpState(int station) {
    return ::getBenzoPumpState(station);
}

void GameMovingWorld::hitPetrolPump(int station, int pump, _MovingItem* hitter) {
    _Vehicle* truck = theViewer ? theViewer->liveVehicle() : nullptr;
    // True only when the hitting item belongs to the vehicle the viewer has now; with no viewer,
    // vehicle or hitter it is false.
    const bool byTruck = truck && hitter && findVehicleOfItem(hitter) == truck;
    ::hitPetrolPump(station, pump, byTruck, worldEventServices());
}

bool GameMovingWorld::prnDynamics() {
    return truckSettings().prnDynamics != 0;
}

int GameMovingWorld::roadTraceLevel() {
    return truckSettings().traceRoad;
}

int GameMovingWorld::recordMode() {
    auto mode = gameHooks().recordMode;
    // An empty hook counts as no recording.
    return mode ? mode() : kRecordNone;
}

double GameMovingWorld::worldClock() {
    GameWorld* world = gameWorld();
    return world ? world->totalTime : 0;
}

// The names "..._car_cl" are the clusters the modules' overlays define;
// they join the name table as overlay items.
void* GameMovingWorld::findClusterObject(const char* name) {
    // The result travels as an untyped handle that activateCluster and deactivateCluster cast back
    // to OverlayItem, so only handles from here may be passed to them; null is ignored there.
    return findObject(name);
}

void GameMovingWorld::activateCluster(void* cluster) {
    if (cluster) static_cast<OverlayItem*>(cluster)->load();
}

void GameMovingWorld::deactivateCluster(void* cluster) {
    if (cluster) static_cast<OverlayItem*>(cluster)->unload();
}

// The vehicle id is not used: the points go to the one set of counters.
void GameMovingWorld::addScore(int, float points) {
    ::addScore(points);
}

void installGameMovingWorld() {
    // Static, as setMovingWorld receives its address and the object has to outlive this call.
    static GameMovingWorld world;
    setMovingWorld(&world);
}
