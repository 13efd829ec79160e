// The vehicle's ground shadow and its lamp lights.
#include "vehicles/visuals/vehicle_lamp_lights.h"

#include <cmath>

#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/visuals/vehicle_effect_sink.h"
#include "vehicles/visuals/vehicle_lamps.h"

namespace {

constexpr int kMaxShadowContacts = 8;
constexpr float kUprightLeast = 0.5f;  // the body's up axis z for a shadow from the wheels
constexpr float kProbeAbove = 10.0f;   // the tipped body's downward probe, above and below
constexpr float kProbeBelow = 5.0f;
constexpr double kPhaseSpeedGain = 3.5;
constexpr double kPhaseSpeedBase = 5.0;
constexpr double kPhaseLeastRate = 0.3;
constexpr int kLamps = 4;
constexpr int kLightsPerLamp = 2;
// Keeps the second glows of one vehicle apart: light 1 of lamp 2 gets index 21. A lamp must
// therefore have fewer than ten lights.
constexpr int kGlowIndexPerLamp = 10;

const qvVector kUp(0, 0, 1);

// A contact record as the shadow and lamp drawings take it: hit point at
// the origin, normal up, everything else cleared.
NodeQuery freshContact() {
    NodeQuery q;
    q.hitPoint = qvVector();
    q.hitNormal = kUp;
    return q;
}

// One light that a lamp gives in this frame. showNic takes the point to the world through M.
struct VehicleLampLight {
    qvVector point;  // body frame
    float size = 0;
    int kind = 0;
};

// Gathers the contacts of one vehicle for one frame. Take the footprint first, then call either
// replica or driven, once: count_ is not reset, so a second call would add to the first one's
// contacts.
class ShadowCaster {
public:
    explicit ShadowCaster(_Vehicle& v) : v_(v) {}

    // The body's footprint: its reduced collision set's four corners.
    void footprint(qvVector quad[4]) const {
        // A corner the collision set lacks falls back to the body's origin, so the quad has four
        // defined points whatever nBallPoints is.
        for (int k = 0; k < 4; ++k)
            quad[k] = v_.M.transformPoint(k < v_.nBallPoints ? v_.ballPoints[k] : qvVector());
    }

    // A replica in a replayed or networked game: the corners its record
    // says touch.
    void replica(const qvVector quad[4]) {
        // An up axis with z above 0.5 means a tilt of less than 60°. Beyond that a replica casts
        // no shadow, as this path has no downward probe.
        if (!(v_.flags & kVehicleFlagShadow) || v_.vehicleClass == kClassHelicopters ||
            !(v_.M.row[2].z > kUprightLeast))
            return;
        const _NetVehIn& r = v_.netVehIn;
        // Contacts are added without a bound check, so kCorners must not exceed
        // kMaxShadowContacts. With no corner touching, the request still goes out, with a count of
        // 0.
        for (int j = 0; j < _NetVehIn::kCorners; ++j) {
            if (!((r.contactMask >> j) & 1)) continue;
            NodeQuery& c = contacts_[count_++] = freshContact();
            c.hitPoint = v_.M.transformPoint(r.cornerPoints[j]);
            c.hitNormal = rotate(r.cornerNormals[j], v_.M);
        }
        vehicleEffectSink().groundShadow(contacts_, count_, quad, v_.tech().cornerExtent.z);
    }

    // A vehicle driven by its physical model.
    void driven(const qvVector quad[4], const qvVector& camera) {
        // Needs a physical model in physics mode, because the wheel contacts are read from the
        // model and not from the replicated record.
        const _Car_V* m = v_.physicalModel();
        if (!m || v_.vehinMode != kVehinPhysics || !(v_.flags & kVehicleFlagShadow)) return;
        if (!modelOverturned(*m) && v_.M.row[2].z >= kUprightLeast) {
            const int wheels = std::min(v_.physicalWheelCount, static_cast<int>(MAX_W));
            // The reach is a squared distance: 1000 is about 31.6 units. Further off, or with a
            // model in another step mode, two wheels must do: 0 and 1 when moving forward or
            // standing, 2 and 3 in reverse.
            if (m->stepMode == 3 && lengthSquared(camera - v_.M.row[3]) <= kFullShadowReach2) {
                for (int i = 0; i < wheels; ++i) takeWheel(*m, i, wheels);
            } else if (m->vel >= 0) {
                takeWheel(*m, 0, wheels);
                takeWheel(*m, 1, wheels);
            } else {
                takeWheel(*m, 2, wheels);
                takeWheel(*m, 3, wheels);
            }
        } else {
            // Tipped over: one probe straight down under the model's origin.
            qvVector g = v_.nodeFromBody.row[3];
            // Keeps the model origin's x and y but drops it to the height of the body's origin,
            // from which the probe is measured.
            g.z = 0;
            const qvVector G = v_.M.transformPoint(g);
            const qvVector top = G + kUp * kProbeAbove, bottom = G - kUp * kProbeBelow;
            NodeQuery q = freshContact();
            // The probe starts at its top end, so the search needs the room that holds that point,
            // not the vehicle's own. Without a room there is no probe and no contact.
            qvNode* r = roomAfterMove(v_.getRoom(), v_.M.row[3], top);
            // Only a hit without an owner counts as ground. Anything else leaves the contact list
            // empty.
            if (r && segment_node_collision(v_.queryOwner(), r, top, bottom, q) && !q.hitOwner)
                contacts_[count_++] = q;
        }
        vehicleEffectSink().objectShadow(contacts_, count_, quad, v_.tech().cornerExtent.z);
    }

private:
    // The wheel count is tested before any array is read, which lets driven name wheels 0 to 3
    // outright: with three wheels, reversing takes wheel 2 and skips 3.
    void takeWheel(const _Car_V& m, int i, int wheels) {
        if (i < wheels && count_ < kMaxShadowContacts && modelWheelTouches(m, i) && !m.wheelOff[i])
            contacts_[count_++] = m.wheel[i].query;
    }

    _Vehicle& v_;
    NodeQuery contacts_[kMaxShadowContacts];
    int count_ = 0;
};

// Lamp i's ground contact and room.
qvNode* lampGround(_Vehicle& v, int i, NodeQuery& contact) {
    // Fills the contact on every path and returns the room to draw in. A corner whose flag is
    // clear gets a zero normal and the vehicle's own room. With a physical model, the wheel at
    // that corner gives the contact and the model gives the room; otherwise both are worked out
    // from the record.
    const _NetVehIn& r = v.netVehIn;
    contact = freshContact();
    if (!r.cornerFlags[i]) {
        contact.hitNormal = qvVector();
        return v.getRoom();
    }
    if (const _Car_V* m = v.physicalModel()) {
        // A corner without a valid wheel keeps the fresh contact: origin and straight up.
        const int w = v.cornerWheel[i];
        if (w >= 0 && w < MAX_W) contact = m->wheel[w].query;
        return m->room;
    }
    contact.hitPoint = v.M.transformPoint(r.cornerPoints[i]);
    contact.hitNormal = rotate(r.cornerNormals[i], v.M);
    return roomAfterMove(v.getRoom(), v.M.row[3], contact.hitPoint);
}

// The lights of lamp i the camera can see, in body coordinates.
int lampLights(const _Vehicle& v, int i, const qvVector& e, const qvVector& camera, VehicleLampLight out[]) {
    // In lamp order: 0 front left, 1 front right, 2 back left, 3 back right. The directions in
    // showNic and the corner arrays use the same index.
    static constexpr int kZones[kLamps] = {kLampZoneFrontLeft, kLampZoneFrontRight, kLampZoneBackLeft,
                                           kLampZoneBackRight};
    // A lamp whose zone shows damage gives no light at all.
    if (v.damageTable && kZones[i] < v.nDamageEntries && v.damageTable[kZones[i]].index != 0) return 0;
    const _Car_V_STR& rec = v.tech();
    // The camera must lie in the half space that the lamp faces, e being the lamp's world
    // direction.
    auto seen = [&](const qvVector& p) { return dot(camera - v.M.transformPoint(p), e) > 0; };
    auto body = [&](const qvVector& p) { return v.nodeFromBody.transformPoint(p); };
    int n = 0;
    if (i < 2) {
        const qvVector head = body(i == 0 ? rec.faraFL : rec.faraFR);
        if (v.headlampMode && seen(head)) out[n++] = {head, rec.faraWidth[0], kLampKindHead};
        return n;
    }
    const qvVector reversing = body(i == 2 ? rec.faraBL : rec.faraBR);
    const qvVector tail = body(i == 2 ? rec.faraBLs : rec.faraBRs);
    // The reversing lamp's place decides for the whole back lamp, tail light included. At most two
    // lights follow, which is what kLightsPerLamp allows for; the output array is not checked.
    if (!seen(reversing)) return 0;
    if (v.reversingFlag) out[n++] = {reversing, rec.faraWidth[2], kLampKindReversing};
    if (v.brakeFlag)
        out[n++] = {tail, kStopLightScale * rec.faraWidth[1], kLampKindTail};
    else if (v.nightFlag)
        out[n++] = {tail, rec.faraWidth[1], kLampKindTail};
    return n;
}

}  // namespace

// Both hour limits are strict, so 22.0 and 5.0 do not count as night. At noon a wetness of 0.3 is
// enough by itself.
bool lampLightWeather(double hour, float roadWetness) {
    return hour > kLampNightFrom || hour < kLampNightUntil || roadWetness > kLampWetRoad;
}

// Phase 4.9 at speed 0 with a sweep of 0.5 gives 5.4, wrapped to 0.4. fmod keeps the sign, so a
// negative phase stays negative. The finite check matters because the result is stored and fed
// back: one bad value would otherwise spoil that lamp's phase for good.
double advanceLampPhase(double phase, float speed, float sweep) {
    const double rate = kPhaseSpeedGain / (speed + kPhaseSpeedBase) + kPhaseLeastRate;
    const double next = std::fmod(phase + rate * sweep, kLampPhaseWrap);
    return std::isfinite(next) ? next : phase;
}

void _Vehicle::showNic() {
    // Suppression drops the shadow as well as the lamp lights.
    if (flareSuppression) return;
    VehicleGameLink& link = vehicleGameLink();
    VehicleEffectSink& sink = vehicleEffectSink();
    const qvVector camera = link.cameraPosition();

    // The shadow.
    ShadowCaster shadow(*this);
    qvVector quad[4];
    shadow.footprint(quad);
    // In a solo game a replica takes the driven path too, which draws nothing unless it has a
    // physical model.
    if (isReplica && !link.soloGame())
        shadow.replica(quad);
    else
        shadow.driven(quad, camera);

    // The lamp lights.
    const qvVector position = M.row[3];
    const float d = length(camera - position);
    double hour = 0;
    float wetness = 0;
    // The order counts: the cheap distance test runs first, and weather must fill in hour and
    // wetness before lampLightWeather reads them. The shadow has already been sent by now, so
    // leaving here skips only the lamps.
    if (!(d < kLampGlowReach) || !sink.weather(hour, wetness) || !lampLightWeather(hour, wetness) ||
        sink.underCover())
        return;
    const bool wet = wetness > kLampWetRoad;
    const _Car_V_STR& rec = tech();
    const qvVector previousCamera = link.previousCameraPosition();
    const qvVector ground = model ? model->upNormal : kUp;
    const float speedNow = length(V);
    // The record holds one direction for each pair and the other lamp mirrors its x. faraDir0 is
    // used as it stands for lamp 0, faraDir1 for lamp 3.
    const qvVector directions[kLamps] = {
        rec.faraDir0, qvVector(-rec.faraDir0.x, rec.faraDir0.y, rec.faraDir0.z),
        qvVector(-rec.faraDir1.x, rec.faraDir1.y, rec.faraDir1.z), rec.faraDir1};
    for (int i = 0; i < kLamps; ++i) {
        NodeQuery contact;
        qvNode* lampRoom = lampGround(*this, i, contact);
        // Checked before the lights are worked out, so a missing room is fatal even for a lamp
        // that is off.
        if (!lampRoom) fatalDynamicError("showNic(): LampRoom==NULL");
        const qvVector e = rotate(directions[i], M);
        VehicleLampLight lights[kLightsPerLamp];
        const int n = lampLights(*this, i, e, camera, lights);
        for (int j = 0; j < n; ++j) {
            const VehicleLampLight& light = lights[j];
            const qvVector now = M.transformPoint(light.point);
            // One phase serves the whole lamp, so only its first light advances it; a second light
            // would count the same movement twice.
            if (j == 0) {
                const qvVector a = (prevM.transformPoint(light.point) + previousCamera) * 0.5f;
                const qvVector b = (now + camera) * 0.5f;
                // The double cross product leaves the part of the camera-to-light line that lies
                // along the ground. With the ground flat, (0, 10, −1) becomes (0, 1, 0).
                const qvVector toLight = normalize(cross(cross(ground, now - camera), ground));
                randomPhase[i] = advanceLampPhase(randomPhase[i], speedNow, dot(a - b, toLight));
            }
            // Uses the phase just advanced. d is measured to the vehicle, so all its lamps gain or
            // lose their reflections together.
            if (wet && d < kLampReflectionReach)
                sink.lampReflection(now, static_cast<float>(randomPhase[i]), light.size, e, light.kind,
                                    lampRoom, &contact);
            sink.lampGlowA(now, e, light.size, &contact, light.kind);
            if (d < kLampSecondGlowReach)
                sink.lampGlowB(&effectView, now, e, j + kGlowIndexPerLamp * i, light.kind);
        }
    }
}
