// The accessors game code uses on nodes of known kinds, and the point walk
// that finds the shapes (rooms, streaming triggers) holding a point.
#include "engine/qv_object.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

int setNodeMatrix(qvNode* node, int mode, const qvMatrix& matrix) {
    if (!node || node->getType() != ntSpace) return 0;
    return static_cast<qvSpace*>(node)->setMatrix(matrix, mode);
}

void getNodeWorldMatrix(qvNode* node, qvMatrix& out) {
    if (node && node->getType() == ntSpace) static_cast<qvSpace*>(node)->worldMatrix(out);
}

void getNodeMatrix(qvNode* node, qvMatrix& out) {
    if (node && node->getType() == ntSpace) static_cast<qvSpace*>(node)->getMatrix(out);
}

int setSwitchIndex(qvNode* node, int index) {
    if (!node || node->getType() != ntCase || index < 0) return 0;
    qvCaseNode* c = static_cast<qvCaseNode*>(node);
    if (index < c->listCount()) c->index = index;
    return c->listCount();
}

int getSwitchIndex(qvNode* node) {
    if (!node || node->getType() != ntCase) return -1;
    return static_cast<qvCaseNode*>(node)->index;
}

namespace {

qvVector* positionOf(qvNode* node) {
    if (!node) return nullptr;
    switch (node->getType()) {
        case ntSpriteSet:
            return &static_cast<SpriteSetNode*>(node)->position;
        case ntSprite:
            return &static_cast<SpriteNode*>(node)->position;
        case ntLodSprite:
            return &static_cast<LodSpriteNode*>(node)->position;
        default:
            return nullptr;
    }
}

}  // namespace

qvVector* setNodePosition(qvNode* node, const qvVector& v) {
    qvVector* p = positionOf(node);
    if (p) *p = v;
    return p;
}

void getNodePosition(qvNode* node, qvVector& out) {
    if (const qvVector* p = positionOf(node)) out = *p;
}

namespace {

// The walk's state; the walk is not re-entrant.
struct PointWalk {
    qvVector point;
    PointCallback callback = nullptr;
    void* data = nullptr;
    int depth = 0;
    // The framed walk: the frame of the nodes visited (into the root's).
    FramedPointCallback framedCallback = nullptr;
    qvMatrix frame;
};

// Object references may lead back to an ancestor; a walk this deep is
// taken as such a loop.
constexpr int kMaxWalkDepth = 256;

bool pruning = true;

// The lists of `node` that the walk may enter (a superset of those it
// enters: a switch's lists are all taken, whichever is chosen now).
int walkedLists(const qvNode* node) {
    switch (node->getType()) {
        case ntSpaceGroup:
        case ntGroupNode:
        case ntRoom:
        case ntLamp:
            return 1;
        case ntSplitPlane:
        case ntVolumeSwitch:
            return 2;
        case ntCase:
            return node->listCount();
        default:
            return 0;
    }
}

// Whether the walk would find nothing below `node`: no shape node and no
// object reference on the lists it may enter. A reference counts as
// something because its object can be swapped without any list changing;
// its object's lists are judged when the walk reaches it. Deep trees are
// not judged (taken as holding something).
bool barren(qvNode* node, int depth = 0) {
    const int type = node->getType();
    if (type == ntShape || type == ntObjectRef) return false;
    const int lists = walkedLists(node);
    if (lists <= 0) return true;
    if (node->pointWalkStamp == node->subtreeStamp) return node->pointWalkBarren;
    bool empty = depth < kMaxWalkDepth;
    for (int i = 0; empty && i < lists && i < node->listCount(); ++i)
        for (qvNode* n = node->childList(i); empty && n; n = n->nextSibling()) empty = barren(n, depth + 1);
    node->pointWalkStamp = node->subtreeStamp;
    node->pointWalkBarren = empty;
    return empty;
}

void walk(PointWalk& w, qvNode* node);

void walkList(PointWalk& w, qvNode* head) {
    for (qvNode* n = head; n; n = n->nextSibling()) walk(w, n);
}

void walkInSpace(PointWalk& w, qvSpace* space, qvNode* inner, bool wholeList) {
    const qvVector saved = w.point;
    const qvMatrix savedFrame = w.frame;
    if (space) {
        qvMatrix world;
        space->worldMatrix(world);
        w.point = inverse(world).transformPoint(w.point);
        if (w.framedCallback) w.frame = multiplyMatrix(world, w.frame);
    }
    if (wholeList)
        walkList(w, inner);
    else
        walk(w, inner);
    w.point = saved;
    w.frame = savedFrame;
}

void walk(PointWalk& w, qvNode* node) {
    if (!node || w.depth >= kMaxWalkDepth) return;
    if (pruning && barren(node)) return;
    ++w.depth;
    switch (node->getType()) {
        case ntSpaceGroup: {
            SpaceGroupNode* g = static_cast<SpaceGroupNode*>(node);
            walkInSpace(w, asSpace(g->space), g->childList(0), true);
            break;
        }
        case ntGroupNode:
        case ntRoom:
        case ntLamp:
            walkList(w, node->childList(0));
            break;
        case ntSplitPlane:
            walkList(w, node->childList(0));
            walkList(w, node->childList(1));
            break;
        case ntVolumeSwitch: {
            VolumeSwitchNode* v = static_cast<VolumeSwitchNode*>(node);
            walkList(w, node->childList(v->shape.contains(w.point) ? 0 : 1));
            break;
        }
        case ntShape: {
            ShapeNode* s = static_cast<ShapeNode*>(node);
            if (s->shape.contains(w.point)) {
                if (w.framedCallback)
                    w.framedCallback(node, &s->tag, w.frame, w.data);
                else
                    w.callback(&s->tag, w.data);
            }
            break;
        }
        case ntObjectRef: {
            qvObjectRef* r = static_cast<qvObjectRef*>(node);
            // Nothing to find in the object: no need to move the point.
            if (pruning && (!r->object || barren(r->object))) break;
            walkInSpace(w, asSpace(r->space), r->object, false);
            break;
        }
        case ntCase: {
            qvCaseNode* c = static_cast<qvCaseNode*>(node);
            walkList(w, c->childList(c->selectedList()));
            break;
        }
        default:
            break;
    }
    --w.depth;
}

}  // namespace

void setPointWalkPruning(bool on) {
    pruning = on;
}

void forEachNodeAtPoint(qvNode* root, float x, float y, float z, PointCallback callback, void* data) {
    if (!callback) return;
    PointWalk w;
    w.point = qvVector(x, y, z);
    w.callback = callback;
    w.data = data;
    walk(w, root);
}

void forEachNodeAtPointFramed(qvNode* root, float x, float y, float z, FramedPointCallback callback,
                              void* data) {
    if (!callback) return;
    PointWalk w;
    w.point = qvVector(x, y, z);
    w.data = data;
    w.framedCallback = callback;
    walk(w, root);
}
