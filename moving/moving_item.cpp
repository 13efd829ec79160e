// The moving item: construction and destruction, the global list and the
// task priorities, the accessors and setters of the body, and its run.
#include "moving/moving_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/pos_angles.h"
#include "engine/task_manager.h"
#include "moving/moving_trace.h"
#include "net/net_hooks.h"
#include "net/net_world.h"
#include "net/replica_table.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "platform/byte_reader.h"
#include "render/group_nodes.h"

// ---- the list and the globals

MovingListLink* movingItems = nullptr;
// init0 reads this once for a new body's own `gravity`, so a change made here later does not reach
// bodies already built.
qvVector defaultGravity(0, 0, -9.8f);
// One byte per task priority, non-zero while it is taken; the index is the priority less
// kFirstPriority.
uint8_t movingPriorities[_MovingItem::kPriorityCount] = {};
int lastMovingPriority = _MovingItem::kFirstPriority;
uint16_t movingItemChannelId = 980;

namespace {

// Compared with squared distances, so it stands for about 3162 units, not ten million.
constexpr float kNeighbourFar = 1e7f;
// How far apart a body's start and its cached ground point are placed.
constexpr float kGroundUnknown = 1000;
// Contacts and hits of the past are this long ago at construction.
constexpr float kLongAgo = 1000;

// Kept here until setNetMessageRouter hands it to the moving world.
TreeHitCallback treeBoxFactory = nullptr;

// The list as an array, rebuilt on the first walk after a change.
std::vector<_MovingItem*> listArray;
bool listChanged = true;

// The addresses by which a body of the list may be named (its own and its
// task's), sorted, rebuilt on the first look-up after a change: a body asks
// whether what it touched is a body several times a frame, and a walk over
// the list made that quadratic in the bodies.
struct NamedItem {
    const void* address;
    _MovingItem* item;
};
std::vector<NamedItem> itemIndex;
bool indexChanged = true;

// Must go with every change of the links: without it the array and the index would go on naming a
// body that has been destroyed.
void noteListChange() {
    listChanged = true;
    indexChanged = true;
}

// std::less orders pointers into unrelated objects consistently, which a plain `<` does not
// promise; the sort and the binary search both rest on that order.
bool addressBefore(const NamedItem& a, const NamedItem& b) {
    return std::less<const void*>()(a.address, b.address);
}

// A body gets a second entry when its `touch` base lies at another address than the body itself,
// so a pointer of either type finds it.
void rebuildItemIndex() {
    itemIndex.clear();
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) {
        itemIndex.push_back({static_cast<const void*>(i), i});
        const void* task = static_cast<const touch*>(i);
        if (task != static_cast<const void*>(i)) itemIndex.push_back({task, i});
    }
    std::sort(itemIndex.begin(), itemIndex.end(), addressBefore);
    indexChanged = false;
}

}  // namespace

// The result points into `listArray`. It holds until the list changes and this is called again,
// which refills the array, so take it anew after creating or destroying a body.
MovingItemArray movingItemArray() {
    if (listChanged) {
        listArray.clear();
        for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) listArray.push_back(i);
        listChanged = false;
    }
    return {listArray.data(), static_cast<int>(listArray.size())};
}

// Puts the item in front of the head: with A in the list, adding B gives B.next = A, A.prev = B
// and B as the new head. Unlinking first lets a link that is already in the list be linked again
// without leaving its old neighbours pointing at it.
void linkMovingItem(MovingListLink& link, _MovingItem* item) {
    static uint64_t lastOrder = 0;
    unlinkMovingItem(link);
    noteListChange();
    link.item = item;
    // Rises with every linking and is not set back by resetMovingItemList, so a greater number
    // means linked later.
    link.order = ++lastOrder;
    if (movingItems) {
        MovingListLink* head = movingItems;
        link.prev = head->prev;
        if (head->prev) head->prev->next = &link;
        head->prev = &link;
        link.next = head;
    }
    movingItems = &link;
}

// Clearing both pointers at the end makes a second call on the same link harmless: it finds
// nothing to join and just marks the caches stale.
void unlinkMovingItem(MovingListLink& link) {
    noteListChange();
    if (movingItems == &link) movingItems = link.prev ? link.prev : link.next;
    if (link.next) link.next->prev = link.prev;
    if (link.prev) link.prev->next = link.next;
    link.prev = link.next = nullptr;
}

// `p` is compared and never followed, so it may name a wall, another kind of object or a body
// already gone; these give null.
_MovingItem* validMovingItem(const void* p) {
    if (!p) return nullptr;
    if (indexChanged) rebuildItemIndex();
    const NamedItem key{p, nullptr};
    // lower_bound stops at the first address not below `p`, which for an unknown address is the
    // next greater one or the end; hence the test for equality.
    auto at = std::lower_bound(itemIndex.begin(), itemIndex.end(), key, addressBefore);
    return at != itemIndex.end() && at->address == p ? at->item : nullptr;
}

// Takes the lowest free slot: with slots 0 and 2 taken the result is kFirstPriority + 1. When no
// slot is free the raised counter is returned with no flag set, and init0 reports a fatal error
// once that counter has reached kEndPriority.
int allocMovingPriority() {
    ++lastMovingPriority;
    for (int i = 0; i < _MovingItem::kPriorityCount; ++i) {
        if (!movingPriorities[i]) {
            movingPriorities[i] = 1;
            lastMovingPriority = i + _MovingItem::kFirstPriority;
            return lastMovingPriority;
        }
    }
    return lastMovingPriority;
}

// Whether the last copy's priority is shared (no flag of its own).
namespace {
bool copyPriorityShared = false;
}  // namespace

// Copies may take slots of their own until kCopyPriorityCount are taken, by owners and copies
// together. After that they share kEndPriority - 1, which sets no flag and leaves
// lastMovingPriority alone, so a crowd of copies does not use up the priorities owners need.
int allocCopyPriority() {
    int taken = 0;
    for (int i = 0; i < _MovingItem::kPriorityCount; ++i) taken += movingPriorities[i] ? 1 : 0;
    copyPriorityShared = taken >= _MovingItem::kCopyPriorityCount;
    if (copyPriorityShared) return _MovingItem::kEndPriority - 1;
    return allocMovingPriority();
}

// A priority outside the table is ignored. A shared copy priority must not be passed in, since it
// could clear the flag of a body that really holds that slot; the destructor tests
// `sharedPriority` for this.
void releaseMovingPriority(int priority) {
    const int i = priority - _MovingItem::kFirstPriority;
    if (i >= 0 && i < _MovingItem::kPriorityCount) movingPriorities[i] = 0;
}

// Drops the head and the flags but destroys no body. The caches are marked stale so that the next
// walk or look-up starts from the empty list.
void resetMovingItemList() {
    std::memset(movingPriorities, 0, sizeof movingPriorities);
    movingItems = nullptr;
    noteListChange();
    neighbourGrid().clear();
    lastMovingPriority = _MovingItem::kFirstPriority;
}

void initMovingConstants() {
    defaultGravity = qvVector(0, 0, -9.8f);
}

void setTreeBoxFactory(TreeHitCallback factory) {
    treeBoxFactory = factory;
}

// Also passes on the tree factory as it stands now, so setTreeBoxFactory has to be called before
// this.
void setNetMessageRouter(int channelId) {
    movingItemChannelId = static_cast<uint16_t>(channelId);
    movingWorld().setTreeHitCallback(treeBoxFactory);
}

// ---- construction and destruction

_MovingItem::_MovingItem(qvNetWorld* world_, qvNode* room_, qvNode* node, const qvMatrix& nodeMatrix,
                         const qvMatrix& bodyMatrix, float radius_, int mode)
    : qvNetObject(world_, roomAfterMove(room_, bodyMatrix.row[3], nodeMatrix.row[3]), node,
                  allocMovingPriority(), radius_, nodeMatrix, mode) {
    construct(room_, radius_, nodeMatrix, bodyMatrix);
}

_MovingItem::_MovingItem(qvNetWorld* world_, qvNode* room_, qvNode* node, const qvMatrix& nodeMatrix,
                         const qvMatrix& bodyMatrix, float radius_, int netId_, int mode)
    : qvNetObject(world_, roomAfterMove(room_, bodyMatrix.row[3], nodeMatrix.row[3]), node,
                  allocCopyPriority(), radius_, nodeMatrix, netId_, mode) {
    // allocCopyPriority left this answer while the base was being built; it is read at once
    // because the next copy overwrites it.
    sharedPriority = copyPriorityShared;
    construct(room_, radius_, nodeMatrix, bodyMatrix);
}

// The order matters: registerChannels comes last because init0 sets `netId`, which the channels
// are registered under, and zeroes `nNetEntries`, which counts them.
void _MovingItem::construct(qvNode* startRoom, float radius_, const qvMatrix& nodeMatrix,
                            const qvMatrix& bodyMatrix) {
    linkMovingItem(listItem, this);
    neighbourGrid().file(*this);
    init0(radius_, nodeMatrix, bodyMatrix, roomAfterMove(startRoom, bodyMatrix.row[3], nodeMatrix.row[3]));
    registerChannels();
}

void _MovingItem::init0(float radius_, const qvMatrix& nodeMatrix, const qvMatrix& bodyMatrix,
                        qvNode* room_) {
    // The priority was already taken in the base's initializer, so a table that ran full shows
    // here.
    if (lastMovingPriority >= kEndPriority) fatalDynamicError("Moving_Priority>=BEGIN_PRIOR");
    const float now = physicsTime();
    netId = nextNetId;
    modeWord = kModeGuestCollides;
    lastUpdateTime = now;
    seenUpdateCounter = updateCounter = 0;
    radius = radius_;
    MI.locked = 0;
    wallRestitution = kDefaultRestitution;
    wallFriction = kDefaultFriction;
    collisionFlags = oldCollisionFlags = 0;
    // Set back by kLongAgo so that a new body does not look as if it had just collided.
    collisionTime = now - kLongAgo;
    out.collisionCentre = out.refPoint = qvVector();
    shape = kShapeNone;
    // Has to come before the two frame matrices below, because setMassInertia resets both to the
    // identity.
    setMassInertia(1.0f, qvVector(radius_, radius_, radius_));
    room = room_;
    M = bodyMatrix;
    invM = inverse(M);
    // The fixed offset between node and body: nodeFromBody · M gives the node matrix again, which
    // is how updateRoom places the node after a move.
    nodeFromBody = multiplyMatrix(nodeMatrix, invM);
    bodyFromNode = multiplyMatrix(M, inverse(nodeMatrix));
    outM = M;
    groundPoint = groundNormal = M.row[3] + unitZ * kGroundUnknown;
    findGroundPoint();
    V = iW = wMP = prevWMP = qvVector();
    receivedNodeMatrix = M;
    receivedV = V;
    receivedIW = iW;
    testAM(bodyMatrix, "_MovingItem::init0 #1");
    testAM(nodeMatrix, "_MovingItem::init0 #2");
    // With the previous state equal to the present one, a first fillQuery before any move sweeps
    // from the start position to itself.
    savePrevState();
    // Needed again although setMassInertia called it: at that time M, invM and the room were not
    // yet set.
    setOutShape();
    gravity = defaultGravity;
    roomName[0] = 0;
    nNetEntries = 0;
    restFlag = scheduled = activeFlag = 0;
    clearEvent();
    stepDisplacement = stepRotation = qvVector();
    for (int i = 0; i < kNeighbourCount; ++i) {
        neighbours[i] = nullptr;
        neighbourDist2[i] = kNeighbourFar;
    }
    ts_dV = ts_diW = qvVector();
    MI.moving = 0;
    lastHitTime = now - kLongAgo;
    noteMoved();
    // Called during construction, so the item's own version runs and not an override such as the
    // box's, whose members do not exist yet.
    findNeighbours();
}

void _MovingItem::registerChannels() {
    qvNetWorld* w = netWorld();
    if (!w) return;
    // A copy receives and an owner sends, under the same two ids: `netId` for the velocities and
    // `netId` + 1 for the flags. The entries belong to the body, and the destructor deletes them.
    if (isReplica) {
        netEntries[nNetEntries++] =
            w->replicas.addCallbackChannel(netId, this, takeVelocities, kVelocityChannelSize);
        netEntries[nNetEntries++] =
            w->replicas.addCallbackChannel(netId + 1, this, takeFlags, kFlagsChannelSize);
        return;
    }
    // An owner without network and recording has no ids: nothing to send.
    if (netId == 0) return;
    netEntries[nNetEntries++] =
        w->sendList.linkNewCallbackChannel(netId, this, packVelocities, kVelocityChannelSize);
    netEntries[nNetEntries++] =
        w->sendList.linkNewCallbackChannel(netId + 1, this, packFlags, kFlagsChannelSize);
}

_MovingItem::~_MovingItem() {
    if (!sharedPriority) releaseMovingPriority(priority());
    for (int i = 0; i < nNetEntries; ++i) {
        delete netEntries[i];
        netEntries[i] = nullptr;
    }
    nNetEntries = 0;
    // Other bodies keep plain pointers to their neighbours, and one at rest does not renew them in
    // run, so they have to be told before this body goes.
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) i->forgetNeighbour(this);
    neighbourGrid().remove(*this);
    unlinkMovingItem(listItem);
}

// ---- replicated channels

void _MovingItem::packVelocities(void* item, void* buffer, int size) {
    auto* self = static_cast<_MovingItem*>(item);
    if (size < kVelocityChannelSize) return;
    auto* out = static_cast<uint8_t*>(buffer);
    // takeVelocities reads the six floats in this same order.
    const float values[6] = {self->V.x, self->V.y, self->V.z, self->iW.x, self->iW.y, self->iW.z};
    for (int i = 0; i < 6; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        // Lowest byte first whatever the machine's own order: 1.0f, bits 0x3F800000, goes out as
        // 00 00 80 3F.
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
}

void _MovingItem::takeVelocities(void* item, void* data, int size) {
    auto* self = static_cast<_MovingItem*>(item);
    // A short value is not a velocity: the copy keeps what it has.
    if (!data || size < kVelocityChannelSize) return;
    platform::ByteReader r(data, static_cast<size_t>(size));
    float values[6];
    for (float& v : values) v = r.f32();
    // The finite test on the squared lengths is needed beside the limits, because a NaN makes
    // ordinary comparisons false and could pass a range check.
    const qvVector v(values[0], values[1], values[2]), w(values[3], values[4], values[5]);
    // What the body's setters would stop the program for is refused here:
    // another station's record never ends this one's game.
    if (!std::isfinite(lengthSquared(v)) || !std::isfinite(lengthSquared(w)) || vecOutOfCube(v, kMaxSpeed) ||
        vecOutOfCube(w, kMaxSpin)) {
        net::netWarning("Replicated velocities out of their limits refused", self->netId);
        return;
    }
    // Written directly and not through set_V and set_iW; `speed`, `wMP` and `out` keep their
    // earlier values here.
    self->V = v;
    self->iW = w;
}

void _MovingItem::packFlags(void* item, void* buffer, int size) {
    auto* self = static_cast<_MovingItem*>(item);
    if (size < kFlagsChannelSize) return;
    const uint32_t v = static_cast<uint32_t>(self->replicatedFlags);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(v >> (8 * b));
}

void _MovingItem::takeFlags(void* item, void* data, int size) {
    auto* self = static_cast<_MovingItem*>(item);
    if (!data || size < kFlagsChannelSize) return;
    platform::ByteReader r(data, static_cast<size_t>(size));
    self->replicatedFlags = r.i32();
}

// ---- mass and the record of the last step

void _MovingItem::setMassInertia(float mass_, const qvVector& inertia_) {
    mass = mass_;
    inertia = inertia_;
    // Momentum is inertia times spin, so values from the old inertia would no longer agree; the
    // body is brought to a stop instead.
    V = iW = wMP = qvVector();
    // Any offset between node and body is lost here; a caller that has one sets both matrices
    // again afterwards, as init0 does.
    nodeFromBody = bodyFromNode = identityMatrix;
    setOutShape();
}

void _MovingItem::setOutShape() {
    out.mass = mass;
    // All four radii start as the body's sphere.
    out.collisionRadius = out.clearance1 = out.innerRadius = out.clearance3 = radius;
    make_out();
}

void _MovingItem::make_out() {
    out.M = M;
    out.invM = invM;
    out.V = V;
    out.iW = iW;
    out.wMP = wMP;
    // Copied, not worked out from V: it is as fresh as the last set_V.
    out.speed = speed;
    out.room = room;
    outM = M;
    Check_V(V, "make_out#1", kMaxSpeed);
}

qvMatrix _MovingItem::getNodeMatrix() const {
    qvMatrix m;
    if (space) space->getMatrix(m);
    return m;
}

qvVector _MovingItem::getPrevIW() const {
    // Turns the world momentum of the last step into that step's body frame, then divides by the
    // inertia axis by axis: 6 about an axis with inertia 3 gives a spin of 2.
    return divComponents(rotate(prevWMP, prevInvM), inertia);
}

void _MovingItem::setCollisionFlag(int bits) {
    // Bits gather over the frame until run clears them.
    collisionFlags |= bits;
    collisionTime = physicsTime();
}

_MovingItem* _MovingItem::contactPartner(const NodeQuery& contact) const {
    // The owner that was hit need not be a moving item; the look-up gives null then.
    return validMovingItem(contact.hitOwner);
}

void _MovingItem::clearEvent() {
    eventSubtype = 0;
    eventParam = eventNode = nullptr;
    eventPoint = qvVector();
    std::memset(eventData, 0, sizeof eventData);
}

// ---- the frame

bool _MovingItem::mayQueueRun() {
    // An owner may always queue its run. A copy may do so while more than
    // kActivationsKeptFromCopies activations are free, so the reserve stays for the owners.
    if (!isReplica || freeTaskActivations() > kActivationsKeptFromCopies) return true;
    scheduled = 0;
    net::netWarning("Copy of another station's body left at rest: the task activations are nearly all taken",
                    netId);
    return false;
}

void _MovingItem::activate(int frames) {
    if (mayQueueRun()) Task::activate(frames);
}

void _MovingItem::activateDirect(int frames) {
    if (mayQueueRun()) qvNetObject::activateDirect(frames);
}

void _MovingItem::run() {
    // A body at rest and in contact does not queue itself again, so it stays still until something
    // else activates it. At rest but touching nothing it runs on, since it may have lost its
    // support. The flags must be tested before they are cleared below.
    if (restFlag && collisionFlags) {
        scheduled = 0;
        if (!isReplica) sendType4();
        return;
    }
    // Cut to 16 bits and signed: frame 40000 is stored as -25536, and the count repeats after
    // 65536 frames.
    if (!isReplica && world)
        updateCounter = static_cast<int16_t>(world->taskManager().frameCounter() & 0xFFFF);
    if (!isReplica) trail.note(M.row[3], physicsTime());
    ts_dV = ts_diW = qvVector();
    collisionFlags = 0;
    findNeighbours();
    restFlag = 0;
    // Set before activate, because mayQueueRun puts it back to 0 when a copy is refused.
    scheduled = 1;
    activate(1);
    if (movingWorld().prnDynamics()) tracePositions(*this, "run");
}

// To be called before M changes: fillQuery sweeps from this position and room, and getPrevIW uses
// this momentum and inverse.
void _MovingItem::savePrevState() {
    prevM = M;
    prevInvM = invM;
    prevV = V;
    prevWMP = wMP;
    prevRoom = room;
}

int _MovingItem::fillQuery(NodeQuery& query) {
    // The identity, since start and end are given in world coordinates.
    query.matrix = identityMatrix;
    query.start = prevM.row[3];
    query.end = M.row[3];
    query.radius = radius;
    query.selfOwner = queryOwner();
    query.hitTag = nullptr;
    query.hitShape = nullptr;
    query.hitCode = 0;
    query.hitOwner = nullptr;
    query.reachedNode = nullptr;
    // The query is filled and its hit fields cleared before this return, so the caller does not
    // read an older hit.
    if (!prevRoom) return 0;
    const int r = prevRoom->collide(kSphereQuery, query);
    // Through a portal into nothing: the body has left the world.
    if ((r & kCollidePortal) && !query.reachedNode) releaseLater(1);
    if (r & kCollideHit) queryToWorld(query);
    return r;
}

void _MovingItem::updateRoom() {
    // The room is searched along the way from the body's origin to the node's, as the two may lie
    // on different sides of a portal.
    const qvMatrix nodeMatrix = multiplyMatrix(nodeFromBody, M);
    qvNode* found = roomAfterMoveNamed(room, M.row[3], nodeMatrix.row[3], roomName, sizeof roomName);
    if (found) {
        room = found;
    } else {
        // `room` keeps its last value, so set_place still has a room to hang the node in until the
        // release.
        releaseLater(1);
    }
    set_place(nodeMatrix, room);
}

void _MovingItem::set_place(const qvMatrix& nodeMatrix, qvNode* room_) {
    testAM(nodeMatrix, "set_place#1");
    // A room known by name takes the place of the pointer: the node is handed over by that name,
    // and neither the touch matrix nor the module is set here.
    if (roomName[0]) {
        refNode.updateBounds();
        reparent(nullptr, roomName);
        return;
    }
    setTouchMatrix(nodeMatrix);
    refNode.updateBounds();
    if (room_) module = room_->module;
    if (refNode.parent != room_) reparent(room_, nullptr);
}

// ---- setters

void _MovingItem::setM(qvNode* room_, const qvMatrix& matrix) {
    room = room_;
    double x, y, z, a, b, c;
    // Going through position and angles rebuilds the rotation from three angles, so rounding
    // errors that stretch or skew the axes do not build up from move to move.
    matrixToPosAngles(matrix, x, y, z, a, b, c);
    M = matrixFromPosAngles(x, y, z, a, b, c);
    invM = inverse(M);
    // The world momentum is what a turn leaves unchanged; the spin is held in the body frame and
    // has to be worked out again for the new M.
    iW = divComponents(rotate(wMP, invM), inertia);
    out.M = M;
    out.invM = invM;
    out.room = room;
    noteMoved();
}

void _MovingItem::set_Pos(qvNode* room_, const qvMatrix& matrix) {
    qvMatrix m = matrix;
    // A body that fell below the world is lifted straight up, x and y kept. It is stopped before
    // setM, which derives the spin from the momentum and so finds zero.
    if (m.row[3].z < kLowestHeight) {
        m.row[3].z = kPutBackHeight;
        set_V(qvVector(), "set_Pos#1");
        set_iW(qvVector(), "set_Pos#2");
    }
    setM(room_, m);
    updateRoom();
}

void _MovingItem::set_V(const qvVector& v, const char* text) {
    V = v;
    // The report is written only when the check fails: setting a velocity
    // is part of every contact and must not format text.
    if (vecOutOfCube(qvVector(V.x, V.y, 0), kMaxSpeed)) {
        char where[512], report[1024];
        placeReport(*this, where, sizeof where);
        std::snprintf(report, sizeof report, "%s%s\n_MovingItem::set_V %s ", text ? text : "",
                      text ? "\n" : "", where);
        Check_V(V, report, kMaxSpeed);
    }
    out.V = V;
    speed = out.speed = length(V);
}

void _MovingItem::set_iW(const qvVector& w, const char* text) {
    // Three bands: within kSpinCut the spin is taken as given; up to kMaxSpin it is shortened to
    // length kSpinCut with its direction kept, so 1.2 · kSpinCut about one axis is divided by 1.2;
    // beyond that it is reported, and if the check returns, iW keeps its former value.
    if (vecOutOfCube(w, kSpinCut)) {
        if (vecOutOfCube(w, kMaxSpin)) {
            char where[512], report[1024];
            placeReport(*this, where, sizeof where);
            std::snprintf(report, sizeof report, "_MovingItem::set_iW\n%s %s%s", text ? text : "",
                          text ? "\n" : "", where);
            // Stops the program for x or y; a spin about z alone is dropped.
            Check_V(w, report, kMaxSpin);
        } else {
            iW = w * (kSpinCut / length(w));
        }
    } else {
        iW = w;
    }
    // Worked out from iW and not from `w`, so the momentum agrees with a shortened or refused
    // spin.
    wMP = rotate(mulComponents(inertia, iW), M);
    out.iW = iW;
    out.wMP = wMP;
}

void _MovingItem::set_wMP(const qvVector& L, const char* text) {
    // The reverse of set_iW: the world momentum is given and the body-frame spin follows from it.
    // The momentum is stored as it is, with no shortening; the limit test looks at x and y alone.
    wMP = L;
    iW = divComponents(rotate(L, invM), inertia);
    if (vecOutOfCube(qvVector(iW.x, iW.y, 0), kMaxMomentumSpin)) {
        char report[512];
        std::snprintf(report, sizeof report, "_MovingItem::set_wMP/n%s", text ? text : "");
        Check_V(iW, report, kMaxMomentumSpin);
    }
    out.iW = iW;
    out.wMP = wMP;
}
