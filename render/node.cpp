// The node and group bases: construction, child lists, traversal, detach,
// bounds and name lookups.
#include "render/node.h"

#include <cstring>

#include "engine/name_table.h"

// Keeps the scene tree: a qvGroup owns several sibling lists, and its nodes point back to it
// through `parent`. Walking, drawing and bounds all follow these lists, and a visitor's result
// decides which of them a traversal enters. Changes to the lists are marked with stamps from one
// shared counter, so a cache can compare a stored stamp to notice a change. This counter goes up
// with each call of the base isVisible, hidden nodes included.
uint32_t nodesVisited = 0;

namespace {

// Raised before each use, so 0 is not handed out. A new node takes a fresh stamp as well, which
// tells it apart from a deleted one at the same address.
uint64_t lastSubtreeStamp = 0;

}  // namespace

qvNode::qvNode(const char* name, int type) : subtreeStamp(++lastSubtreeStamp), type_(type) {
    // An empty name counts as none and leaves name_ null; any other is copied, so the caller's
    // string may go away.
    if (name && *name) {
        size_t n = std::strlen(name);
        name_ = std::make_unique<char[]>(n + 1);
        std::memcpy(name_.get(), name, n + 1);
    }
}

void noteChildJoined(qvNode* group) {
    const uint64_t stamp = ++lastSubtreeStamp;
    // One stamp goes to the group's lists and to the subtree of the group and its ancestors, so a
    // join deep down is visible from the root.
    if (group) group->listsStamp = stamp;
    // Bounded, as the walks are, in case a chain of parents loops.
    constexpr int kDeepestAncestry = 256;
    for (int depth = 0; group && depth < kDeepestAncestry; ++depth, group = group->parent)
        group->subtreeStamp = stamp;
}

void noteChildLeft(qvNode* group) {
    // Only the group's own list stamp changes here; the subtree stamps above it keep their values.
    if (group) group->listsStamp = ++lastSubtreeStamp;
}

// A node may leave its list by its own deletion: caches of the list go
// out of date with it.
qvNode::~qvNode() {
    if (parent) noteChildLeft(parent);
}

// A plain node has no lists, so this and the next two refuse. The 0 or null result tells the
// caller that the node was not taken.
int qvNode::pushChild(int, qvNode*) {
    return 0;
}

qvNode* qvNode::addChild(int, qvNode*, qvNode*) {
    return nullptr;
}

int qvNode::adopt(qvNode*) {
    return 0;
}

int qvNode::traverse(NodeVisitor visitor, void* data) {
    return visitor(this, data);
}

// Takes the node out of its list without deleting it, so the caller has to keep or delete it.
// Returns 0 when the node has no previous sibling and no parent, or is not the head its parent
// knows.
int qvNode::detach() {
    if (parent) noteChildLeft(parent);
    // A node with a predecessor is not a list head, so no head pointer needs changing.
    if (previous()) {
        unlink();
        parent = nullptr;
        return 1;
    }
    if (!parent) return 0;
    int list = parent->listOfHead(this);
    if (list < 0) return 0;
    // Read before unlink, which cuts the node's links; the parent's head must move on to this
    // sibling or the rest of the list would be lost.
    qvNode* successor = nextSibling();
    parent->setHead(list, successor);
    unlink();
    parent = nullptr;
    return 1;
}

int qvNode::boundingPoint(qvVector& out) {
    out = centre;
    return 1;
}

int qvNode::loadBody(B3dInput&) {
    return 1;
}

int qvNode::render(int, RenderContext*) {
    return isVisible();
}

int qvNode::isVisible() {
    ++nodesVisited;
    return hidden() ? 0 : 1;
}

int qvNode::collide(int, NodeQuery&) {
    return 0;
}

int qvNode::renderAt(int, const qvMatrix&, const qvMatrix&, RenderContext*) {
    return hidden() ? 0 : 1;
}

qvNode* qvNode::childList(int) const {
    return nullptr;
}

qvNode* qvNode::root() {
    qvNode* n = this;
    while (n->parent) n = n->parent;
    return n;
}

qvNode* qvNode::attachedRoot(qvNode* node) {
    // A node without a parent gives null even though it is its own root, which sets this apart
    // from root().
    if (!node || !node->parent) return nullptr;
    return node->root();
}

qvGroup::qvGroup(const char* name, int type, int lists) : qvNode(name, type) {
    setListCount(lists);
}

qvGroup::~qvGroup() {
    // Done here, while the base part still exists, because each deleted child writes a stamp into
    // its parent.
    destroy();
}

void qvGroup::destroy() {
    if (listCount_ > 0) noteChildLeft(this);
    for (int i = 0; i < listCount_; ++i) {
        qvNode* head = lists_[i];
        if (!head) continue;
        // Deletes the siblings behind the head one at a time until the head stands alone.
        // Unlinking each one first is what brings the next behind the head and lets the loop end.
        while (qvNode* n = head->nextSibling()) {
            n->unlink();
            delete n;
        }
        delete head;
        lists_[i] = nullptr;
    }
    lists_.reset();
    listCount_ = 0;
}

void qvGroup::setListCount(int lists) {
    // Changing the number of lists deletes all children the group has, even when the count stays
    // the same.
    destroy();
    if (lists <= 0) return;
    lists_ = std::make_unique<qvNode*[]>(static_cast<size_t>(lists));
    for (int i = 0; i < lists; ++i) lists_[i] = nullptr;
    listCount_ = lists;
}

// Compares heads only: a node further down a list gives −1.
int qvGroup::listOfHead(const qvNode* node) const {
    for (int i = 0; i < listCount_; ++i)
        if (lists_[i] == node) return i;
    return -1;
}

// Puts the node in front, so pushing A and then B gives B, A. Its links are overwritten, so it
// must have left any earlier list. The module is set on the node itself, not on nodes below it.
int qvGroup::pushChild(int list, qvNode* node) {
    if (list < 0 || list >= listCount_) return 0;
    noteChildJoined(this);
    node->parent = this;
    node->module = module;
    qvNode* head = lists_[list];
    node->setPrevious(nullptr);
    node->setNext(head);
    if (head) head->setPrevious(node);
    lists_[list] = node;
    return 1;
}

qvNode* qvGroup::addChild(int list, qvNode* node, qvNode* after) {
    if (list < 0 || list >= listCount_) return nullptr;
    // The node joins the list of `after`'s parent (this group's, unless a
    // caller says otherwise).
    noteChildJoined(after && after->parent ? static_cast<qvNode*>(after->parent) : this);
    // With `after` given, `list` is only checked for range; parent and module come from the
    // neighbour.
    if (after) {
        node->parent = after->parent;
        node->linkAfter(after);
        node->module = after->module;
        return node;
    }
    node->parent = this;
    node->module = module;
    // Without `after` the node goes to the end, found by walking the whole list, so long lists are
    // cheaper to build with `after` or pushChild.
    qvNode* tail = lists_[list];
    if (!tail) {
        node->setPrevious(nullptr);
        node->setNext(nullptr);
        lists_[list] = node;
        return node;
    }
    while (tail->nextSibling()) tail = tail->nextSibling();
    node->setNext(nullptr);
    node->linkAfter(tail);
    return node;
}

qvNode* qvGroup::childList(int i) const {
    if (i < 0 || i >= listCount_) return nullptr;
    return lists_[i];
}

int qvGroup::traverse(NodeVisitor visitor, void* data) {
    // A negative result visits all lists, and one from 0 up to the last index visits that list
    // alone: with three lists, 1 enters just the second.
    int r = visitor(this, data);
    int first = 0, last = listCount_ - 1;
    if (r >= 0) {
        if (r >= listCount_) return 0;  // no such list: nothing below is visited
        first = last = r;
    }
    for (int i = first; i <= last; ++i) {
        for (qvNode* n = lists_[i]; n;) {
            // Taken before the visit because the node may be deleted below. A visitor must
            // therefore not delete the next sibling.
            qvNode* successor = n->nextSibling();
            n->traverse(visitor, data);
            if (n->flags & kNodeDeleteAfterTraversal) {
                // Detaching first moves the list head on when this node was the head. The node the
                // walk began with is not tested here.
                n->detach();
                delete n;
            }
            n = successor;
        }
    }
    return 0;
}

void qvGroup::updateBounds() {
    bool first = true;
    for (int i = 0; i < listCount_; ++i) {
        for (qvNode* n = lists_[i]; n; n = n->nextSibling()) {
            n->updateBounds();
            // The first child of list 0 replaces the old sphere, so repeated updates do not keep
            // growing it. If list 0 is empty, children of other lists are merged into the sphere
            // already there, and a group without children keeps its own.
            if (first && i == 0) {
                centre = n->centre;
                radius = n->radius;
            } else {
                mergeSpheres(centre, radius, n->centre, n->radius);
            }
            first = false;
        }
    }
}

int qvGroup::renderList(int list, int flags, RenderContext* ctx) {
    if (list < 0 || list >= listCount_ || !lists_[list]) return 0;
    int r = 0;
    // Bit 0 asks for the reverse order, last sibling first. The result is that of the node drawn
    // last, not a sum over the list.
    if (flags & 1) {
        qvNode* n = lists_[list];
        while (n->nextSibling()) n = n->nextSibling();
        for (; n; n = n->previousSibling()) r = n->render(flags, ctx);
    } else {
        for (qvNode* n = lists_[list]; n; n = n->nextSibling()) r = n->render(flags, ctx);
    }
    return r;
}

int qvGroup::renderListAt(int list, int flags, const qvMatrix& matrix, const qvMatrix& reference,
                          RenderContext* ctx) {
    if (list < 0 || list >= listCount_ || !lists_[list]) return 0;
    int r = 0;
    if (flags & 1) {
        qvNode* n = lists_[list];
        while (n->nextSibling()) n = n->nextSibling();
        for (; n; n = n->previousSibling()) r = n->renderAt(flags, matrix, reference, ctx);
    } else {
        for (qvNode* n = lists_[list]; n; n = n->nextSibling())
            r = n->renderAt(flags, matrix, reference, ctx);
    }
    return r;
}

namespace {

struct NameMatch {
    const char* name;
    qvNode* found;
};

int matchName(qvNode* node, void* data) {
    NameMatch* m = static_cast<NameMatch*>(data);
    const char* n = node->getName();
    // The search goes on after a match, so among equal names the last one visited is returned.
    if (n && std::strcmp(n, m->name) == 0) m->found = node;
    return -1;
}

}  // namespace

qvNode* findNodeIn(qvNode* root, const char* name) {
    // Without a root the lookup goes to the global name table instead of a tree.
    if (!root) return static_cast<qvNode*>(NameTable::find(name));
    if (!name) return nullptr;
    NameMatch m{name, nullptr};
    root->traverse(&matchName, &m);
    return m.found;
}

void* findObject(const char* name) {
    return NameTable::find(name);
}

void mergeSpheres(qvVector& centre, float& radius, const qvVector& otherCentre, float otherRadius) {
    qvVector d = otherCentre - centre;
    float distance = length(d);
    // A sphere inside the other (or sharing its centre) leaves the larger one:
    // the far-edge construction would shrink it.
    if (distance + otherRadius <= radius) return;
    // The tiny-distance test also keeps the division below away from zero.
    if (distance + radius <= otherRadius || distance < kTinyLength) {
        if (otherRadius > radius) {
            centre = otherCentre;
            radius = otherRadius;
        }
        return;
    }
    qvVector u = d / distance;
    // The new sphere spans the two outermost points on the line through both centres. Radius 1 at
    // x = 0 and radius 3 at x = 6 reach from −1 to 9, giving centre 4 and radius 5.
    qvVector farA = centre - u * radius;
    qvVector farB = otherCentre + u * otherRadius;
    centre = (farA + farB) * 0.5f;
    radius = length(farB - farA) * 0.5f;
}
