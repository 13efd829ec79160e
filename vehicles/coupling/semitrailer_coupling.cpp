/*
 * Finds a semitrailer that may be coupled to a tractor, tests the pair and joins them. The search
 * walks the vehicle list, runs the check on each semitrailer and passes the first that succeeds to
 * the coupling function, which checks again because it can also be called directly. Coupling links
 * the semitrailer's side before the tractor's, stands a fallen semitrailer up, and only then
 * switches both physical models to the coupled mode. The check itself changes nothing, so it can
 * be called at any time.
 */
#include "vehicles/coupling/semitrailer_coupling.h"

#include <algorithm>
#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/tractor.h"

namespace {

// Compared with a squared length, so 100 stands for a distance of 10.
constexpr float kMaxCouplingDistance2 = 100;
constexpr float kMaxHeightDifference = 0.3f;
// A cosine: 0.2 allows about 78 degrees between the two forward axes.
constexpr float kMinAxesDot = 0.2f;
constexpr float kTrailerUprightZ = 0.7f;  // the Z axis's vertical component below which a body lies on its side

// Takes a point from body coordinates to node coordinates, the form that getM then carries into
// the world.
qvVector modelPoint(const _Vehicle& v, const qvVector& p) {
    return v.nodeFromBody.transformPoint(p);
}

}  // namespace

int checkAttachSemiTrailer(_Vehicle* tractor, _Vehicle* semitrailer) {
    if (!tractor || !semitrailer) return kCouplingMissing;
    auto* t = dynamic_cast<_VEH_Tractor*>(tractor);
    // Both the kind and the real class must match, since coupleSemiTrailer relies on this test for
    // its unchecked static casts.
    if (tractor->kind() != 1 || semitrailer->kind() != 2 || !t ||
        !dynamic_cast<_VEH_SemiTrailer*>(semitrailer))
        return kCouplingWrongKind;
    if (!tractor->physicalModel() || !semitrailer->physicalModel()) return kCouplingNoPhysics;
    if (t->coupledSemiTrailer()) return kCouplingAlreadyTowing;

    const _Car_V_STR& tt = tractor->tech();
    const _Car_V_STR& st = semitrailer->tech();
    const qvVector fifthWheel = tractor->getM().transformPoint(modelPoint(*tractor, tt.lowSaddle));
    // The distance counts the tractor's shift along the semitrailer's axis;
    // the height does not.
    const qvVector kingpin = semitrailer->getM().transformPoint(
        modelPoint(*semitrailer, st.topSaddle + qvVector(0, tt.shiftSaddle, 0)));
    if (lengthSquared(fifthWheel - kingpin) > kMaxCouplingDistance2) return kCouplingTooFar;

    // Each height is taken in the vehicle's own frame above its own ground reference, so a slope
    // does not count. Heights of 1.2 and 1.45 differ by 0.25 and pass; 1.2 and 1.55 fail.
    const float hT = modelPoint(*tractor, tt.lowSaddle).z - tractor->groundReference.z;
    const float hS = modelPoint(*semitrailer, st.topSaddle).z - semitrailer->groundReference.z;
    if (std::fabs(hS - hT) > kMaxHeightDifference) return kCouplingHeights;

    const qvVector forward(0, 1, 0);
    if (dot(rotate(forward, tractor->getM()), rotate(forward, semitrailer->getM())) < kMinAxesDot)
        return kCouplingAxesApart;
    return kCouplingOk;
}

int coupleSemiTrailer(_Vehicle* tractor, _Vehicle* semitrailer) {
    if (checkAttachSemiTrailer(tractor, semitrailer) != kCouplingOk) return 0;
    auto* t = static_cast<_VEH_Tractor*>(tractor);
    auto* s = static_cast<_VEH_SemiTrailer*>(semitrailer);
    s->attachToTractor(t);
    t->attachSemiTrailerSide(s);

    const qvMatrix& m = s->getM();
    if (m.row[2].z < kTrailerUprightZ) {
        // Stood up where it lies: the same position and Y axis, no roll.
        const qvVector y = m.row[1];
        // Heading 0 points along world Y: a Y axis of (0, 1) gives atan2 = pi/2 and so 0, while
        // (-1, 0) gives pi/2.
        const double heading = std::atan2(y.y, y.x) - 1.5707963267948966;
        // Rounding can push y.z slightly past 1, where asin would return NaN; the clamp prevents
        // that.
        const double pitch = -std::asin(std::clamp(static_cast<double>(y.z), -1.0, 1.0));
        s->placeAtOnGround(s->getRoom(), matrixFromPosAngles(m.row[3], heading, pitch, 0));
    }

    _Car_V* tm = t->physicalModel();
    _Car_V* sm = s->physicalModel();
    tm->setSpecialMode(kSpecialModeCoupled);
    sm->setSpecialMode(kSpecialModeCoupled);
    // Copied once here, because copyControls does not carry these two fields.
    sm->cmd.analogPedals = tm->cmd.analogPedals;
    sm->cmd.analogSteering = tm->cmd.analogSteering;
    return 1;
}

int attachSemiTrailer(_Vehicle* tractor, int /*snap*/) {
    if (!tractor) return kCouplingMissing;
    auto* t = dynamic_cast<_VEH_Tractor*>(tractor);
    if (tractor->kind() != 1 || !t) return kCouplingWrongKind;
    if (!tractor->physicalModel()) return kCouplingNoPhysics;
    if (t->coupledSemiTrailer()) return kCouplingAlreadyTowing;
    if (!firstVehicle()) return kCouplingNoVehicles;

    // Stays at this value when the list holds no semitrailer; otherwise each failed check
    // overwrites it.
    int code = kCouplingMissing;
    _Vehicle* chosen = nullptr;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        if (v->kind() != 2) continue;
        code = checkAttachSemiTrailer(tractor, v);
        if (code == kCouplingOk) {
            chosen = v;
            break;
        }
    }
    if (!chosen) return code;

    _Car_V* m = chosen->physicalModel();
    // Must come before the coupling, which works from the matrix and model state that these calls
    // renew.
    if (m->blockedFlag) {
        m->setUpright();
        m->run();
        chosen->moveStep();
    }
    coupleSemiTrailer(tractor, chosen);
    return kCouplingOk;
}
