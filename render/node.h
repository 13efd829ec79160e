// The scene graph's node base `qvNode` and group base `qvGroup`: names,
// bounding spheres, child lists with their traversal, detaching, and the
// virtual operations every node kind answers in its own way (drawing,
// collision, bounds). The kinds themselves live in group_nodes.h and
// leaf_nodes.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/qv_object.h"

class qvModule;       // a loaded world module (owner of nodes and names)
class RenderContext;  // the drawing interface of the renderer
struct NodeQuery;
class qvGroup;
class qvNode;
class B3dInput;

// Internal node types.
enum NodeType : int {
    ntMesh = 1,
    ntSpaceVertexPool = 2,
    ntVertexPool = 3,
    ntSpaceGroup = 4,
    ntGroupNode = 5,
    ntSpace = 6,
    ntSplitPlane = 7,
    ntVolumeSwitch = 8,
    ntShape = 9,
    ntDepthSort = 10,
    ntSpriteSet = 11,
    ntSprite = 12,
    ntLod = 13,
    ntPortal = 14,
    ntRoom = 15,
    ntSound = 16,
    ntObjectRef = 17,
    ntCase = 18,
    ntBoxGroup = 19,
    ntLodSprite = 20,
    ntLamp = 21,
    ntPointSet = 22,
    ntEnv = 23,
    ntCallback = 24,
};

// Bits of qvNode::flags.
constexpr uint8_t kNodeHidden = 1;
constexpr uint8_t kNodeExternalPortal = 2;
constexpr uint8_t kNodeDeleteAfterTraversal = 4;

// Nodes visited by this frame's render passes; the frame clears it.
extern uint32_t nodesVisited;

// A traversal visitor: for a group, a list index to visit only that list,
// or a negative answer for all lists.
using NodeVisitor = int (*)(qvNode* node, void* data);

class qvNode : public qvObject {
public:
    // An empty or null name gives an unnamed node.
    qvNode(const char* name, int type);
    ~qvNode() override;

    // Child links; leaves refuse.
    virtual int pushChild(int list, qvNode* node);
    virtual qvNode* addChild(int list, qvNode* node, qvNode* after);
    // Placing a run-time object below this node; 1 when taken.
    virtual int adopt(qvNode* node);
    virtual int traverse(NodeVisitor visitor, void* data);
    // Unlinks the node from its list and parent; 0 when it was not linked.
    virtual int detach();
    // The point that stands for the node; a non-zero answer when `out` must
    // still be taken through the current world transform.
    virtual int boundingPoint(qvVector& out);
    // Reads the node's body from a scene file; 0 when the body is bad.
    virtual int loadBody(B3dInput& in);
    // Drawing hooks: the base only counts the visit and honours `hidden`.
    virtual int render(int flags, RenderContext* ctx);
    virtual int collide(int flags, NodeQuery& query);
    virtual int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx);
    virtual int listCount() const { return -1; }
    virtual qvNode* childList(int i) const;
    virtual qvNode* collisionProxy() const { return nullptr; }
    virtual void updateBounds() {}

    int getType() const { return type_; }
    const char* getName() const { return name_.get(); }
    bool hidden() const { return (flags & kNodeHidden) != 0; }
    // What every kind's drawing asks first: counts the visit
    // (`nodesVisited`); 1 unless the node is hidden.
    int isVisible();
    void setShown(bool shown) {
        if (shown)
            flags &= static_cast<uint8_t>(~kNodeHidden);
        else
            flags |= kNodeHidden;
    }

    qvNode* nextSibling() const { return static_cast<qvNode*>(next()); }
    qvNode* previousSibling() const { return static_cast<qvNode*>(previous()); }

    // The top-most ancestor (the node itself without parent).
    qvNode* root();
    // Null without parent, else the top-most ancestor.
    static qvNode* attachedRoot(qvNode* node);

    qvVector centre;
    float radius = 0;
    qvModule* module = nullptr;
    uint8_t flags = 0;
    qvGroup* parent = nullptr;
    // The mark of the last collision query led here by a link (QueryStep).
    uint32_t queryMark = 0;
    // A stamp that moves on whenever a node joins a list below this node
    // (its own lists or any descendant's), unique among every stamp given:
    // what is cached of the lists below a node holds while its stamp stays.
    // A node leaving a list leaves the stamps as they are: below a node
    // that lost a descendant there is less to find, never more.
    uint64_t subtreeStamp;
    // A stamp that moves on whenever this node's own lists change: a node
    // joins or leaves one, or one is put in another order. What is cached
    // of the members of the lists holds while it and the subtree stamp
    // stay, whatever changes in other groups' lists.
    uint64_t listsStamp = 0;
    // What the point walk last learnt of the lists below this node (at
    // subtree stamp pointWalkStamp): that it would find nothing there.
    uint64_t pointWalkStamp = 0;
    bool pointWalkBarren = false;
    // What a collision query last learnt of this node (at subtree stamp
    // queryInertStamp): that neither it nor anything below it answers any.
    uint64_t queryInertStamp = 0;
    bool queryInert = false;

private:
    std::unique_ptr<char[]> name_;
    int type_;
};

// A node joined a list of `group`: the subtree stamps of the group and of
// its ancestors move on, and the group's lists stamp, so that what is
// cached of the lists can tell it is out of date.
void noteChildJoined(qvNode* group);
// A list of `group` lost a node or was put in another order: the group's
// lists stamp moves on.
void noteChildLeft(qvNode* group);

class qvGroup : public qvNode {
public:
    qvGroup(const char* name, int type, int lists);
    ~qvGroup() override;

    int pushChild(int list, qvNode* node) override;
    qvNode* addChild(int list, qvNode* node, qvNode* after) override;
    int traverse(NodeVisitor visitor, void* data) override;
    int listCount() const override { return listCount_; }
    qvNode* childList(int i) const override;
    void updateBounds() override;

    // Deletes every child of every list and the list array.
    void destroy();
    // Replaces the list array by `lists` empty lists (the children of the
    // old lists are deleted).
    void setListCount(int lists);
    // The list whose head `node` is, or −1.
    int listOfHead(const qvNode* node) const;
    // Makes `node` the head of list i (no links changed); internal to detach.
    void setHead(int i, qvNode* node) {
        lists_[i] = node;
        noteChildLeft(this);
    }

    // Asks every node of one list: the first answer, or with the nearest-hit
    // flag the hit nearest the start (a portal pass always replaces it).
    int collideList(int list, int flags, NodeQuery& query);
    // The first answer of the given nodes, asked in order, with the
    // bookkeeping of collideList (for a list asked through a cache).
    int collideNodes(qvNode* const* nodes, int count, int flags, NodeQuery& query);
    // The draw passes over one list; back to front with flag bit 0.
    int renderList(int list, int flags, RenderContext* ctx);
    int renderListAt(int list, int flags, const qvMatrix& matrix, const qvMatrix& reference,
                     RenderContext* ctx);

private:
    // The members of the lists a query can get an answer from, in list
    // order, kept while the lists stand (see collideList).
    struct QueryMembers {
        uint64_t listsStamp = 0;
        uint64_t stamp = 0;
        std::vector<qvNode*> nodes;
        std::vector<uint32_t> listStart;  // list i: [listStart[i], listStart[i + 1])
    };
    const QueryMembers* queryMembers();

    std::unique_ptr<qvNode*[]> lists_;
    int listCount_ = 0;
    std::unique_ptr<QueryMembers> queryMembers_;
};

// True when a query asked of `node` gets no answer whatever it asks: a
// drawing-only leaf (a mesh, sprites, points, a sound, a bare space), or a
// plain group or pool without a proxy all of whose members are such. A
// node kind that answers queries of its own is never taken for one.
bool answersNoQuery(qvNode* node);

// The last node named `name` in visiting order below `root`; without a root
// the name table's value for the name.
qvNode* findNodeIn(qvNode* root, const char* name);
// The name table's value for `name` (any named engine object) or null.
void* findObject(const char* name);

// Points are in the frame of `root`; the callback receives the tag record of
// every shape node whose shape contains the point.
struct TagRecord;
using PointCallback = void (*)(TagRecord* tag, void* data);
void forEachNodeAtPoint(qvNode* root, float x, float y, float z, PointCallback callback, void* data);
// The same walk, the callback also given the shape node and its frame
// (the node's coordinates into those of `root`).
using FramedPointCallback = void (*)(qvNode* node, TagRecord* tag, const qvMatrix& frame, void* data);
void forEachNodeAtPointFramed(qvNode* root, float x, float y, float z, FramedPointCallback callback,
                              void* data);
// The walks pass by lists that hold no shape node and no object reference
// (remembered per node until any child list changes). Off, they visit
// every list they reach: the same answers, for tests to compare with.
void setPointWalkPruning(bool on);

// Accessors the game code uses on nodes of a known kind; each checks the
// type itself.
int setNodeMatrix(qvNode* node, int mode, const qvMatrix& matrix);
void getNodeWorldMatrix(qvNode* node, qvMatrix& out);
void getNodeMatrix(qvNode* node, qvMatrix& out);
int setSwitchIndex(qvNode* node, int index);
int getSwitchIndex(qvNode* node);
// The position of sprite-like nodes (types 11, 12, 20); other kinds have
// none: setting answers null and reading leaves `out` alone.
qvVector* setNodePosition(qvNode* node, const qvVector& v);
void getNodePosition(qvNode* node, qvVector& out);

// The smallest sphere holding both spheres, written over the first.
void mergeSpheres(qvVector& centre, float& radius, const qvVector& otherCentre, float otherRadius);
