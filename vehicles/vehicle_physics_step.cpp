// The physics transfer between the vehicle's model and its body: the mean
// ground of the wheels and the clamp of the body's state.
#include "vehicles/vehicle_physics_step.h"

#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "vehicles/model_view.h"
#include "vehicles/vehicle.h"

namespace {

constexpr float kWorldBound = 15000;
constexpr float kSaneSpeed = 100;
constexpr float kLostSpeed = 100000;  // beyond it a velocity is dropped, not scaled
constexpr float kScaledSpeed = 50;
constexpr float kLostSpin = 100000;  // only a spin beyond it is replaced
constexpr float kSaneSpin = 30;
constexpr float kDroppedSpin = 10000;
constexpr float kScaledSpin = 10;

// v when it lies within ±sane; else v scaled to `scaled`, or zero beyond ±lost.
qvVector tamed(const qvVector& v, float sane, float lost, float scaled) {
    if (!vecOutOfCube(v, sane)) return v;
    if (vecOutOfCube(v, lost)) return qvVector();
    return v * (scaled / length(v));
}

}  // namespace

bool averageGroundContact(const _Car_V& model, int wheels, qvVector& point, qvVector& normal) {
    qvVector pointSum, normalSum;
    int touching = 0;
    for (int i = 0; i < wheels && i < MAX_W; ++i) {
        if (!modelWheelTouches(model, i)) continue;
        pointSum += model.wheel[i].point;
        normalSum += model.wheel[i].normal;
        ++touching;
    }
    if (touching == 0) return false;
    point = pointSum / static_cast<float>(touching);
    normal = normalSum / static_cast<float>(touching);
    return true;
}

int _Vehicle::limit() {
    qvMatrix matrix = getM();
    if (vecOutOfCube(matrix.row[3], kWorldBound)) {
        matrix = prevM;
        if (vecOutOfCube(matrix.row[3], kWorldBound)) fatalDynamicError("limit: #1");
    }
    qvVector v = V;
    if (vecOutOfCube(v, kSaneSpeed)) v = tamed(prevV, kSaneSpeed, kLostSpeed, kScaledSpeed);
    qvVector w = iW;
    if (vecOutOfCube(w, kLostSpin)) w = tamed(getPrevIW(), kSaneSpin, kDroppedSpin, kScaledSpin);
    set_Pos(getRoom(), matrix);
    set_V(v, "limit#2");
    set_iW(w, "limit#3");
    return 0;
}
