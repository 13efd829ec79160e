// The defaults of the moving bodies' world: nothing to collide with beyond
// the scene, nothing to show, nothing to trace.
#include "moving/moving_world.h"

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

void MovingWorld::addObjectShadow(const NodeQuery*, int, _MovingItem*, int) {}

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
