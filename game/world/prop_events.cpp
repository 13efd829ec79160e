// The props as the world events and the game-state messages reach them.
#include "game/world/prop_events.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/blast_notices.h"
#include "effects/blast_processes.h"
#include "effects/puff_start.h"
#include "engine/anm_registry.h"
#include "engine/matrix.h"
#include "engine/task_manager.h"
#include "game/session/prop_records.h"
#include "game/session/world_objects.h"
#include "game/world/game_world.h"
#include "game/world/mine_contacts.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node.h"

namespace {

constexpr int kPropIdsPerClass = 1000;
constexpr int kPropTaskPriority = 10;

AnmObject* registryObject(int objectId) {
    GameWorld* world = gameWorld();
    AnmRegistry* registry = world ? world->anmRegistry() : nullptr;
    return registry ? registry->getObject(objectId) : nullptr;
}

// The prop's own node of the world module, found by its record's name.
qvNode* propNode(const SessionProp& prop) {
    const std::string& name = prop.record().nodeName;
    return name.empty() ? nullptr : findNodeIn(nullptr, name.c_str());
}

// The world matrix of a prop's node: its reference's space (identity when
// it has none).
qvMatrix placeOf(qvNode* node) {
    qvMatrix m = identityMatrix;
    if (node && node->getType() == ntObjectRef) getNodeWorldMatrix(static_cast<qvObjectRef*>(node)->space, m);
    return m;
}

qvNode* propRoomOf(qvNode* node) {
    for (qvNode* n = node; n; n = n->parent)
        if (n->getType() == ntRoom) return n;
    return nullptr;
}

// The station travels through the blast as its id, never as a pointer: the
// station may unload while its pumps burn.
void* stationToken(int objectId) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(objectId));
}

int pumpReport(int pump, int status, void* station) {
    SessionProp* prop = loadedProp(static_cast<int>(reinterpret_cast<intptr_t>(station)));
    // Without its station a pump is refused: nothing is left to blow.
    if (!prop) return 1;
    return prop->pumpEvent(pump, status);
}

// Runs the props set going once per frame until each rests; a prop that
// unloaded meanwhile is dropped. Each frame it first holds the laid mines
// against the vehicles' wheels.
class PropTask : public Task {
public:
    PropTask() : Task(kPropTaskPriority, "props") {}
    ~PropTask() override;

    void add(int objectId) {
        if (std::find(ids_.begin(), ids_.end(), objectId) == ids_.end()) ids_.push_back(objectId);
    }

    void run() override {
        reportMineContacts();
        std::erase_if(ids_, [](int id) {
            SessionProp* prop = loadedProp(id);
            if (!prop) return true;
            const bool going = prop->run();
            return !going || (prop->kind() == kClassRadar && prop->state() == 0);
        });
        activate(1);
    }

private:
    std::vector<int> ids_;
};

PropTask* theTask = nullptr;

PropTask::~PropTask() {
    if (theTask == this) theTask = nullptr;
}

double worldTime() {
    GameWorld* world = gameWorld();
    return world ? world->totalTime : 0.0;
}

}  // namespace

SessionProp* loadedProp(int objectId) {
    return propOf(registryObject(objectId));
}

bool takePropState(int objectId, int state, bool unloadedToo) {
    AnmObject* object = registryObject(objectId);
    if (!object) return false;
    if (SessionProp* prop = propOf(object)) {
        prop->setState(state, false);
        return true;
    }
    const int kind = objectId / kPropIdsPerClass;
    if (!unloadedToo || kind == kClassRadar) return false;
    PropRecord record;
    if (!readPropRecord(object->data.data(), object->data.size(), record)) return false;
    record.state = state;
    object->data = writePropRecord(record);
    return true;
}

bool propPlace(int objectId, qvVector& at) {
    SessionProp* prop = loadedProp(objectId);
    qvNode* node = prop ? propNode(*prop) : nullptr;
    if (!node) return false;
    at = placeOf(node).row[3];
    return true;
}

void explodeMine(int objectId) {
    SessionProp* prop = loadedProp(objectId);
    GameWorld* world = gameWorld();
    if (!prop || prop->kind() != kClassMine || !world) return;
    qvNode* node = propNode(*prop);
    if (!node) return;
    startPuffEffect(world, propRoomOf(node), placeOf(node).row[3], "mineExplose", "mineSound");
}

void activateProp(int objectId) {
    SessionProp* prop = loadedProp(objectId);
    if (!prop) return;
    prop->restartAt(worldTime());
    if (theTask) theTask->add(objectId);
}

void startPetrolBlast(int objectId, int pump) {
    SessionProp* prop = loadedProp(objectId);
    if (!prop || prop->kind() != kClassPetrol) return;
    startBenzoBlast(placeOf(propNode(*prop)), pump, pumpReport, stationToken(objectId));
}

void startPropTask() {
    GameWorld* world = gameWorld();
    if (!world) return;
    theTask = new PropTask();
    world->tasks().add(theTask);
    theTask->activate(1);
}
