// The vehicle's draw operation: whether it is in view, the debug switch,
// the body's texture variant, the wheels posed (from the record on a
// replica), the wheels' damage switches, the tilted cab, the lamp, horn,
// police-light and logo steps of their owners, the body's own drawing, and
// at road-trace levels 2 and 3 the debug marks; and the lamp flares'
// request word.
#include "vehicles/visuals/vehicle_visuals.h"

#include "moving/moving_trace.h"
#include "physics/car_v.h"
#include "physics/node_helpers.h"
#include "render/group_nodes.h"
#include "render/node.h"
#include "render/render_context.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_road.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

VehicleDrawHooks installedHooks;

constexpr int kContactMarkHeight = 6;  // pixels of the contact point's line
constexpr int kContactColour = 0;
constexpr int kSaddleArm = 4;
constexpr int kSaddleCross = 5, kSaddleDiagonal = 4;
constexpr int kCouplingCross = 6, kCouplingDiagonal = 7;
constexpr int kRoadBoxColour = 0;
constexpr float kRoadBoxScale = 60;

// A cross of two colours at a world point, when it is in front of the camera.
void markCross(const qvMatrix& camera, int width, int height, const qvVector& point, int cross,
               int diagonal) {
    TraceMark m;
    if (!traceMarkAt(camera, width, height, point, m)) return;
    m.crossArm = m.diagonalArm = kSaddleArm;
    m.crossColour = cross;
    m.diagonalColour = diagonal;
    drawTraceMark(m);
}

}  // namespace

VehicleDrawHooks& vehicleDrawHooks() {
    return installedHooks;
}

int testKeyChild(int traceLevel, bool vip, bool fullStepping, int detail) {
    if (traceLevel <= 1 || vip) return 0;
    if (fullStepping) return detail <= 1 ? 4 : detail == 2 ? 2 : 0;
    if (detail <= 1) return 4;
    if (detail == 2) return 3;
    if (detail == 3) return 1;
    return 0;
}

int _Vehicle::renderNode(int flags, RenderContext* context) {
    return updateVisuals(context, flags);
}

int _Vehicle::updateVisuals(RenderContext* context, int flags) {
    // 1. In view?
    if (context) {
        if (qvSpace* space = asSpace(refNode.space)) {
            qvMatrix world;
            const int relative = space->worldMatrix(world);
            context->pushMatrix(world, relative);
            const qvNode* shape = refNode.object ? refNode.object : &refNode;
            if (context->clipSphere(shape->centre, shape->radius) != kSphereOutside) showNicRequest = 1;
            context->popMatrix();
        }
    }
    // 2. The lamp flares are wanted this frame instead.
    if (flareSuppression) return 0;
    drawingFlag = 1;

    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    MovingWorld& world = movingWorld();
    const int traceLevel = world.roadTraceLevel();
    // 4. Which step mode and detail this vehicle runs at.
    if (type.testKey)
        setSwitchIndex(type.testKey,
                       testKeyChild(traceLevel, isVip(), model && model->stepMode == 3, boxCollisionDetail));

    // 5. A helicopter draws its rotors itself.
    if (vehinMode == kVehinHelicopter) {
        if (helicopter) helicopter->drawStep();
        const int r = _MovingBox::renderNode(flags, context);
        drawingFlag = 0;
        return r;
    }

    // 6. The body wears its variant's textures.
    refNode.textureVariants = variant > 0 ? textureVariantsOf(vehicleTypeNodes[techIndex]) : nullptr;
    refNode.textureVariant = variant;

    const VehicleDrawHooks& hooks = vehicleDrawHooks();
    // 7. The rear lamps.
    if (hooks.rearLamps) hooks.rearLamps(*this);

    // 8. A replica's wheels from the record.
    if (isReplica) poseWheelsFromRecord();
    // 9. The wheels, their damage switches and the horn.
    for (int i = 0; i < visualWheelCount && i < kTechWheelSlots; ++i)
        if (qvSpace* s = asSpace(wheelNode[i])) s->setMatrix(wheelMatrix[i], 0);
    for (int i = 0; i < physicalWheelCount && i < kTechWheelSlots; ++i)
        if (type.wheelDamage[i]) setSwitchIndex(type.wheelDamage[i], wheelDamageState[i]);
    if (hooks.hornKey) hooks.hornKey(*this);

    // 10. The cab leans.
    if (qvSpace* booth = asSpace(type.booth))
        booth->setMatrix(
            multiplyMatrix(multiplyMatrix(rotationY(cabTiltY), rotationX(cabTiltX)), type.boothMatrix), 0);

    // 11. Police lights, the company logo and the switches of the body.
    if (hooks.lightsAndLogo) hooks.lightsAndLogo(*this);
    updateDrawSwitches();

    // 12. The body.
    const int r = _MovingBox::renderNode(flags, context);

    // 13, 14. The debug marks.
    if (traceLevel >= 2 && model) drawTraceMarks(traceLevel);
    drawingFlag = 0;
    return r;
}

void _Vehicle::poseWheelsFromRecord() {
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    for (int i = 0; i < visualWheelCount && i < kTechWheelSlots; ++i) {
        qvMatrix w = rotationX(netVehIn.spinAngle[i]);
        if (i < 2) w = multiplyMatrix(w, rotationZ(netVehIn.steering * kMaxSteeringAngle / 127));
        w.row[3] = type.wheelMatrix[i].row[3];
        w.row[3].z -= netVehIn.compression[i] / 255.0f * suspensionTravel[i];
        wheelMatrix[i] = w;
    }
}

void _Vehicle::drawTraceMarks(int traceLevel) {
    MovingWorld& world = movingWorld();
    qvMatrix camera;
    int width = 0, height = 0;
    if (!world.traceView(camera, width, height)) return;
    if (traceLevel == 3) {
        for (int i = 0; i < physicalWheelCount && i < MAX_W; ++i) {
            TraceMark m;
            if (traceMarkAt(camera, width, height, model->wheel[i].point, m))
                world.traceLine(m.x, m.y - kContactMarkHeight, m.x, m.y, kContactColour);
        }
    }
    const qvMatrix nodeMatrix = multiplyMatrix(nodeFromBody, M);
    if (vehicleClass == kClassTractors)
        markCross(camera, width, height, nodeMatrix.transformPoint(tech().lowSaddle), kSaddleCross,
                  kSaddleDiagonal);
    else if (vehicleClass == kClassSemiTrailers)
        markCross(camera, width, height, nodeMatrix.transformPoint(tech().topSaddle), kCouplingCross,
                  kCouplingDiagonal);
    VehicleRoadPlace road;
    if (!vehicleRoadPlace(room, M.row[3], noPlayer(), road)) return;
    TraceMark m;
    if (!traceMarkAt(camera, width, height, road.point, m)) return;
    const int half = static_cast<int>(kRoadBoxScale / (length(road.point - camera.row[3]) + 1) + 1);
    const int x0 = m.x - half, x1 = m.x + half, y0 = m.y - half, y1 = m.y + half;
    world.traceLine(x0, y0, x1, y0, kRoadBoxColour);
    world.traceLine(x1, y0, x1, y1, kRoadBoxColour);
    world.traceLine(x1, y1, x0, y1, kRoadBoxColour);
    world.traceLine(x0, y1, x0, y0, kRoadBoxColour);
    world.traceLine(x0, y0, x1, y1, kRoadBoxColour);
    world.traceLine(x0, y1, x1, y0, kRoadBoxColour);
}

// ---- the lamp flares' request

void _Vehicle::serveFlares() {
    if (!flareSuppression) return;
    flareSuppression = 0;
    showNic();
}
