// Roadside kinds: object numbers and the shared model clusters.
#include "moving/roadside_kinds.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "moving/item_messages.h"
#include "moving/moving_item.h"
#include "platform/byte_writer.h"
#include "render/node.h"

// Converts between tech indices, AO numbers and object ids, steps a roadside body through a frame,
// and shares model clusters between objects of one kind. The table below has a row per kind:
// loadTrashBoxTypes fills it from node names, and each _TBCluster then counts itself in and out of
// the variant it shows. The first user of a variant activates its cluster and the last one
// deactivates it. Loading also zeroes the counts, so it must come before the objects that use the
// rows.
RoadsideCluster roadsideClusters[kMaxTrashTech];

namespace {

// The first AO number of each class.
constexpr int kClassFirstAO[kRoadsideClassCount + 1] = {1, 31, 41, 51, 61, 81, 91};
// Spin of a body in contact fades to 0.95 every 0.1 s.
constexpr float kContactSpinFade = 0.95f;

}  // namespace

// The empty record is static, so the returned reference stays valid and callers need no range
// check of their own.
const TrashBoxTech& roadsideTech(int kind) {
    static const TrashBoxTech none{};
    return kind >= 0 && kind < kMaxTrashTech ? trashTech[kind] : none;
}

qvMatrix roadsideNodeMatrix(int kind, const qvMatrix* at) {
    const qvMatrix& inverseFrame = roadsideTech(kind).bodyFrameInverse;
    return at ? multiplyMatrix(inverseFrame, *at) : inverseFrame;
}

int roadsideNodeMode(const RoadsidePlacement& at, int mode) {
    return at.matrix ? mode : _MotionObject::AO_BY_OBJECT;
}

void moveRoadsideBody(_MovingItem& item, float dt) {
    if (item.collisionFlags) {
        // The power makes the fade independent of the frame length: a dt of 0.1 gives 0.95, and
        // two steps of 0.05 give about 0.975 each, the same in total.
        item.iW *= std::pow(kContactSpinFade, 10 * dt);
        // wMP is derived from the spin, so it has to be worked out again once iW has changed.
        item.wMP = rotate(mulComponents(item.iW, item.inertia), item.M);
    }
    item.oldCollisionFlags = item.collisionFlags;
    // The old contact bits are cleared so that those found after Move come from this step; other
    // flags stay.
    item.collisionFlags &= ~(_MovingItem::kContact | _MovingItem::kSharpContact);
    item.Move(dt, 0);
    // Becomes 1 for a contact before or during this step. _OvationItem::run reads it to leave its
    // jumped state.
    item.oldCollisionFlags = item.oldCollisionFlags || item.collisionFlags ? 1 : 0;
    item.replicatedFlags = item.collisionFlags;
}

int roadsideClassOf(int t) {
    for (int c = 0; c < kRoadsideClassCount; ++c)
        if (t >= trashClassStart[c] && t < trashClassStart[c + 1]) return c;
    return -1;
}

// The fourth record of class 2, at trashClassStart[2] + 3, gets 3 + 41 = 44.
int AOnumberTechFromTech(int t) {
    const int c = roadsideClassOf(t);
    return c < 0 ? 0 : t - trashClassStart[c] + kClassFirstAO[c];
}

int numberTechFromAO(int n) {
    if (n <= 0 || n > kMaxAONumber) return 0;
    // The scan needs no bound of its own: n is at most 90 and the last entry is 91. For 44 it
    // passes 31 and 41, stops before 51, and gives class 2, offset 3.
    int c = 0;
    while (n >= kClassFirstAO[c + 1]) ++c;
    return n - kClassFirstAO[c] + trashClassStart[c];
}

// AO number 44 with subtype 2 gives 244002. A subtype must stay below 1000, or the id runs into
// the next AO number.
int roadsideObjectId(int aoNumber, int subtype) {
    return kRoadsideIdBase + kRoadsideIdsPerKind * aoNumber + subtype;
}

bool isRoadsideObjectId(int id) {
    return id / 100000 == kRoadsideIdClass;
}

void clearTrashBoxTypes() {
    for (RoadsideCluster& c : roadsideClusters) c = RoadsideCluster{};
}

void loadTrashBoxTypes() {
    MovingWorld& world = movingWorld();
    for (int k = 0; k < trashCount && k < kMaxTrashTech; ++k) {
        RoadsideCluster& row = roadsideClusters[k];
        row = RoadsideCluster{};
        // Built whole rather than into a fixed buffer: a cut name would find another node.
        const std::string node = trashTech[k].node;
        // A kind with a single cluster keeps its other variants null, so setVariant refuses them
        // and the kind stays on variant 0.
        if (void* only = world.findClusterObject((node + "_car_cl").c_str())) {
            row.variant[0] = only;
        } else {
            for (int d = 1; d <= kRoadsideVariants; ++d)
                row.variant[d - 1] = world.findClusterObject((node + std::to_string(d) + "_car_cl").c_str());
        }
        if (qvNode* hit = findNodeIn(nullptr, ("hit_" + node).c_str())) row.collisionKey = findNodeIn(hit, "CollisionKey");
    }
}

// A kind outside the table is neither counted here nor in the destructor, which keeps the counts
// balanced.
_TBCluster::_TBCluster(int kind_, int guest_) : kind(kind_), guest(guest_) {
    if (kind < 0 || kind >= kMaxTrashTech) return;
    RoadsideCluster& row = roadsideClusters[kind];
    if (row.variant[0] && row.uses[0] == 0) movingWorld().activateCluster(row.variant[0]);
    ++row.uses[0];
}

_TBCluster::~_TBCluster() {
    if (kind < 0 || kind >= kMaxTrashTech) return;
    RoadsideCluster& row = roadsideClusters[kind];
    if (--row.uses[variant] <= 0) {
        row.uses[variant] = 0;
        if (row.variant[variant]) movingWorld().deactivateCluster(row.variant[variant]);
    }
}

void _TBCluster::setVariant(int v, _MovingItem* owner) {
    if (v == variant || v < 0 || v >= kRoadsideVariants || kind < 0 || kind >= kMaxTrashTech) return;
    RoadsideCluster& row = roadsideClusters[kind];
    if (!row.variant[v]) return;
    // The old variant is released while `variant` still names it. With two objects on variant 0,
    // one leaving lowers the count to 1 and the cluster stays active for the other.
    if (--row.uses[variant] <= 0) {
        row.uses[variant] = 0;
        if (row.variant[variant]) movingWorld().deactivateCluster(row.variant[variant]);
    }
    // A guest never sends, so a change it applies is not echoed. messageId starts at -1 and goes
    // out as it stands, so it has to be set before a host changes variant.
    if (!guest && owner) {
        platform::ByteWriter w;
        w.i32(messageId);
        w.i32(item_message::kClusterVariant);
        w.i32(kSetVariant);
        w.i32(v);
        owner->sendMessage(w.data().data(), static_cast<int>(w.size()));
    }
    variant = v;
    if (row.uses[v] == 0) movingWorld().activateCluster(row.variant[v]);
    ++row.uses[v];
}
