// The spike-strip query.
#include "game/world/sharp_objects.h"

#include <bit>
#include <cstring>
#include <set>
#include <unordered_map>

#include "engine/matrix.h"
#include "engine/warning_log.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node.h"

namespace {

// The shape code of a spike strip's zone.
constexpr int kSharpShape = skPolyline;
// A reference node with this flag is not walked into.
constexpr uint8_t kReferenceNotWalked = 0x10;
// References can point at each other: an object already being walked is
// not entered again, and the walk goes no deeper than this.
constexpr int kDeepestWalk = 64;

struct SharpQuery {
    qvVector point;
    float radius = 0;
    int count = 0;
    qvNode* nodes[kMaxSharpObjects] = {};
    qvNode* spaces[kMaxSharpObjects] = {};
};

SharpQuery query;

// The referenced objects on the way from the root to the current node.
const qvNode* referencePath[kDeepestWalk + 1];
int referenceDepth = 0;

bool beingWalked(const qvNode* object) {
    for (int i = 0; i < referenceDepth; ++i)
        if (referencePath[i] == object) return true;
    return false;
}

std::set<const qvNode*>& warnedNodes() {
    static std::set<const qvNode*> nodes;
    return nodes;
}

bool hasSharpName(const qvNode* node) {
    const char* name = node->getName();
    return name && name[0] == 's' && std::strncmp(name, "sharp", 5) == 0;
}

bool isSharp(const qvNode* node) {
    if (node->getType() != ntShape || !hasSharpName(node)) return false;
    const ShapeNode* shape = static_cast<const ShapeNode*>(node);
    return shape->shape.kind == kSharpShape && shape->shape.count > 0 && shape->shape.points;
}

qvNode* spaceOf(const qvNode* node, qvNode* referenceSpace) {
    const qvGroup* parent = node->parent;
    if (parent && parent->getType() == ntSpaceGroup)
        return asSpace(static_cast<const SpaceGroupNode*>(static_cast<const qvNode*>(parent))->space);
    return referenceSpace;
}

void consider(qvNode* node, qvNode* referenceSpace) {
    const ShapeNode* shape = static_cast<const ShapeNode*>(node);
    if (shape->tag.wordCount < 1 || !shape->tag.words) {
        if (warnedNodes().insert(node).second) warning("sharp node without its reach", shape->tag.code);
        return;
    }
    qvNode* space = spaceOf(node, referenceSpace);
    qvVector at = shape->shape.points[0];
    if (space) {
        qvMatrix m;
        getNodeWorldMatrix(space, m);
        at = m.transformPoint(at);
    }
    const float reach = query.radius + std::bit_cast<float>(shape->tag.words[0]);
    const float dx = at.x - query.point.x, dy = at.y - query.point.y, dz = at.z - query.point.z;
    if (dx * dx + dy * dy + dz * dz > reach * reach || reach < 0) return;
    query.nodes[query.count] = node;
    query.spaces[query.count] = space;
    ++query.count;
}

// What the walks learnt of each group, with the group's subtree stamp at
// the time: an answer holds while no node joins a list below its group, so
// a change empties only the answers of the groups it lies below. A stamp is
// never given twice, so an answer kept for a deleted group cannot pass for
// a new group at the same address.
struct LearntAnswer {
    uint64_t stamp;
    bool none;
};
// The answers kept before the table is emptied (a scene's groups, and those
// of scenes since unloaded), so that unloaded scenes do not grow it for good.
constexpr size_t kMostLearnt = 1 << 16;
std::unordered_map<const qvNode*, LearntAnswer> learnt;

// Whether no spike strip can be found below `node` on any of its lists,
// whichever a switch selects now. Only the plain group kinds are judged;
// a reference counts as something because its object can be swapped
// without any list changing, and so does a node of another kind. What is
// learnt is kept while nothing joins a list below the group, so that a walk
// skips the large parts of a scene that hold no strip without looking at
// them.
bool holdsNoSharp(qvNode* node, int depth) {
    const int type = node->getType();
    if (type == ntShape) return !hasSharpName(node);
    switch (type) {
        case ntGroupNode:
        case ntSpaceGroup:
        case ntRoom:
        case ntLamp:
        case ntSplitPlane:
        case ntVolumeSwitch:
        case ntCase:
            break;
        default:
            return node->listCount() <= 0 && type != ntObjectRef;
    }
    if (const auto known = learnt.find(node);
        known != learnt.end() && known->second.stamp == node->subtreeStamp)
        return known->second.none;
    bool none = depth < kDeepestWalk;
    const int lists = node->listCount();
    for (int i = 0; none && i < lists; ++i)
        for (qvNode* n = node->childList(i); none && n; n = n->nextSibling())
            none = holdsNoSharp(n, depth + 1);
    if (learnt.size() >= kMostLearnt) learnt.clear();
    learnt[node] = LearntAnswer{node->subtreeStamp, none};
    return none;
}

void walk(qvNode* node, qvNode* referenceSpace, int depth);

void walkChildren(qvNode* node, int list, qvNode* referenceSpace, int depth) {
    for (qvNode* child = node->childList(list); child; child = child->nextSibling())
        walk(child, referenceSpace, depth + 1);
}

void walk(qvNode* node, qvNode* referenceSpace, int depth) {
    if (depth > kDeepestWalk) return;
    const int type = node->getType();
    if (!node->hidden() && query.count < kMaxSharpObjects && type == ntShape && isSharp(node))
        consider(node, referenceSpace);
    if (type == ntObjectRef) {
        const qvObjectRef* ref = static_cast<const qvObjectRef*>(node);
        if ((node->flags & kReferenceNotWalked) || !ref->object || beingWalked(ref->object)) return;
        referencePath[referenceDepth++] = ref->object;
        walk(ref->object, asSpace(ref->space), depth + 1);
        --referenceDepth;
        return;
    }
    const int lists = node->listCount();
    if (lists <= 0 || holdsNoSharp(node, depth)) return;
    if (type == ntCase) {
        const qvCaseNode* c = static_cast<const qvCaseNode*>(node);
        const qvNode* record = c->refer && c->refer->getType() == ntCase ? c->refer : nullptr;
        int selected = record ? static_cast<const qvCaseNode*>(record)->index : c->index;
        if (selected > lists - 1) selected = lists - 1;
        if (selected >= 0) walkChildren(node, selected, referenceSpace, depth);
        return;
    }
    for (int list = 0; list < lists; ++list) walkChildren(node, list, referenceSpace, depth);
}

}  // namespace

qvNode* const* collectSharpObjects(qvNode* root, float x, float y, float z, float radius, int* count) {
    query.point = qvVector{x, y, z};
    query.radius = radius;
    query.count = 0;
    referenceDepth = 0;
    if (root) walk(root, nullptr, 0);
    if (count) *count = query.count;
    return query.nodes;
}

qvNode* const* collectedSharpObjects(int* count) {
    if (count) *count = query.count;
    return query.nodes;
}

int getSharpObjectInfo(int index, const qvVector** point, int* eventType, double* value,
                       const uint32_t** params, int* paramCount, qvNode** space) {
    if (index < 0 || index >= query.count) return -1;
    qvNode* node = query.nodes[index];
    if (node->getType() != ntShape) return -1;
    const ShapeNode* shape = static_cast<const ShapeNode*>(node);
    if (shape->shape.kind != kSharpShape || !shape->shape.points) return -1;
    if (point) *point = &shape->shape.points[0];
    if (eventType) *eventType = shape->tag.code;
    if (value) *value = shape->tag.value * 0.01;
    const int words = shape->tag.words ? shape->tag.wordCount : 0;
    if (params) *params = words > 1 ? shape->tag.words.get() + 1 : nullptr;
    if (paramCount) *paramCount = words > 1 ? words - 1 : 0;
    if (space) *space = query.spaces[index];
    return shape->shape.count;
}

void resetSharpObjectWarnings() {
    warnedNodes().clear();
}
