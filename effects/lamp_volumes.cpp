// The lamp beam volumes and their manager.
#include "effects/lamp_volumes.h"

#include <algorithm>
#include <cmath>

#include "effects/room_effects.h"
#include "net/system_view.h"

namespace {

// Turns each lamp's position and direction into six bounding planes and keeps the results in a
// fixed array of records. `refreshVolume` marks a record alive; `run` then packs the alive ones to
// the front, clears their marks and re-arms itself, so a record not refreshed before the next run
// is dropped there. The free functions at the end share the one held pointer, which the destructor
// clears if it still points at the dying manager.
VehGlowManager* held = nullptr;

constexpr float kNear = 0.05f;
constexpr float kSideMinimum = 0.005f;

}  // namespace

qvPlane makePlane(const qvVector& n, const qvVector& q) {
    qvPlane p;
    p.n = n;
    p.d = -dot(n, q);
    return p;
}

void LampVolume::build(const void* o, const qvVector& p, const qvVector& d, int k, int lampKind) {
    owner = o;
    key = k;
    kind = lampKind;
    const bool head = lampKind == kHeadLamp;
    const qvVector apex = p - d * (head ? 0.3f : 0.25f);
    far = head ? 3.3f : 1.5f;
    const float half = head ? 0.236f : 0.8f;
    near = kNear;
    const qvVector side = cross(qvVector(0, 0, 1), d);
    // For a beam almost parallel to z the cross product is close to zero and gives no usable
    // direction, so the x axis stands in.
    const qvVector r = length(side) < kSideMinimum ? qvVector(1, 0, 0) : normalize(side);
    const qvVector t = normalize(cross(d, r));
    const qvVector edges[4] = {-t, t, r, -r};
    const float c = std::cos(half), s = std::sin(half);
    // Normals point outward. A point s along the axis from the apex and x towards the edge gives
    // x·cos(half) − s·sin(half), negative exactly while x < s·tan(half).
    for (int i = 0; i < 4; ++i) planes[i] = makePlane(edges[i] * c - d * s, apex);
    planes[4] = makePlane(-d, p + d * near);
    planes[5] = makePlane(d, p + d * far);
}

bool LampVolume::clipSegment(const qvVector& a, const qvVector& b, float& t) const {
    t = 0;
    float share = 1;
    for (const qvPlane& plane : planes) {
        const float alpha = -(dot(plane.n, a) + plane.d);
        const float beta = -(dot(plane.n, b) + plane.d);
        if (!(alpha > 0)) return false;
        // The tightest plane wins: alpha 3 and beta −1 leave 3 / (3 + 1) = 0.75 of the segment.
        if (beta < 0) share = std::min(share, alpha / (alpha - beta));
    }
    t = share;
    return true;
}

float LampVolume::depthFraction(const qvVector& p) const {
    // A record that was never built has near and far both 0, which would divide by zero below.
    if (!(far > near)) return 0;
    const float depth = std::fabs(dot(planes[4].n, p) + planes[4].d);
    return std::clamp(depth / (far - near), 0.0f, 1.0f);
}

VehGlowManager::VehGlowManager(NetSystemBase* room) : Task(kVehGlowManagerPriority, "VehGlowManager") {
    if (!room) return;
    room->taskManager().add(this);
    activateDirect(1);
}

VehGlowManager::~VehGlowManager() {
    if (held == this) held = nullptr;
}

bool VehGlowManager::refreshVolume(const void* owner, const qvVector& position, const qvVector& direction,
                                   int key, int kind) {
    if (count_ >= kLampVolumeCapacity) return false;
    if (kind < kStopLamp || kind > kReversingLamp) return false;
    const float l = length(direction);
    if (!(l > 0) || !std::isfinite(l)) return false;
    LampVolume* v = findVolume(owner, key);
    // Records kept by `run` are no longer alive, so the first refresh after it appends a new one.
    // The previous record stays in front of it, mote count included, until the next run.
    if (!v) v = &volumes_[count_++];
    v->build(owner, position, direction / l, key, kind);
    v->moteCount = 0;
    v->alive = 1;
    return true;
}

LampVolume* VehGlowManager::findVolume(const void* owner, int key) {
    for (int i = 0; i < count_; ++i)
        if (volumes_[i].owner == owner && volumes_[i].key == key && volumes_[i].alive) return &volumes_[i];
    return nullptr;
}

// Ignores `alive`, so once a lamp is refreshed after a run this returns the count in the older
// record, not the new record's fresh zero.
int VehGlowManager::moteCount(const void* owner, int key) const {
    for (int i = 0; i < count_; ++i)
        if (volumes_[i].owner == owner && volumes_[i].key == key) return volumes_[i].moteCount;
    return 0;
}

void VehGlowManager::run() {
    int kept = 0;
    for (int i = 0; i < count_; ++i)
        if (volumes_[i].alive) scratch_[kept++] = &volumes_[i];
    // In index order each kept record moves down or stays, so copying in
    // that order never overwrites one not yet copied.
    for (int i = 0; i < kept; ++i) {
        if (scratch_[i] != &volumes_[i]) volumes_[i] = *scratch_[i];
        volumes_[i].alive = 0;
    }
    count_ = kept;
    activate(1);
}

VehGlowManager* vehGlowManager() {
    return held;
}

void makeVehGlowManager() {
    // Without a room nobody would own it.
    if (!held && roomEffects().room) held = new VehGlowManager(roomEffects().room);
}

void forgetVehGlowManager() {
    held = nullptr;
}
