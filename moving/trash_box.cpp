// Roadside objects: construction from the tech record, the frame, the
// variant message, impact damage and the shadow.
#include "moving/trash_box.h"

#include <algorithm>
#include <cmath>

#include "moving/item_messages.h"
#include "net/net_hooks.h"
#include "physics/collision_query.h"
#include "physics/node_helpers.h"
#include "physics/physics_clock.h"
#include "platform/byte_reader.h"
#include "render/node.h"

namespace {

constexpr float kWallFriction = 0.5f;
// Impacts below this velocity change (m/s) damage nothing.
constexpr float kDamageThreshold = 2;
// The shadow is drawn for a viewer within this squared distance, from
// contacts within this distance of their point.
constexpr float kShadowDistance2 = 1000;
constexpr float kShadowContactReach = 5;
constexpr float kShadowProbe = 10;
// The z part of the body's up axis: 0.7 allows a tilt of about 45 degrees.
constexpr float kBoxUpright = 0.7f;

}  // namespace

// The base and its arguments use the parameter kind_, because the member kind is set only after
// the base is built. The second argument of cluster marks host (0) or guest (1).
_TrashBox::_TrashBox(qvNetWorld* w, qvNode* anmObject, const Placement& at, int kind_, int subtype_, int mode)
    : _MovingBox(w, at.room, anmObject, roadsideNodeMatrix(kind_, at.matrix),
                 at.matrix ? *at.matrix : identityMatrix, roadsideTech(kind_).collisionRadius,
                 roadsideNodeMode(at, mode), roadsideTech(kind_).rubberCollisionCoeff, kWallFriction),
      cluster(kind_, 0),
      kind(kind_),
      subtype(subtype_) {
    configure();
}

_TrashBox::_TrashBox(qvNetWorld* w, qvNode* anmObject, const Placement& at, int kind_, int subtype_, int mode,
                     int netId_)
    : _MovingBox(w, at.room, anmObject, roadsideNodeMatrix(kind_, at.matrix),
                 at.matrix ? *at.matrix : identityMatrix, roadsideTech(kind_).collisionRadius, netId_,
                 roadsideNodeMode(at, mode), roadsideTech(kind_).rubberCollisionCoeff, kWallFriction),
      cluster(kind_, 1),
      kind(kind_),
      subtype(subtype_) {
    configure();
}

_TrashBox::~_TrashBox() {
    // The body of the destructor runs before members and bases are destroyed, so the matrix, the
    // velocities and the cluster can still be read for the record.
    storeRoadsideRecord(*this, kind, subtype, cluster.guest);
}

// Both constructors end here. The shape comes first, then the position, then the drop to the
// ground, and only after that is the state saved and published, so that no one sees the object
// hanging at its placement height.
void _TrashBox::configure() {
    const TrashBoxTech& t = roadsideTech(kind);
    boxKind = kRoadsideObject;
    setModeBit(kModeMayStop);
    clearModeBit(kModeViewerDetail);
    set_Box_Collision_Detail(MOVE_BOX_AS_BOX);
    cluster.messageId = netId;

    mass = t.mass;
    out.collisionCentre = nodeFromBody.transformPoint(t.collisionCenter);
    radius = t.collisionRadius;
    inertia = out.inertia = t.I;
    // The corner marks are given in the model's frame, like the centre.
    const int corners = std::min<int>(t.cornerMarkCount, kMaxBoxPoints);
    for (int i = 0; i < corners; ++i) add_col_point(0, nodeFromBody.transformPoint(t.cornerMarks[i]), 0);
    const int planes = std::min<int>(t.collisionPlaneCount, kMaxColPlanes);
    for (int i = 0; i < planes; ++i) {
        const float* p = t.collisionPlanes[i];
        nodeColPlanes[i].set(p[0], p[1], p[2], p[3]);
    }
    nColPlanes = planes;
    updateCollisionPlanes();

    pointSet = 0;
    room = holdingRoom();
    M = multiplyMatrix(bodyFromNode, getNodeMatrix());
    // invM must match M whenever M is set by hand: onImpact uses it to bring a world point into
    // the body's frame.
    invM = inverse(M);
    dropToGround();
    V = iW = wMP = qvVector();
    // Saved after the drop and with zero velocities, so the first frame does not take the drop for
    // a movement.
    savePrevState();
    setOutShape();
    make_out();
    noteMoved();
}

const char* _TrashBox::runText(int step) const {
    static const char* const texts[] = {"_TrashBox::run#1", "_TrashBox::run#2", "_TrashBox::run#3"};
    return texts[step];
}

// The matrix is checked on entry, after the body has moved and after the base's run. The text of
// the failing check tells which stage broke it.
void _TrashBox::run() {
    testAM(M, runText(0));
    // A replica follows its host and must not be moved by the local physics as well.
    if (isReplica) {
        slave_run();
        return;
    }
    savePrevState();
    check_box_modes();
    make_new_Pos(0.0f);
    pointSet = 0;
    moveRoadsideBody(*this, physicsDt());
    testAM(M, runText(1));
    _MovingItem::run();
    testAM(M, runText(2));
}

int _TrashBox::receiveNetMessage(const uint8_t* message, int length) {
    // The base gets the message first, and only what it does not take is read as a variant
    // message. A result of 0 leaves the message to others.
    if (_MovingItem::receiveNetMessage(message, length)) return 1;
    platform::ByteReader r(message, length > 0 ? static_cast<size_t>(length) : 0);
    r.skip(4);
    if (r.i32() != item_message::kClusterVariant) return 0;
    const int command = r.i32();
    const int v = r.i32();
    // Checked once after all reads and before the values are used, so a cut message can't set a
    // variant from missing bytes.
    if (!r.ok()) {
        net::netWarning("Short roadside variant message refused", length);
        return 1;
    }
    // An unknown command or a variant out of range changes nothing, yet the message counts as
    // handled. The range check keeps a received number from being used as an index.
    if (command == _TBCluster::kSetVariant && v >= 0 && v < kRoadsideVariants) cluster.setVariant(v, this);
    return 1;
}

void _TrashBox::hitNotice(const qvVector& point, const qvVector& impulse) {
    onImpact(point, impulse);
}

void _TrashBox::onImpact(const qvVector& point, const qvVector& J) {
    // Only the station that drives the body works out damage. The test of mass also guards the
    // division below.
    if (isReplica || !damageTable || nDamageEntries == 0 || mass <= 0) return;
    // The impulse counts by its length only; which entries suffer depends on where the point lies.
    // With mass 200 an impulse of 6000 gives c = 30, and the 28 above the threshold goes into the
    // deformation.
    const float c = length(J) / mass;
    if (c < kDamageThreshold) return;
    const float k = impactDeformation(c - kDamageThreshold);
    const qvVector local = invM.transformPoint(point);
    const qvVector n = normalize(local);
    int changed = 0, finished = 0;
    // A hit from above damages nothing.
    if (std::fabs(n.y) >= n.z || n.z <= std::fabs(n.x)) {
        // The weight is the square of the direction's y part, so a hit straight on the +y side
        // passes k in full and one at 45 degrees half of it. The -y side damages nothing here.
        if (n.y > 0)
            for (int i = 1; i <= 3; ++i) setDamageState(i, n.y * n.y * k, &changed, &finished);
        // The part of the direction along the diagonal between +x and +y. Entry 2 gets s² × k from
        // it: about 0.5 k for (1, 0, 0) or (0, 1, 0), nearly k for the corner between them,
        // nothing for (-1, 0, 0).
        const float s = (n.x + n.y) * 0.707f;
        if (s > 0) setDamageState(2, s * s * k, &changed, &finished);
    }
    throwCarParts(point, local, changed, finished, 0);
}

int _TrashBox::renderNode(int flags, RenderContext* context) {
    const int r = _MovingBox::renderNode(flags, context);
    castShadow();
    return r;
}

void _TrashBox::castShadow() {
    MovingWorld& world = movingWorld();
    if (!world.hasViewer() || lengthSquared(world.viewerPosition() - M.row[3]) > kShadowDistance2) return;
    NodeQuery contacts[kMaxBoxPoints];
    int count = 0;
    for (int i = 0; i < nBoxPoints && count < kMaxBoxPoints; ++i) {
        const NodeQuery& q = pointContacts[i];
        // Contacts with other moving items are left out, so the shadow is laid on the surroundings
        // and not on a passing body.
        if (validMovingItem(q.hitOwner)) continue;
        // A contact may be left from an earlier position. One more than 5 from its corner no
        // longer says what lies under it.
        if (lengthSquared(q.hitPoint - M.transformPoint(boxPoints[i])) >
            kShadowContactReach * kShadowContactReach)
            continue;
        contacts[count++] = q;
    }
    // With no usable corner contact, one vertical probe from 10 above to 10 below the body looks
    // for the ground. If that finds nothing either, the shadow is passed on with a count of 0.
    if (count == 0) {
        NodeQuery q;
        const qvVector at = M.row[3];
        if (objSegmentQuery(queryOwner(), room, at + unitZ * kShadowProbe, at - unitZ * kShadowProbe, q) &&
            !validMovingItem(q.hitOwner))
            contacts[count++] = q;
    }
    const TrashBoxTech& t = roadsideTech(kind);
    qvVector footprint[kTrashFootprintCorners];
    // A footprint is used only when the record has all its corners and the body stands; a tipped
    // body gets null instead.
    const bool upright = M.row[2].z > kBoxUpright && t.footprintCount == kTrashFootprintCorners;
    if (upright)
        for (int i = 0; i < kTrashFootprintCorners; ++i)
            footprint[i] = M.transformPoint(nodeFromBody.transformPoint(t.footprint[i]));
    world.addObjectShadow(contacts, count, upright ? footprint : nullptr, t.cornerExtent.z, t.circularShadow);
}

// ---- damage boxes and trees

_DamageBox::_DamageBox(qvNetWorld* w, qvNode* anmObject, const Placement& at, int kind_, int subtype_,
                       int mode)
    : _TrashBox(w, anmObject, at, kind_, subtype_, mode) {
    // Runs after the base constructor, so the world receives a body whose kind, mass and frame are
    // already set.
    movingWorld().makeDamageTable(*this);
}

_DamageBox::_DamageBox(qvNetWorld* w, qvNode* anmObject, const Placement& at, int kind_, int subtype_,
                       int mode, int netId_)
    : _TrashBox(w, anmObject, at, kind_, subtype_, mode, netId_) {
    movingWorld().makeDamageTable(*this);
}

int _DamageBox::collideNode(int flags, NodeQuery& query) {
    // The range is tested before the kind is used as an index, and a kind without a key goes
    // straight to the collision. The key is left at case 1 afterwards.
    if (kind >= 0 && kind < kMaxTrashTech && roadsideClusters[kind].collisionKey)
        SetCaseSwitch(roadsideClusters[kind].collisionKey, 1);
    return _TrashBox::collideNode(flags, query);
}

_FTree::_FTree(qvNetWorld* w, qvNode* room_, qvNode* tree, const qvMatrix& placement_, int kind_,
               int subtype_, int mode)
    : _TrashBox(w, tree, Placement{room_, &placement_}, kind_, subtype_, mode), placement(placement_) {
    // Has to come after the base constructor, where configure sets kRoadsideObject.
    boxKind = kTree;
}

const char* _FTree::runText(int step) const {
    static const char* const texts[] = {"_FTree::run#1", "_FTree::run#2", "_FTree::run#3"};
    return texts[step];
}

void _FTree::placeOnPlane(const qvVector& point, const qvVector& normal) {
    if (!nColPlanes) return;
    // h is the signed height of the body's origin over the plane, and the normal must have unit
    // length. For a level plane at z = 2 and an origin at 0.5, h is -1.5 and the origin moves up
    // to 2. fitToPlane then settles the corners.
    const float h = dot(M.row[3] - point, normal);
    qvMatrix moved = M;
    moved.row[3] -= normal * h;
    const qvMatrix settled = fitToPlane(moved, inverse(moved), normal, point);
    qvNode* reached = roomAfterMoveNamed(room, M.row[3], settled.row[3], roomName, sizeof roomName);
    // A move out of every room: the tree goes, staying where it was.
    if (!reached || roomName[0]) {
        // The release is deferred because set_Pos below still works on this object. The old room
        // stands in, so that it has a valid one until it goes.
        releaseLater(1);
        reached = room;
    }
    set_Pos(reached, settled);
}
