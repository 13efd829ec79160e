// The defaults of the moving bodies' world: nothing to collide with beyond
// the scene, nothing to show, nothing to trace; damage tables shown as they
// stand and roadside objects made as their kinds say.
#include "moving/moving_world.h"

#include "moving/damage_entry.h"
#include "moving/roadside_registry.h"
#include "physics/scaled_sound.h"
#include "render/node.h"

int MovingWorld::collectSharpObjects(qvNode*, const qvVector&, float, qvNode**, int) {
    return 0;
}

int MovingWorld::getSharpObjectInfo(qvNode*, SharpObjectInfo&) {
    return -1;
}

bool MovingWorld::isFallingNode(qvNode*) {
    return false;
}

int MovingWorld::getBenzoPumpState(int) {
    return -1;
}

void MovingWorld::hitPetrolPump(int, int, _MovingItem*) {}

int* MovingWorld::findAnmObject(int) {
    return nullptr;
}

void MovingWorld::treeCollision(const qvVector&, qvNode*, _MovingItem*) {}

void MovingWorld::setTreeHitCallback(TreeHitCallback) {}

bool MovingWorld::hasViewer() {
    return false;
}

qvVector MovingWorld::viewerPosition() {
    return {};
}

const char* MovingWorld::viewerRoomName() {
    return "";
}

qvMatrix MovingWorld::viewerWorldToView() {
    return identityMatrix;
}

int MovingWorld::roadTraceLevel() {
    return 0;
}

bool MovingWorld::traceView(qvMatrix&, int&, int&) {
    return false;
}

void MovingWorld::traceLine(int, int, int, int, int) {}

bool MovingWorld::prnDynamics() {
    return false;
}

int MovingWorld::recordMode() {
    return kRecordNone;
}

double MovingWorld::worldClock() {
    return 0;
}

void MovingWorld::spawnCarParts(const qvVector&, const qvVector&, const qvVector&, float, int, float, int) {}

void MovingWorld::addObjectShadow(const NodeQuery*, int, const qvVector*, float, int) {}

void* MovingWorld::findClusterObject(const char*) {
    return nullptr;
}

void MovingWorld::activateCluster(void*) {}

void MovingWorld::deactivateCluster(void*) {}

const uint8_t* MovingWorld::contactEvent(const NodeQuery&, uint32_t* eventWord, int* flag, size_t* size) {
    *eventWord = 0;
    *flag = 0;
    *size = 0;
    return nullptr;
}

int MovingWorld::vehicleOfItem(_MovingItem*) {
    return -1;
}

_MovingItem* MovingWorld::vehicleById(int) {
    return nullptr;
}

void MovingWorld::makeDamageTable(_MovingBox&) {}

void MovingWorld::showDamageTable(DamageEntry* table, int count) {
    for (int i = 0; i < count && table; ++i) setSwitchIndex(table[i].node, table[i].index);
}

_MovingItem* MovingWorld::createHostTrash(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                          const qvMatrix& placement, int aoNumber, int subtype, int form) {
    return makeHostRoadsideObject(world, room, anmObject, placement, aoNumber, subtype, form);
}

_MovingItem* MovingWorld::createGuestTrash(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                           const qvMatrix& placement, int aoNumber, int subtype, int form,
                                           int netId) {
    return makeGuestRoadsideObject(world, room, anmObject, placement, aoNumber, subtype, form, netId);
}

void MovingWorld::addScore(int, float) {}

void MovingWorld::playSound3DScaled(const char* sound, float r0, float volume, const qvVector& position) {
    ::playSound3DScaled(static_cast<SoundSource*>(findObject(sound)), r0, volume, position);
}

namespace {

MovingWorld defaultWorld;
MovingWorld* installed = nullptr;

}  // namespace

MovingWorld& movingWorld() {
    return installed ? *installed : defaultWorld;
}

void setMovingWorld(MovingWorld* world) {
    installed = world;
}
