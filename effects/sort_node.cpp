// The sort node, the twins and their collector.
#include "effects/sort_node.h"

#include <algorithm>

#include "effects/effects_link.h"
#include "effects/glows.h"
#include "effects/room_effects.h"
#include "engine/matrix.h"
#include "render/render_context.h"

namespace {

// Draws see-through objects in depth order by gathering them under one node. While the world is
// drawn, the generator callback registers a twin of each glow switch with the collector, which
// places it under the sort node; the sort node then orders its children by depth and draws them.
// The twins last one frame: the collector's task detaches them all before the next are added. The
// collector and its room are kept here for the callbacks, and both may be null.
TwinsCollector0* collector = nullptr;
NetSystemBase* twinsRoom = nullptr;

// The collector's task is released with the room's tasks; forget it then.
void forgetCollector(TwinsCollector0* gone) {
    // The comparison matters because a new collector may already be registered when the old one is
    // destroyed; it must not be cleared then.
    if (collector == gone) collector = nullptr;
}

}  // namespace

// ---- sort node ---------------------------------------------------------------------

SortNode::SortNode(const char* name)
    : qvGroup(name, ntGroupNode, 1), order_(std::make_unique<Entry[]>(kOrderCapacity)) {}

// Children are detached, not deleted, since twins live in the collector's array. The collector is
// told as well, so that addTwin() refuses from then on instead of using a dead node.
SortNode::~SortNode() {
    while (qvNode* child = childList(0)) child->detach();
    if (collector && collector->sortNode() == this) collector->forgetSortNode();
}

// The requested list is ignored: the group has just one, and render() sorts that one.
int SortNode::pushChild(int, qvNode* node) {
    return qvGroup::pushChild(0, node);
}

int SortNode::loadBody(B3dInput&) {
    return 1;
}

int SortNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx || !childList(0)) return 0;
    const qvMatrix& camera = ctx->camera();
    const qvMatrix placed = multiplyMatrix(ctx->worldTop(), camera);
    int n = 0;
    while (n < kOrderCapacity) {
        qvNode* child = childList(0);
        if (!child) break;
        qvVector p;
        const int local = child->boundingPoint(p);
        // A nonzero answer from boundingPoint() means the point is local and needs the world
        // matrix as well; a twin answers 0, as its point is already in world space.
        p.transform(local ? placed : camera);
        order_[n++] = {child, p.y};
        // Taking the child out makes the next one the head, which is what moves the loop on.
        // Children beyond the capacity stay in the list.
        child->detach();
    }
    // Depths 12, 3 and 7 become 3, 7 and 12. Equal depths may come out in either order.
    std::sort(order_.get(), order_.get() + n,
              [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    // Nearest first, ahead of whatever stayed unsorted.
    qvNode* rest = childList(0);
    setHead(0, nullptr);
    qvNode* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        qvNode* node = order_[i].node;
        if (previous)
            node->linkAfter(previous);
        else
            setHead(0, node);
        // The nodes were detached above, so each needs its parent set again.
        node->parent = this;
        previous = node;
    }
    if (rest) {
        if (previous) {
            rest->setPrevious(previous);
            previous->setNext(rest);
        } else {
            setHead(0, rest);
        }
    }
    return renderList(0, flags, ctx);
}

// ---- twins ------------------------------------------------------------------------------

TwinNode::TwinNode() : qvObjectRef("qvNodeCallN") {}

int TwinNode::render(int flags, RenderContext* ctx) {
    if (!ctx) return 0;
    // The switch stands at 1 just for this draw and goes back to 0 afterwards, so other passes do
    // not meet it open.
    setSwitchIndex(switchNode, 1);
    ctx->pushMatrix(transform, 0);
    const int drawn = qvObjectRef::render(flags, ctx);
    ctx->popMatrix();
    setSwitchIndex(switchNode, 0);
    return drawn;
}

int TwinNode::boundingPoint(qvVector& out) {
    out = centre;
    out.transform(transform);
    return 0;
}

TwinsCollector0::TwinsCollector0(SortNode* sortNode)
    : Task(kPriority, "TwinsCollector0"), twins_(std::make_unique<TwinNode[]>(kTwins)), sortNode_(sortNode) {}

TwinsCollector0::~TwinsCollector0() {
    for (uint32_t i = 0; i < used_; ++i) twins_[i].detach();
    forgetCollector(this);
}

// Detaching comes before the count is reset, as the loop needs the old count. The array is reused
// from its start, so a twin must not stay linked into the next frame.
void TwinsCollector0::run() {
    for (uint32_t i = 0; i < used_; ++i) twins_[i].detach();
    used_ = 0;
    resetGlowCount();
    activate(1);
}

bool TwinsCollector0::addTwin(qvNode* switchNode, const qvMatrix& world) {
    // A full array or a lost sort node refuses the twin, and nothing is changed.
    if (used_ >= kTwins || !sortNode_) return false;
    TwinNode& t = twins_[used_];
    t.object = switchNode;
    t.switchNode = switchNode;
    t.transform = world;
    t.centre = switchNode->centre;
    t.radius = switchNode->radius;
    t.module = switchNode->module;
    sortNode_->pushChild(0, &t);
    ++used_;
    return true;
}

TwinsCollector0* twinsCollector() {
    return collector;
}

void makeTwinsCollector(NetSystemBase* room) {
    // Remembered even when no collector can be made, so that remakeTwinsCollector() can try again
    // later.
    twinsRoom = room;
    // The old task is only forgotten here, not deleted: it belongs to its room's task manager.
    collector = nullptr;
    qvNode* front = effectsLink().foregroundNode();
    auto* sort = dynamic_cast<SortNode*>(front ? findNodeIn(front, kSortNodeName) : nullptr);
    if (!sort || !room) return;
    auto* task = new TwinsCollector0(sort);
    room->taskManager().add(task);
    task->activate(1);
    collector = task;
}

void remakeTwinsCollector() {
    if (twinsRoom)
        makeTwinsCollector(twinsRoom);
    else
        collector = nullptr;
}

void forgetTwinsRoom() {
    twinsRoom = nullptr;
}

void setupTwinsAndGlows(NetSystemBase* room) {
    makeTwinsCollector(room);
    makeGlowPool(room);
}

int staticGlowGenerator(int, RenderContext* ctx, qvNode* node) {
    if (!collector || !ctx || !node || !node->parent) return 1;
    // The parent is the switch to be opened. The world matrix is taken now, because the twin is
    // drawn later, when the stack holds another.
    collector->addTwin(node->parent, ctx->worldTop());
    return 1;
}

namespace {

void sortNodeStep(RoomEffects& fx) {
    fx.sortNode = new SortNode();
}
void sortSetUpStep(RoomEffects& fx) {
    setupTwinsAndGlows(fx.room);
}
// Uses the room remembered by the sort set-up, which must have run before; without one the
// collector becomes null.
void collectorStep(RoomEffects&) {
    remakeTwinsCollector();
}
void hideGlowsStep(RoomEffects&) {
    hideAllGlows();
}
void releaseSortStep(RoomEffects&) {
    releaseGlows();
}

}  // namespace

void installSortSteps() {
    installRoomStep(RoomStep::SortNode, &sortNodeStep);
    installRoomStep(RoomStep::SortSetUp, &sortSetUpStep);
    installRoomStep(RoomStep::TwinsCollector, &collectorStep);
    installRoomStep(RoomStep::HideGlows, &hideGlowsStep);
    installRoomStep(RoomStep::ReleaseSort, &releaseSortStep);
}
