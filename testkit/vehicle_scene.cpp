// The scene of the vehicle tests.
#include "testkit/vehicle_scene.h"

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "render/group_nodes.h"

namespace testkit {

// Raises the point by 1 along z, so (5, 20, 0) becomes (5, 20, 1), and builds there with yaw the
// only angle given.
std::unique_ptr<_Car_V> VehicleScene::build(int techIndex, const qvVector& where, float yaw) {
    const qvMatrix placement = matrixFromPosAngles(where + qvVector(0, 0, 1), yaw, 0.0, 0.0);
    return std::make_unique<_Car_V>(road.room, placement, techIndex);
}

}  // namespace testkit
