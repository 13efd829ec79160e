// Mines under the wheels. A mine lies on the road, and the wheels' ground
// probes ask the road before the objects on it, so a wheel on the ground
// looks again, from its hub down to just below its contact, through
// everything in its room; whatever owner word the nearest hit carries, the
// world's mine source says whether it is a mine.
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/vehicle_world.h"

namespace {

constexpr float kBelowContact = 0.1f;  // the probe ends this far under the contact

}  // namespace

void _Car_V::findMines() {
    if (!mineKindSourceInstalled() || !room) return;
    const qvVector up = pos.row[2];
    const int wheels = wheelsInUse();
    for (int i = 0; i < wheels; ++i) {
        const WheelContact& w = wheel[i];
        if (!w.onGround || wheelOff[i]) continue;
        // The ground probe itself may have stood the wheel on the mine.
        void* owner = w.query.hitOwner;
        qvVector point = w.point;
        int kind = mineKindOf(owner);
        if (!kind) {
            NodeQuery q;
            const qvVector hub = w.point + up * T.rw[i];
            if (!nodeSegmentNearestHitOwner(cmd.ownerItem, room, hub, w.point - up * kBelowContact, q))
                continue;
            owner = q.hitOwner;
            point = q.hitPoint;
            kind = mineKindOf(owner);
            if (!kind) continue;
        }
        mineContact = 1;
        mineContactKind = kind;
        // An armed mine throws the wheel's share of the body upwards: the
        // vehicle multiplies the vector into the hit's impulse.
        if (kind == kMineArmed && !mineHit) {
            mineHit = 1;
            mineObject = owner;
            mineHitPoint = point;
            mineHitVector = up * (wheels > 0 ? mass / static_cast<float>(wheels) : mass);
        }
        return;
    }
}
