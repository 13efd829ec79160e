// The lamp pools of vehicles.
#include "effects/lamp_light.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/effect_switches.h"
#include "effects/effect_vehicle.h"
#include "effects/effects_link.h"
#include "effects/trace_geometry.h"
#include "engine/warning_log.h"
#include "physics/collision_query.h"
#include "render/group_nodes.h"
#include "render/node_query.h"
#include "terrain/lamp_spheres.h"

namespace {

// Sets up a vehicle's front lamp lights for one frame. setLampValue hides both nodes, takes one
// spot shape for the number of lamps to light, then steps an aim point forward along the body and
// drops it onto the road to place each light. lampRoomAfterMove carries the room along with that
// point, because the road probe searches from a room, and lampPoolFade tells how bright a pool is
// or that it stays dark.
constexpr qvVector kLampUp(0, 0, 1);
constexpr qvVector kForward(0, 1, 0);
constexpr float kFullAhead = 100.0f, kDarkAhead = 150.0f;
constexpr float kDarkBehind = 15.0f;
constexpr float kConeHalfAngle = 0.7853982f;  // 45°
// Attenuation: 1, 0, 1/900.
constexpr float kLampAttenuation[3] = {1.0f, 0.0f, 1.0f / 900.0f};

}  // namespace

LampSpot lampSpotFor(int lamps) {
    const float a = lamps >= kTwoLamps ? 30.0f : 22.5f;
    LampSpot s;
    s.cone = 2 * std::atan(a / 60);
    s.penumbra = 2 * std::atan(a / 20) - s.cone;
    // Cone and edge add up to 2·atan(a / 20), so half of them gives back a / 20: 30 · 22.5 / 20 =
    // 33.75 for one lamp and 45 for two.
    s.radius = kLampHang * std::tan(0.5f * (s.cone + s.penumbra));
    return s;
}

qvNode* lampRoomAfterMove(qvNode* room, const qvVector& from, const qvVector& to) {
    char portal[256] = {};
    qvNode* reached = roomAfterMoveNamed(room, from, to, portal, sizeof portal);
    return portal[0] != 0 ? room : reached;
}

float lampPoolFade(const qvVector& c, float r) {
    const qvMatrix viewer = effectsLink().viewerMatrix();
    const qvVector d = c - viewer.row[3];
    const float l = length(d);
    if (l <= 1) return 1;
    const float s = dot(d, viewer.row[1]);
    if (s + r < -kDarkBehind || s - r > kDarkAhead) return -1;
    // k is the sine of half the angle the pool fills. At 1 or more the viewer stands within the
    // radius, and asin would have no usable value.
    const float k = r / l;
    if (k >= 1) return 1;
    // The 45° cone is widened by the pool's own half angle, ahead and behind alike: r = 45 at l =
    // 90 adds 30°, so the pool passes up to 75° off the axis.
    if (std::fabs(s) / l <= std::cos(std::asin(k) + kConeHalfAngle)) return -1;
    // Measured at the near edge: r = 45 and s = 170 put it at 125, which gives 0.5.
    if (s > 0) return 1 - std::clamp((s - r - kFullAhead) / (kDarkAhead - kFullAhead), 0.0f, 1.0f);
    return 1 - std::clamp((s + r) / -kDarkBehind, 0.0f, 1.0f);
}

void setLampValue(EffectVehicle* vehicle, LampNode* lamp, LampNode* lamp1, int value) {
    if (!vehicle || (!lamp && !lamp1)) return;
    if (lamp) lamp->setShown(false);
    if (lamp1) lamp1->setShown(false);
    if (effectSwitches.lampSwitch < 0.5f && !vehicle->followedByViewer()) return;
    int lamps = 0;
    switch (value) {
        case kLampsOff:
            return;
        case kOneLamp:
            lamps = 1;
            break;
        case kTwoLamps:
            lamps = lamp1 ? 2 : 1;
            break;
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "setLampValue:: val = %d", value);
            warning(text, 0);
            return;
        }
    }
    // The first lamp is always "lamp": a type with only "lamp1" lights
    // nothing.
    if (!lamp) return;
    LampNode* nodes[2] = {lamp, lamp1};
    const LampSpot spot = lampSpotFor(lamps);

    const qvMatrix body = vehicle->bodyMatrix();
    const qvMatrix toBody = vehicle->inverseBodyMatrix();
    const qvMatrix toModel = vehicle->centreOfMassFrame();
    qvVector aim = (vehicle->supportPoint(0) + vehicle->supportPoint(1)) * 0.5f + kForward * kLampReach;
    qvNode* room = lampRoomAfterMove(vehicle->bodyRoom(), body.transformPoint(qvVector()),
                                     body.transformPoint(aim) + kLampUp * kLampHang);
    for (int i = 0; i < lamps; ++i) {
        LampNode* node = nodes[i];
        node->setShown(true);
        LampLight& light = node->light;
        light.penumbra = spot.penumbra;
        light.cone = spot.cone;
        node->on = 1;
        node->global = 1;
        light.kind = 3;
        std::copy(std::begin(kLampAttenuation), std::end(kLampAttenuation), light.attenuation);
        std::fill(std::begin(light.colour), std::end(light.colour), 1.0f);

        const qvVector aimWorld = body.transformPoint(aim);
        qvVector centre = aimWorld, normal = kLampUp;
        NodeQuery ground;
        // Without a room or a road hit the pool stays at the aim point with an upright normal.
        if (room &&
            segment_road_collision(room, aimWorld + kLampUp * kLampHang, aimWorld - kLampUp * kLampHang, ground)) {
            const ContactInfo hit = contactInfoFrom(&ground);
            centre = hit.position;
            normal = hit.normal;
        }
        // Moved before the fade test can skip this lamp, so the second pool keeps its place one
        // radius further on: 20 and then 65 ahead.
        aim = aim + kForward * spot.radius;
        room = lampRoomAfterMove(room, centre, body.transformPoint(aim) + kLampUp * kLampHang);

        const float fade = lampPoolFade(centre, spot.radius);
        if (fade <= 0) {
            node->setShown(false);
            continue;
        }
        // Hung along the road's normal, not straight up, so that on a slope the light still looks
        // squarely at its pool.
        light.position = toModel.transformPoint(toBody.transformPoint(centre + normal * kLampHang));
        light.direction = rotate(rotate(-normal, toBody), toModel);
        light.intensity = fade;
        if (LampSpheres* spheres = getLampSpheres()) spheres->add({centre, spot.radius});
    }
}
