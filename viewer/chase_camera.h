// The chase camera: the outside view of the player's vehicle. It follows
// the vehicle of the player's viewer from behind at an adjustable distance
// and angle, smooths its motion so that it does not depend on the frame
// rate, and never lets geometry come between the camera and its look-at
// point: blocked positions are searched around in turns of π/20 and tilts
// of π/40 until a free one is found.
#pragma once

#include "engine/math.h"

class _MovingItem;
class _Vehicle;
class qvNode;

// A swept sphere from `start` to `end`; on a hit its point and normal.
struct CameraQuery {
    qvVector start, end;
    float radius = 0.3f;
    qvVector hitPoint, hitNormal;
};
constexpr int kCameraQueryHit = 0x2;
constexpr int kCameraQueryCrossed = 0x4;

// The segment against the bodies near the followed one (but the
// semitrailer), the room's object and road geometry, and the geometry of
// the room the segment crosses into; the first hit wins. Flags above.
int cameraSegmentQuery(qvNode* room, CameraQuery& query, _MovingItem* body, _MovingItem* semitrailer);

// Moves `camera` to a free place seen from `lookAt`; returns `room`.
qvNode* findFreeCameraPosition(_MovingItem* body, qvNode* room, const qvMatrix& vehicleM, qvVector lookAt,
                               qvVector& camera, _MovingItem* semitrailer);

class ChaseCamera {
public:
    static constexpr double kAttachDistance = 11.5;
    static constexpr double kViewerSmoothing = 0.85;

    ChaseCamera() = default;

    // Starts behind the vehicle (also after a jump to an event).
    void attach(_Vehicle* vehicle);
    // The frame's camera matrix into `out`; the camera's room. The vehicle
    // is the viewer's, `frameTime` the world's frame length.
    qvNode* update(qvMatrix& out, double k);
    // The matrix whose translation is the wanted camera position.
    qvMatrix chaseMatrix(const qvMatrix& vehicleM) const;
    // The distance limits for the vehicle followed.
    static void distanceLimits(const _Vehicle* vehicle, double& low, double& high);

    qvMatrix matrix;
    qvMatrix spare;
    qvNode* room = nullptr;
    double distance = 5;
    double angleOffset = 0;
    double heading = 0;
    double pitch = 0;
    int snap = 1;
    // The vehicle followed (the viewer's) and the frame length used by
    // update; the viewer sets both.
    _Vehicle* vehicle = nullptr;
    double frameTime = 0.02;
    // The outside view is shown (the distance keys act only then).
    bool outsideView = false;
};

extern ChaseCamera chaseCamera;

// The look-at point of a vehicle: its type's eye point turned by its
// rotation, plus its position.
qvVector vehicleCameraPoint(const _Vehicle* vehicle, const qvMatrix& M);
