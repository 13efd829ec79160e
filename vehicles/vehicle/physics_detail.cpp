// The physics detail rule of a vehicle against its observer.
#include "vehicles/vehicle/physics_detail.h"

namespace {

constexpr float kCloseObserver = 900;   // closeness below it: close to the observer
constexpr float kNearObserver2 = 6400;  // within 80 m a fully stepped model keeps it
constexpr float kBoxFactor = 1.5f;      // of the summed radii squared

}  // namespace

float observerCloseness(const qvVector& p) {
    return p.y * p.y + 2 * p.x * p.x;
}

PhysicsDetail choosePhysicsDetailOf(const PhysicsDetailScene& s) {
    const float closeness = observerCloseness(s.inObserverFrame);
    const float distance2 = lengthSquared(s.inObserverFrame);
    // A fully stepped model on its wheels keeps its full step near the
    // observer, so it settles under the full dynamics it started with.
    const bool near = s.modelStepsFully && distance2 < kNearObserver2 && s.wheelOnGround;
    const bool closeToNetworked = s.networkedObserver && closeness < kCloseObserver;

    PhysicsDetail d;
    d.stepMode = closeToNetworked || near || s.modelAsksFullStepping ? PhysicsDetail::kFullStepping
                                                                     : PhysicsDetail::kPlainStepping;
    if (s.networkedObserver) {
        d.boxDetail = closeToNetworked;
    } else {
        // The bodies' reach, grown by one step's closing distance while
        // they approach each other.
        float reach = s.radii;
        if (dot(s.relativeVelocity, s.inObserverFrame) < 0) reach += length(s.relativeVelocity) * s.dt;
        d.boxDetail = distance2 < kBoxFactor * reach * reach;
    }
    return d;
}
