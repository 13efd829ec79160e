// The accessors game code uses on nodes of known kinds, and the point walk
// that finds the shapes (rooms, streaming triggers) holding a point.
#include <cstdint>
#include <unordered_map>
#include <vector>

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

// What the walk keeps of a long list: the members it would enter, in list
// order. A reference is kept with the object it showed when that object
// held nothing; while it shows that object, the object is passed by as
// long as its own stamp says it still holds nothing. The cache goes out of
// date with any change of the group's own lists (which also keeps a member
// that left from being visited) and with anything joining below the group
// (or, should the group go and another be made at its address) by the
// group's stamps: a change in another group's lists leaves it standing.
// A room holding many moving bodies is walked once per body and frame: the
// walk then visits the few members that can hold something instead of
// every body's reference.
struct ListMember {
    qvNode* node;
    qvNode* object;  // a reference's object when it was judged to hold nothing
};
struct CachedLists {
    uint64_t listsStamp = 0;
    uint64_t groupStamp = 0;
    std::vector<ListMember> members;
    std::vector<uint32_t> listStart;  // members of list i: [listStart[i], listStart[i + 1])
};

// Shorter lists are walked as they stand: a look-up would cost more.
constexpr int kCachedListLength = 8;
// Groups that went leave their entries behind; the table is emptied
// before a walk once it holds this many.
constexpr size_t kMostCachedGroups = 1024;

thread_local std::unordered_map<const qvNode*, CachedLists> cachedLists;

bool longList(const qvNode* node, int lists) {
    int length = 0;
    for (int i = 0; i < lists && i < node->listCount(); ++i)
        for (qvNode* n = node->childList(i); n; n = n->nextSibling())
            if (++length >= kCachedListLength) return true;
    return false;
}

void fillCache(CachedLists& c, qvNode* node, int lists) {
    c.members.clear();
    c.listStart.clear();
    for (int i = 0; i < lists; ++i) {
        c.listStart.push_back(static_cast<uint32_t>(c.members.size()));
        for (qvNode* n = i < node->listCount() ? node->childList(i) : nullptr; n; n = n->nextSibling()) {
            if (n->getType() == ntObjectRef) {
                qvNode* object = static_cast<qvObjectRef*>(n)->object;
                const bool holdsNothing = object && barren(object);
                c.members.push_back({n, holdsNothing ? object : nullptr});
            } else if (!barren(n)) {
                c.members.push_back({n, nullptr});
            }
        }
    }
    c.listStart.push_back(static_cast<uint32_t>(c.members.size()));
    c.listsStamp = node->listsStamp;
    c.groupStamp = node->subtreeStamp;
}

// The members of list `list` of `node` the walk would enter, or null when
// the list is walked as it stands (no pruning, short lists, a list the
// node does not have). An entry is never dropped during a walk: a loop
// over its members may still be reading it.
const CachedLists* membersOf(qvNode* node, int list) {
    const int lists = walkedLists(node);
    if (!pruning || list < 0 || list >= lists || !longList(node, lists)) return nullptr;
    CachedLists& c = cachedLists[node];
    if (c.listsStamp != node->listsStamp || c.groupStamp != node->subtreeStamp) fillCache(c, node, lists);
    return &c;
}

void startWalk() {
    if (cachedLists.size() > kMostCachedGroups) cachedLists.clear();
}

// Walks list `list` of `node`. The members are read by index: a callback
// that changed the lists may have the cache refilled under the loop.
void walkListOf(PointWalk& w, qvNode* node, int list) {
    const CachedLists* c = membersOf(node, list);
    if (!c) {
        walkList(w, node->childList(list));
        return;
    }
    for (size_t k = c->listStart[list]; k < c->listStart[list + 1] && k < c->members.size(); ++k) {
        const ListMember m = c->members[k];
        if (m.object && static_cast<qvObjectRef*>(m.node)->object == m.object && barren(m.object)) continue;
        walk(w, m.node);
    }
}

// Walks `inner` (with `wholeList`, list 0 of the group `inner`) with the
// point taken into the space.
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
        walkListOf(w, inner, 0);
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
            walkInSpace(w, asSpace(g->space), g, true);
            break;
        }
        case ntGroupNode:
        case ntRoom:
        case ntLamp:
            walkListOf(w, node, 0);
            break;
        case ntSplitPlane:
            walkListOf(w, node, 0);
            walkListOf(w, node, 1);
            break;
        case ntVolumeSwitch: {
            VolumeSwitchNode* v = static_cast<VolumeSwitchNode*>(node);
            walkListOf(w, node, v->shape.contains(w.point) ? 0 : 1);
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
            walkListOf(w, c, c->selectedList());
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
    startWalk();
    walk(w, root);
}

void forEachNodeAtPointFramed(qvNode* root, float x, float y, float z, FramedPointCallback callback,
                              void* data) {
    if (!callback) return;
    PointWalk w;
    w.point = qvVector(x, y, z);
    w.data = data;
    w.framedCallback = callback;
    startWalk();
    walk(w, root);
}
