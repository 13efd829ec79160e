// Hitching a waiting semitrailer; see hitching.h.
#include "e2e/driver/hitching.h"

#include <cmath>
#include <vector>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "platform/window_messages.h"
#include "testkit/sim_world.h"
#include "vehicles/coupling/coupled_step.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/semitrailer_coupling.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace e2e {

namespace {

constexpr uint32_t kVkT = platform::kVkA + ('T' - 'A');
constexpr int kSettleFrames = 10;
constexpr int kAroundFrames = 4000;
constexpr int kCoupleFrames = 20;
constexpr int kSettledFrames = 200;
constexpr int kDriveFrames = 1500;
// A semitrailer this near the node waits there.
constexpr double kWaitsAt = 40;
// The tractor passes the semitrailer this far to its side, turns round
// this far behind it, and stops with its fifth wheel this far ahead of the
// kingpin.
constexpr double kPassAside = 8;
constexpr double kTurnBehind = 45;
constexpr double kTurnWidth = 30;
constexpr double kAheadOfKingpin = 1.5;
constexpr double kSlow = 4;
// The pair drives this far; the tractor alone as far again.
constexpr double kTowDistance = 60;

struct Flat {
    double x = 0, y = 0;
};
Flat operator+(Flat a, Flat b) {
    return {a.x + b.x, a.y + b.y};
}
Flat operator*(Flat a, double k) {
    return {a.x * k, a.y * k};
}
double along(Flat a, Flat b) {
    return a.x * b.x + a.y * b.y;
}
Flat flat(const qvVector& v) {
    return {v.x, v.y};
}
Flat unit(const qvVector& v) {
    const double n = std::hypot(v.x, v.y);
    return n > 0 ? Flat{v.x / n, v.y / n} : Flat{0, 1};
}
double distance(const qvVector& a, const qvVector& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The waiting semitrailer's kingpin, where the tractor is brought to it;
// once coupled, the tractor itself says where the pair meet.
qvVector kingpin(const _Vehicle& semitrailer) {
    return semitrailer.getM().transformPoint(
        semitrailer.nodeFromBody.transformPoint(semitrailer.tech().topSaddle));
}

_Vehicle* waitingSemitrailer(const std::string& node) {
    Flat at;
    for (const testkit::SimNode& n : testkit::simWorldNodes())
        if (n.name == node) at = {n.x, n.y};
    _Vehicle* best = nullptr;
    double nearest = kWaitsAt;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        auto* s = dynamic_cast<_VEH_SemiTrailer*>(v);
        if (!s || s->coupledTractor()) continue;
        const qvVector p = v->getM().row[3];
        const double d = std::hypot(p.x - at.x, p.y - at.y);
        if (d < nearest) nearest = d, best = v;
    }
    return best;
}

RoutePoint point(const char* name, Flat p) {
    return {name, p.x, p.y};
}

}  // namespace

HitchReport hitchWaitingSemitrailer(GameDriver& driver, Gallery& gallery, const std::string& node) {
    HitchReport r;
    auto* tractor = dynamic_cast<_VEH_Tractor*>(theViewer ? theViewer->liveVehicle() : nullptr);
    driver.check(tractor != nullptr, "the player's truck is no tractor");
    _Vehicle* semitrailer = waitingSemitrailer(node);
    driver.check(semitrailer != nullptr, "no semitrailer waits at " + node);

    // Round the semitrailer to stand in front of it, facing its way: a
    // truck coming from in front passes it on one side, turns round behind
    // it and comes up the other side.
    const Flat s = flat(semitrailer->getM().row[3]);
    const Flat f = unit(semitrailer->getM().row[1]);
    const Flat side{-f.y, f.x};
    const Flat pin = flat(kingpin(*semitrailer));
    const double pinAhead = along(pin + s * -1, f);
    const qvVector own = tractor->getM().row[3];
    const double wheelBehind =
        along(flat(own) + flat(tractor->fifthWheelInWorld()) * -1, unit(tractor->getM().row[1]));
    const GameState now = driver.state();
    std::vector<RoutePoint> route{{"the tractor", now.x, now.y}};
    if (along(Flat{now.x, now.y} + s * -1, f) > 0) {
        route.push_back(point("in front of the semitrailer", s + f * (pinAhead + 30) + side * kPassAside));
        route.push_back(point("beside the semitrailer", s + side * kPassAside));
        route.push_back(point("behind the semitrailer", s + f * -kTurnBehind + side * kPassAside));
        route.push_back(
            point("turning round", s + f * -(kTurnBehind + kTurnWidth / 2) + side * (-kTurnWidth / 2)));
    }
    route.push_back(point("behind it, the other side", s + f * -kTurnBehind + side * -kPassAside));
    route.push_back(point("beside it, the other side", s + side * -kPassAside));
    route.push_back(point("in front of the kingpin", s + f * (pinAhead + wheelBehind + kAheadOfKingpin)));
    driveRoute(driver, route, kSlow, 1.0, kAroundFrames);
    driver.frames(kSettleFrames);
    r.check = checkAttachSemiTrailer(tractor, semitrailer);
    noteTime("the tractor stands in front of the semitrailer at " + node + " (check " +
             std::to_string(r.check) + ") at frame " + std::to_string(driver.frameCount()) + " after");

    // The coupling key.
    driver.press(kVkT);
    for (int k = 0; k < kCoupleFrames && tractor->coupledSemiTrailer() != semitrailer; ++k) driver.frames(1);
    r.coupled = tractor->coupledSemiTrailer() == semitrailer;
    driver.check(r.coupled,
                 "the coupling key did not hitch the semitrailer (check " + std::to_string(r.check) + ")");
    for (int k = 0; k < kSettledFrames && tractor->couplingState != kCouplingCoupled; ++k) driver.frames(1);
    r.settled = tractor->couplingState == kCouplingCoupled;
    r.loads = driver.state().loads;

    // Off with it, seen from outside.
    const qvVector from = semitrailer->getM().row[3];
    const Flat ahead = unit(tractor->getM().row[1]);
    const Flat start = flat(tractor->getM().row[3]);
    driveTo(driver,
            {"ahead with the semitrailer", (start + ahead * kTowDistance).x, (start + ahead * kTowDistance).y,
             4, kSlow},
            kDriveFrames);
    r.towed = distance(semitrailer->getM().row[3], from);
    r.gap = distance(tractor->fifthWheelInWorld(), tractor->kingpinInWorld());
    driver.frames(kSettleFrames);
    gallery.take("coupled", "The tractor with the semitrailer it hitched");

    // The key again, and away alone.
    driver.press(kVkT);
    const qvVector left = semitrailer->getM().row[3];
    const qvVector alone = tractor->getM().row[3];
    const Flat on = flat(alone) + ahead * kTowDistance;
    driveTo(driver, {"ahead without the semitrailer", on.x, on.y, 4, kSlow}, kDriveFrames);
    r.released = tractor->coupledSemiTrailer() == nullptr;
    r.leftBehind = distance(semitrailer->getM().row[3], left);
    r.awayFrom = distance(tractor->getM().row[3], alone);
    driver.frames(kSettleFrames);
    gallery.take("uncoupled", "The semitrailer left behind");
    return r;
}

}  // namespace e2e
