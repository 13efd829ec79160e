// Touch objects and touch bodies.
#include "moving/touch.h"

#include <cmath>

#include "engine/pos_angles.h"
#include "engine/warning_log.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"

namespace {

// The touch slot of the node kinds that have one, or null.
void** touchSlot(qvNode* node) {
    // The casts are unchecked, so each case must name a class that really matches its node type. A
    // new kind with a slot needs its own case here.
    switch (node->getType()) {
        case ntSpaceVertexPool:
        case ntVertexPool:
            return &static_cast<VertexPoolNode*>(node)->owner;
        case ntSpaceGroup:
            return &static_cast<SpaceGroupNode*>(node)->owner;
        case ntGroupNode:
            return &static_cast<qvGroupNode*>(node)->owner;
        case ntObjectRef:
            return &static_cast<qvObjectRef*>(node)->owner;
        default:
            return nullptr;
    }
}

// The space of the node kinds that are placed by one.
qvSpace* spaceOf(qvNode* node) {
    // Fewer kinds than in touchSlot: a plain vertex pool and a plain group can be touched but have
    // no space, and give null.
    switch (node->getType()) {
        case ntSpaceVertexPool:
            return asSpace(static_cast<SpaceVertexPoolNode*>(node)->space);
        case ntSpaceGroup:
            return asSpace(static_cast<SpaceGroupNode*>(node)->space);
        case ntObjectRef:
            return asSpace(static_cast<qvObjectRef*>(node)->space);
        default:
            return nullptr;
    }
}

}  // namespace

touch::touch(NetSystemBase* world_, int priority, qvNode* node) : Task(priority, "touch") {
    bindNode(node);
    world = world_;
    // Without a world the task joins no task manager, but the node is bound all the same.
    if (world) world->taskManager().add(this);
}

void touch::bindNode(qvNode* node) {
    // A null node keeps the present binding, while a node without a slot clears it.
    if (!node) return;
    void** slot = touchSlot(node);
    if (!slot) {
        boundNode = nullptr;
        return;
    }
    boundNode = node;
    *slot = this;
}

touchBody::touchBody(NetSystemBase* world_, int priority, qvNode* node, float pushFactor_)
    : touch(world_, priority, node), pushFactor(pushFactor_) {
    checkNode(node);
    touchFlags = 0;
    space = nullptr;
    fixedPoint = nullptr;
}

void touchBody::checkNode(qvNode* node) {
    bindNode(node);
    if (!node) return;
    space = spaceOf(node);
    fixedPoint = nullptr;
    // Only an object reference may lack a space, and then it must show a sprite set. Other kinds
    // without a space get no point, and their frame is the identity.
    if (!space && node->getType() == ntObjectRef) {
        qvNode* shown = static_cast<qvObjectRef*>(node)->object;
        if (!shown || shown->getType() != ntSpriteSet) fatalError("Illegel type of node for _MotionObject");
        // Points into the sprite set itself, so moving the point moves what is drawn.
        fixedPoint = &static_cast<SpriteSetNode*>(shown)->position;
    }
    module = node->module;
    // Must follow the choice of space or point, because touchMatrix reads them.
    bindMatrix = touchMatrix();
    matrixToPosAngles(bindMatrix, position[0], position[1], position[2], angles[0], angles[1], angles[2]);
    bindMatrixCopy = bindMatrix;
}

qvMatrix touchBody::touchMatrix() const {
    if (space) {
        qvMatrix m;
        space->worldMatrix(m);
        return m;
    }
    if (fixedPoint) return translationMatrix(*fixedPoint);
    return identityMatrix;
}

qvVector touchBody::touchPosition() const {
    return touchMatrix().row[3];
}

void touchBody::setTouchMatrix(const qvMatrix& matrix) {
    // A space takes the whole matrix. A point takes only the position, so any rotation is lost,
    // and with neither nothing happens.
    if (space) {
        space->setMatrix(matrix, qvSpace::kAbsolute);
        return;
    }
    if (!fixedPoint) return;
    *fixedPoint = matrix.row[3];
    if (boundNode) boundNode->centre = matrix.row[3];
}

void touchBody::contactResponse(const qvMatrix& reference, qvMatrix& matrix, const NodeQuery& contact) {
    const qvVector n = contact.hitNormal;
    // Depth is the distance travelled from the reference along the normal, whatever its sign. With
    // normal (0, 0, 1), a move from z = 0 to z = -0.25 gives 0.25 and is pushed back to 0. A move
    // of 0.05 is pushed by 0.1 × pushFactor instead.
    const float depth = std::fabs(dot(matrix.row[3] - reference.row[3], n));
    const qvVector shift = depth > kShallowContact ? n * depth : n * (kShallowContact * pushFactor);
    // The translation stands on the right, so the push is along world axes and leaves the rotation
    // alone.
    matrix = multiplyMatrix(matrix, translationMatrix(shift));
    setTouchMatrix(matrix);
}
