// The police light bar: the lights' sizes and places, and the vehicle's
// step that shows them.
#include "vehicles/visuals/police_light_bar.h"

#include <cmath>

#include "moving/moving_world.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

// Turns the clock and the camera's place into the sizes and transforms of the bar's red and blue
// glows, then shows them from the vehicle's pool. The time's fraction sets one angle, from which
// the three lights of a colour take phases 120° apart. Each colour group is sized by the angle the
// camera sees it from and drops out at the side. The vehicle's step gets this far only with the
// siren on, the needed nodes found and the equipment in good enough condition.
constexpr double kLightBarPi = 3.14159265358979323846;
constexpr double kThird = 2 * kLightBarPi / 3;  // 120°: the phase step between the lights
constexpr double kSixty = kLightBarPi / 3;
constexpr double kEdgeTolerance = 1e-5;  // an angle this close to 60° or 120° counts as on it
constexpr double kCos60 = 0.5;
constexpr double kCos120 = -0.5;
constexpr double kWidthGain = 1 / (1 - kCos60);
constexpr float kShimmer = 0.03f;
constexpr float kForwardShift = 0.2f;
constexpr float kTowardCamera = 0.6f;

// One colour group: its three lights into `bar`, or none when the camera
// sees the bar from the side.
void addGroup(PoliceLightBar& bar, bool red, const qvVector points[kPoliceBarLights], const qvMatrix& W,
              const qvMatrix& Winv, const qvVector& camera, const double theta[kPoliceBarLights]) {
    const qvVector l = rotate(normalize(camera - W.transformPoint(points[1])), Winv);
    // The camera's angle from the bar's own y axis, 0 ahead and ±180° behind, measured at the
    // middle light for the whole group.
    const double phi = -std::atan2(l.x, l.y);
    const double a = std::fabs(phi);
    if (a >= kSixty - kEdgeTolerance && a <= 2 * kSixty + kEdgeTolerance) return;
    const double c = std::cos(phi);
    // Full size from straight ahead or behind, shrinking to nothing towards the side: 2 * (1 -
    // 0.5) = 1 at 0°, about 0.41 at 45°, 0 at 60°, and 1 again at 180°.
    const float w = static_cast<float>(a < kSixty ? kWidthGain * (c - kCos60) : kWidthGain * (kCos120 - c));
    const float s = l.y > 0 ? kForwardShift : -kForwardShift;
    const float sinPhi = static_cast<float>(std::fabs(std::sin(phi)));
    const float m = red ? kTowardCamera * (sinPhi + 1) : kTowardCamera * sinPhi;
    const float shimmerSign = red ? -1.0f : 1.0f;
    for (int k = 0; k < kPoliceBarLights; ++k) {
        const float ck = static_cast<float>(std::cos(theta[k]));
        const qvVector p = points[k] +
                           qvVector(shimmerSign * kShimmer * static_cast<float>(std::sin(theta[k])), 0, 0) +
                           qvVector(0, s, 0) + l * m;
        PoliceGlowLight& light = bar.light[bar.count++];
        light.red = red;
        // The squared cosine is never negative and peaks twice per turn. The three squares add up
        // to 1.5, so the group's total size holds steady while the brightest place moves along the
        // bar.
        light.scale = w * ck * ck;
        // Scaling comes before the translation, so a small light shrinks about its own place and
        // not towards the bar's origin.
        light.transform = multiplyMatrix(
            multiplyMatrix(scaleMatrix(light.scale, light.scale, light.scale), translationMatrix(p)), W);
    }
}

}  // namespace

PoliceLightBar policeLightBar(const qvVector red[kPoliceBarLights], const qvVector blue[kPoliceBarLights],
                              const qvMatrix& W, const qvVector& camera, double t) {
    PoliceLightBar bar;
    const double theta = 2 * kLightBarPi * (t - std::trunc(t));
    bar.lightAngle = static_cast<float>(theta);
    // The same angle folded to at most 180°: at t = 2.75 theta is 270° and the beam angle -90°.
    bar.beamAngle = static_cast<float>(theta > kLightBarPi ? theta - 2 * kLightBarPi : theta);
    const double phases[kPoliceBarLights] = {theta - kThird, theta, theta + kThird};
    const qvMatrix Winv = inverse(W);
    addGroup(bar, true, red, W, Winv, camera, phases);
    addGroup(bar, false, blue, W, Winv, camera, phases);
    return bar;
}

void _Vehicle::updatePoliceLights() {
    // Cleared first, so that the early return below leaves the lights marked as off.
    policeLightsFlag = 0;
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    const VehicleGlobalNodes& g = vehicleGlobalNodes;
    if (!sirenFlag || !type.sirenKey || !g.copGlowRed || !g.copGlowBlue ||
        !(equipmentCondition() > kPoliceLeastWorkingFactor))
        return;
    policeLightsFlag = 1;
    const qvMatrix W = multiplyMatrix(nodeFromBody, M);
    const PoliceLightBar bar = policeLightBar(type.policeRedPoint, type.policeBluePoint, W,
                                              movingWorld().viewerPosition(), physicsTime() + lampPhase);
    policeLightAngle = bar.lightAngle;
    policeBeamAngle = bar.beamAngle;
    // The lights of a frame that was not drawn still hang: they come back
    // before the bar takes them again.
    glowPool.giveBackAll();
    for (int i = 0; i < bar.count; ++i)
        if (PooledGlow* light =
                glowPool.take(bar.light[i].red ? g.copGlowRed : g.copGlowBlue, bar.light[i].transform))
            vehicleGameLink().showGlow(light);
}
