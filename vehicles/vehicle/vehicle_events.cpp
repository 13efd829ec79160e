// Event nodes at the vehicle's position and the contact events of the
// player's vehicle.
#include "vehicles/vehicle/vehicle_events.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/warning_log.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/hit_records.h"
#include "physics/node_helpers.h"
#include "physics/physics_clock.h"
#include "render/node.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr int kStripFloats = 7;  // P1, P2, the width
constexpr float kLeastStripWidth = 0.01f;
constexpr float kMostStripWidth = 1.5f;
constexpr float kLeastStripLength = 0.1f;
constexpr float kMostStripLength = 100.0f;
// A weaker contact ends contactEvents at once, so that frame's wheel impacts are not sent either.
constexpr float kLeastContactEvent = 0.05f;
constexpr float kScrapeShare = 0.2f;

// Copies the bits instead of converting the number; memcpy does this without breaking the aliasing
// rules.
float wordAsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

}  // namespace

// checkEvent copes with a null tag and returns 0 for pumps. They are handled here because only the
// callback has the event node's frame, which places them.
void vehicleEventCallback(qvNode* /*node*/, TagRecord* tag, const qvMatrix& frame, void* data) {
    _Vehicle& v = *static_cast<_Vehicle*>(data);
    v.checkEvent(tag);
    if (tag && eventRecordOf(tag).kind == kEventPumps) v.checkPumps(eventRecordOf(tag), frame);
}

bool pumpSetsAlight(int pumps, const qvMatrix& frame, const qvVector& flamePoint) {
    if (pumps < 0) return false;
    for (int k = 0; k < kStationPumps; ++k) {
        // Two bits per pump, lowest pair first. With pumps = 6 (binary 00 01 10) pump 0 reads 2
        // and is skipped, pump 1 reads 1 and is tested, pump 2 reads 0 and is skipped.
        if (((pumps >> (2 * k)) & 3) != 1) continue;
        const qvVector pump = frame.transformPoint(qvVector(kPumpAlongX[k], 0, 0));
        if (lengthSquared(pump - flamePoint) < kPumpReach2) return true;
    }
    return false;
}

void _Vehicle::checkPumps(const NodeEventRecord& e, const qvMatrix& frame) {
    const int s = fire.state();
    // A put-out fire (4) passes this test, but smoulder() starts only from no fire, so it still
    // cannot relight until update() has forgotten it.
    if (s >= kFireSmouldering && s <= kFireBurntOut) return;
    const int pumps = movingWorld().getBenzoPumpState(e.subKind);
    if (pumpSetsAlight(pumps, frame, fire.flamePoint())) fire.smoulder(0);
}

int _Vehicle::checkEvent(const TagRecord* tag) {
    if (!tag) return 0;
    const NodeEventRecord e = eventRecordOf(tag);
    switch (e.kind) {
        case kEventZone:
            zoneFlag = 1;
            // The sub-kind counts tenths: 7 gives 0.7. locate() clears zoneFlag before each walk
            // but leaves zoneValue, so the value counts only while the flag is set.
            zoneValue = e.subKind * 0.1f;
            return 1;
        case kEventSecondMove:
            secondMoveFlag = 1;
            return 1;
        case kEventSwitches:
            // locate() sets reportRoadPosition to 1 and noReducedCollision to 0 before the walk,
            // so either switch lasts only while the vehicle stands at such a node.
            if (e.subKind != 0)
                noReducedCollision = 1;
            else
                reportRoadPosition = 0;
            return 1;
        case kEventSpikeStrip:
            takeSpikeStrip(e);
            return 1;
        default:
            return 0;
    }
}

// A spike strip under the vehicle goes to its model, one unit wide between
// its two end points, with its width kept apart.
SpikeStripRecord readSpikeStrip(const NodeEventRecord& e) {
    SpikeStripRecord r;
    // The record needs eight words, the type and seven floats; a shorter one keeps the default
    // status kTooShort.
    if (e.flag < 1 + kStripFloats) return r;
    float f[kStripFloats];
    for (int i = 0; i < kStripFloats; ++i) f[i] = wordAsFloat(e.word(1 + i));
    r.p1 = qvVector(f[0], f[1], f[2]);
    r.p2 = qvVector(f[3], f[4], f[5]);
    r.width = f[6];
    if ((e.word(0) & 0x3FFFFFFFu) != kSpikeStripType) {
        r.status = SpikeStripRecord::kWrongType;
        return r;
    }
    const float len = length(r.p2 - r.p1);
    // Written as tests that must hold: a comparison with NaN is false, so a NaN width or length
    // ends as kBadSize.
    const bool fits = r.width >= kLeastStripWidth && r.width <= kMostStripWidth && len <= kMostStripLength &&
                      len >= kLeastStripLength;
    r.status = fits ? SpikeStripRecord::kTaken : SpikeStripRecord::kBadSize;
    return r;
}

void _Vehicle::takeSpikeStrip(const NodeEventRecord& e) {
    if (!model) return;
    // The type word and the seven floats come from the module's data; a
    // record too short to hold them is skipped.
    const SpikeStripRecord strip = readSpikeStrip(e);
    if (strip.status == SpikeStripRecord::kTooShort) {
        // Warns once per vehicle, as the walk would otherwise meet the same record every frame.
        if (!warnedShortStrip_)
            warning("_Vehicle::checkEvent: a spike strip record too short skipped", e.flag);
        warnedShortStrip_ = 1;
        return;
    }
    if (!vehicleGameLink().objectHasSwitch(e.subKind) || strip.status == SpikeStripRecord::kWrongType) return;
    CarCommand& cmd = model->cmd;
    char text[512];
    // The count is also the index of the next area to write, so only 0 to kMaxEventAreas - 1 may
    // pass.
    if (cmd.eventAreaCount >= kMaxEventAreas || cmd.eventAreaCount < 0) {
        std::snprintf(text, sizeof text,
                      "_Vehicle::checkEvent #%d (для ежа) - слишком много событий в одном месте %d", e.kind,
                      cmd.eventAreaCount + 1);
        fatalDynamicError(text);
    }
    const qvVector &p1 = strip.p1, &p2 = strip.p2;
    if (strip.status == SpikeStripRecord::kBadSize) {
        std::snprintf(text, sizeof text,
                      "_Vehicle::checkEvent #%d (for hedgehog) - incorrect 2nd parameter "
                      "\nP1=%f %f %f  \nP2= %f %f %f   \nWIDTH=%f",
                      e.kind, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, strip.width);
        fatalDynamicError(text);
    }
    const qvVector seg = p2 - p1;
    const int n = cmd.eventAreaCount;
    cmd.eventAreaWidth[n] = strip.width;
    const qvVector u = seg / length(seg);
    // For a level strip from (0,0,0) to (4,0,0), u is (1,0,0) and v is (0,1,0), so the corners run
    // (0,-0.5), (0,0.5), (4,0.5), (4,-0.5): once round the rectangle, not crosswise.
    const qvVector v(-u.y, u.x, u.z);  // u turned by π/2 about Z
    cmd.eventArea[n][0] = p1 - v * 0.5f;
    cmd.eventArea[n][1] = p1 + v * 0.5f;
    cmd.eventArea[n][2] = p2 + v * 0.5f;
    cmd.eventArea[n][3] = p2 - v * 0.5f;
    cmd.eventAreaCount = n + 1;
}

void _Vehicle::contactEvents() {
    if (!model || !model->shownPlayerDriven) return;
    bool maySend = false;
    if (collisionFlags & kContact) {
        maySend = true;
        // The angular velocity before the step: the old world angular momentum turned into body
        // axes and divided by the inertia, so that it compares with iW.
        const qvVector p = divComponents(rotate(prevWMP, prevInvM), inertia);
        // The strength of the jolt: a spin change of 0.4 and a velocity change of 4 give (2 + 4) ×
        // 0.1 = 0.6.
        float f = (5 * length(iW - p) + length(V - prevV)) * 0.1f;
        // Against another moving body the fourth root lifts weak touches: 0.1 becomes about 0.67,
        // and from 0.5 up the result reaches the cap of 1.
        if (contactPartner(contactRecord))
            f = f < 1 ? std::sqrt(std::sqrt(2 * f)) : f;
        else
            f -= 0.01f;
        if (f < kLeastContactEvent) return;
        const qvVector c = invM.transformPoint(contactRecord.hitPoint);
        const qvVector u = rotate(cross(iW, c) + V, M);
        f = std::fmin(f, 1.0f);
        // The contact point moves mostly along the surface: at speed 20 its velocity along the
        // normal must stay below 4. A scrape comes in addition to the light or hard hit below.
        if (std::fabs(dot(contactRecord.hitNormal, u)) < kScrapeShare * speed)
            setEventSlot(kSlotScrape, f, c);
        // Light hits are stretched over the full range, 0.25 to 0.5 and 0.5 to 1, while hard hits
        // keep their level above 0.5.
        if (f <= 0.5f)
            setEventSlot(kSlotLightHit, 2 * f, c);
        else
            setEventSlot(kSlotHardHit, f, c);
    }
    if (!modelOverturned(*model)) {
        maySend = true;
        float sum = 0;
        bool any = false;
        for (int i = 0; i < physicalWheelCount && i < MAX_W; ++i) {
            sum += model->hardHitImpulse[i];
            any = any || model->hardHitImpulse[i] > 0;
        }
        // The impulses are measured against ten times the mass: a sum of 50000 on a mass of 10000
        // gives 0.5. The point is the body's origin, as no single wheel is meant.
        if (any) setEventSlot(kSlotWheelImpact, std::fmin(sum / (mass * 10), 1.0f), qvVector());
    }
    if (maySend) sendEffectSlots();
}

// Each slot holds one event, so a second one in the same slot replaces the first; runMove() clears
// the flags before the move.
void _Vehicle::setEventSlot(int slot, float level, const qvVector& point) {
    EventSlot& s = eventSlots[slot];
    s.flag = 1;
    s.level = level;
    s.vector = point;
    s.time = physicsTime();
}

namespace {

// cos 45°: a push exactly between two axes leaves the flag standing (0.707
// itself would be exceeded by an exact diagonal, 0.7071068).
constexpr float kFlagAxisCos = 0.70710678f;
constexpr int kFlagQuery = 7;
constexpr int kFlagHitKind = 77;  // in the driven mode only these knock flags over

}  // namespace

// For a unit push at most one test can hold, so their order does not matter: (0.6, 0.8, 0) gives
// 1. A mostly vertical push passes none and gives 0.
int flagFallChild(const qvVector& d) {
    if (d.y > kFlagAxisCos) return 1;
    if (d.x > kFlagAxisCos) return 2;
    if (-d.y > kFlagAxisCos) return 3;
    if (-d.x > kFlagAxisCos) return 4;
    return 0;
}

void _Vehicle::updateFlags() {
    if (!hitFlagsNode) return;
    NodeQuery q;
    q.radius = out.clearance3;
    q.matrix = identityMatrix;
    q.selfOwner = queryOwner();
    q.start = prevM.transformPoint(out.refPoint);
    const qvVector axis = M.row[1];
    const float sense = dot(M.row[3] - prevM.row[3], axis) > 0 ? 1.0f : -1.0f;
    // Sweeps the reference point's way during this step and one unit further along the body's Y
    // axis, on the side it moved to. Without movement along that axis the extra unit points
    // backwards.
    q.end = M.transformPoint(out.refPoint) + axis * sense;
    const int r = hitFlagsNode->collide(kFlagQuery, q);
    if (!(r & kCollideHit) || !q.hitTag) return;
    // The hit normal must be in world axes before flagFallChild() compares it with X and Y below.
    queryToWorld(q);
    const NodeEventRecord hit = eventRecordOf(q.hitTag);
    if (vehinMode == kVehinPhysics && hit.kind != kFlagHitKind) return;
    char name[32];
    std::snprintf(name, sizeof name, "K_HFLAG_%03d", hit.subKind);
    qvNode* high = findNodeIn(nullptr, name);
    std::snprintf(name, sizeof name, "K_FLAG_%03d", hit.subKind);
    qvNode* flag = findNodeIn(nullptr, name);
    // Without the K_HFLAG node nothing is switched, not even a K_FLAG node that was found.
    // Sub-kind 7 looks for K_HFLAG_007 and K_FLAG_007.
    if (!high) return;
    SetCaseSwitch(high, 1);
    if (!flag) return;
    if (const int child = flagFallChild(-q.hitNormal)) SetCaseSwitch(flag, child);
}
