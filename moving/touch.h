// The engine objects a moving body is built from. A `touch` is a task bound
// to a scene node: the node's touch slot (its owner field) points back at
// it, so whoever touches the node finds the object. The touch body adds the
// node's frame, a space or a fixed point, and the answer to a contact: the
// body is pushed out along the contact's normal.
#pragma once

#include "engine/matrix.h"
#include "engine/task_manager.h"
#include "net/system_view.h"

class qvNode;
class qvSpace;
class qvModule;
struct NodeQuery;

class touch : public Task {
public:
    touch(NetSystemBase* world, int priority, qvNode* node);

    // Binds a node whose kind has a touch slot (2, 3, 4, 5 and 17): the slot
    // points here; any other node leaves the object unbound.
    void bindNode(qvNode* node);
    // Called when something touches the bound node; nothing here.
    virtual void touchHook() {}

    qvNode* boundNode = nullptr;
    NetSystemBase* world = nullptr;
};

class touchBody : public touch {
public:
    // Bits of touchFlags set on the copies another station drives.
    static constexpr int kReplicaFlags = 1 | 4;
    // Contacts shallower than this push by a tenth of the push factor.
    static constexpr float kShallowContact = 0.1f;

    touchBody(NetSystemBase* world, int priority, qvNode* node, float pushFactor);

    // Binds the node and takes its frame: the space of a node of kind 2, 4
    // or 17, or the point a kind-17 node without a space shows (any other
    // object there is fatal).
    void checkNode(qvNode* node);
    // The frame's world matrix: the space's, or a translation to the point.
    qvMatrix touchMatrix() const;
    qvVector touchPosition() const;
    // Places the frame: the space's matrix, or the point (and the centre of
    // the bound node's bounding sphere) at the matrix's position.
    void setTouchMatrix(const qvMatrix& matrix);
    // Pushes `matrix` out of a contact: by its depth along the normal when
    // that is more than 0.1, else by a tenth of the push factor.
    virtual void contactResponse(const qvMatrix& reference, qvMatrix& matrix, const NodeQuery& contact);

    float pushFactor = 0;
    qvSpace* space = nullptr;
    qvVector* fixedPoint = nullptr;
    qvModule* module = nullptr;
    qvMatrix bindMatrix;
    qvMatrix bindMatrixCopy;
    double position[3] = {0, 0, 0};
    double angles[3] = {0, 0, 0};
    int touchFlags = 0;
};
