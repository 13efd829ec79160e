// The player's viewer: construction and start, attaching and releasing the
// player's vehicle, the cab instruments of its type, the room view's
// rectangle of the look steps and the window input.
#include "viewer/viewer.h"
#include "viewer/key_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/name_table.h"
#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "platform/clock.h"
#include "render/font.h"
#include "render/node.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "viewer/chase_camera.h"
#include "viewer/input_config.h"
#include "viewer/joystick.h"
#include "viewer/jump_to_event.h"
#include "viewer/viewer_camera.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

// Ties the player's view to one vehicle and turns window messages into input state. Attaching
// releases the previous vehicle, takes control of the new one, copies its type's eye point and
// gauge scales, and resets what the last drive left behind. The vehicle carries a static destroy
// hook, which finds the viewer through this pointer and lets go without touching the dying
// vehicle. Other methods fetch the vehicle through liveVehicle(), which drops a pointer that is no
// longer registered. The viewport depends on the look step and shake offsets, so those are set
// before it is placed.
_Viewer* theViewer = nullptr;

namespace {

// These four values belong together: (3.0 - 1.5) × 0.6666667 is 1.0, so the ramp meets the upper
// limit without a jump.
constexpr float kCabLowFrom = 1.5f;
constexpr float kCabLowFull = 3.0f;
constexpr float kCabLowRate = 0.6666667f;
constexpr float kCabLowMost = 1.0f;
constexpr double kViewportHeightFactor = 0.2061855670103093;  // 20/97 of the height above 480
constexpr int kBaseScreenHeight = 480;
constexpr int kLargeScreenWidth = 780;
constexpr int kLargeScreenHeight = 580;
constexpr float kRepairVolume = 0.4f;

// Window messages the viewer takes.
constexpr int kKeyDown = 0x100;
constexpr int kKeyUp = 0x101;
constexpr int kMouseMove = 0x200;
constexpr int kLeftDown = 0x201;
constexpr int kLeftUp = 0x202;
constexpr int kRightDown = 0x204;
constexpr int kRightUp = 0x205;
constexpr int kKeyCodes = 256;

// The road-bump pulse generators of the force feedback: span, gap, base.
constexpr float kBumpShapes[4][3] = {{3, 1, 0.06f}, {5, 15, 0.08f}, {20, 10, 0.12f}, {50, 10, 0.15f}};

// Attaching asks with `withSlave` set and detaching without it, so prnSlave alone opens the log
// but does not close it.
bool traceSwitchOn(bool withSlave) {
    const ViewerSettings& s = viewerSettings;
    return s.prnDynamics || s.prnTimeStatistics || s.prnJoy || (withSlave && s.prnSlave);
}

// A null node or a null name gives an empty string; a long name is cut to fit and still
// terminated.
void copyName(char* out, size_t size, const qvNode* node) {
    const char* name = node ? node->getName() : nullptr;
    std::snprintf(out, size, "%s", name ? name : "");
}

// Maps the middle of the screen to 0 and, at scale 1, its edges to -1 and 1: position 600 of 800
// gives (0.75 - 0.5) × 2 = 0.5. The extent must not be zero; onInput checks that before calling.
float axisFromPointer(int position, int extent, const AxisInput& axis) {
    float v = (static_cast<float>(position) / static_cast<float>(extent) - 0.5f) * axis.scale * 2.0f;
    if (axis.invert) v = -v;
    return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace

float cabLowering(float h) {
    // The negated comparison also sends a NaN height to 0. A height of 2.25 gives 0.75 × 2/3 =
    // 0.5.
    if (!(h > kCabLowFrom)) return 0;
    if (h < kCabLowFull) return (h - kCabLowFrom) * kCabLowRate;
    return kCabLowMost;
}

SurfaceRect viewportRect(int lookStep, int width, int height, int shakeX, int shakeY) {
    // Look steps -2 to 2 become table indices 0 to 4; values outside are held at the ends.
    const int i = std::clamp(lookStep, -2, 2) + 2;
    const ViewerSettings& s = viewerSettings;
    SurfaceRect r;
    r.left = s.maskXview0[i] + shakeX;
    // The fraction is cut only after the sum: a height of 600 adds 120 × 0.206 = 24.7, so a mask
    // value of 100 without shake gives 124. The second mask value is a height, which is why the
    // bottom is counted from the top.
    r.top = static_cast<int>((height - kBaseScreenHeight) * kViewportHeightFactor + s.maskYview0[i] + shakeY);
    r.bottom = s.maskYview1[i] + r.top;
    r.right = width;
    // Both dimensions must reach the limit; top and bottom then move together, so the height is
    // unchanged.
    if (width >= kLargeScreenWidth && height >= kLargeScreenHeight) {
        r.top += kViewTopMargin;
        r.bottom += kViewTopMargin;
    }
    r.left = std::max(r.left, 0);
    // Raising the top here does not move the bottom, so the rectangle gets shorter instead of
    // sliding down.
    r.top = std::max(r.top, kViewTopMargin);
    r.bottom = std::max(r.bottom, r.top + 1);
    r.bottom = std::min(r.bottom, height);
    r.right = std::max(r.right, r.left + 1);
    return r;
}

_Viewer::_Viewer(int priority) : Task(priority, "_Viewer") {
    ViewerLink& link = viewerLink();
    place_M = link.roomCameraMatrix();
    place_room = link.roomCameraRoom();
    cameraMatrix = place_M;
    // Starting with equal current and previous matrices keeps the first frame from seeing a camera
    // jump.
    cameraMatrixPrev = place_M;
    cameraInverse = inverse(place_M);
    cameraVelocity = qvVector();
    setCameraRoom(nullptr);
    rd_key = static_cast<qvNode*>(NameTable::find("RD_Key"));
    rd_lamp_key = static_cast<qvNode*>(NameTable::find("RD_LampKey"));
    rd_blink_frame = link.frameNumber();
}

_Viewer::~_Viewer() {
    // Detaching first removes the destroy hook from a live vehicle, which may outlive this viewer.
    detach_vehicle();
    if (theViewer == this) theViewer = nullptr;
}

void _Viewer::loadDashboard() {
    cam_M = cab_M = head_M = qvMatrix();
    head_roll = 0;
    head_shift = qvVector();
    stuck_since = kNotStuck;
    stuck_count = 0;
    look_step = look_frame = 0;
    shake_ahead[0] = shake_ahead[1] = 0;
    outside_mode = viewerLink().outsideViewSetting();
    resetReturnPoints(place_M.row[3], place_M.row[1]);
    if (options & kViewerOwnFont) {
        ownFont_ = loadFont("d1.sft");
        // If the font cannot be loaded, the link's default font stands in. ownFont_ keeps
        // ownership, and dash_font only borrows the pointer.
        dash_font = ownFont_ ? ownFont_.get() : viewerLink().defaultFont();
    }
    placeViewport();
    ffb_running = 1;
    road_dir = qvVector(1, 0, 0);
    road_pos = place_M.row[3];
    copyName(road_room, sizeof road_room, place_room);
    activateDirect(0);
}

_Vehicle* _Viewer::liveVehicle() {
    // The vehicle can disappear between frames, so the stored pointer is looked up on each call.
    if (veh && !findVehicle(veh)) veh = nullptr;
    return veh;
}

void _Viewer::attach_vehicle(_Vehicle* vehicle) {
    // The old vehicle is released even when the new one is null. The code after the null check
    // uses the pointer unchecked, so it relies on the fatal error not returning.
    detach_vehicle();
    if (!vehicle) fatalDynamicError("_Viewer::attach_vehicle(): veh==NULL");
    ViewerLink& link = viewerLink();
    veh = vehicle;
    vehicle->setPlayerControl(1);
    vehicle->detachCallback = &_Viewer::onVehicleGone;
    vehicle->setOwner(1);

    if (_Car_V* model = vehicle->physicalModel()) {
        tech_index = model->numtech;
        place_M = model->pos;
        place_room = model->room;
        vehicle->setSpecialMode(3);
        // The realism switch is the contact model the physics runs: the
        // simplified one in an arcade game.
        model->cmd.contactModel = link.arcadeMode() == 0 ? 1 : 0;
        // The settings are percentages: 50 becomes 0.5.
        model->cmd.steerSpeed = static_cast<float>(link.wheelSensitivity()) * 0.01f;
        model->cmd.wheelForce = static_cast<float>(link.wheelPower()) * 0.01f;
        model->setAutoGear(link.automaticGearbox());
        // A network guest starts held in every case. A host is held only while the start light
        // runs and its option bit is set; the constructed options, 0xFE, lack that bit.
        int drive = kDriveReleased;
        const int role = link.sessionRole();
        if (role == ViewerLink::kNetworkGuest) {
            drive = kDriveHeld;
        } else if (role == ViewerLink::kNetworkHost && (options & kViewerStartLightHolds) &&
                   link.startLightRunning()) {
            drive = kDriveHeld;
        }
        model->cmd.driverMode = static_cast<uint8_t>(drive);
        applyCommandFlags();
        engine_was_on = model->engineState == 2 ? 1 : 0;
    } else {
        tech_index = vehicle->techIndex;
    }

    const _Car_V_STR& type = vehicleTech[vehicle->techIndex];
    view_tilt = type.tangViewer;
    tilt_M = rotationX(type.tangViewer);
    eye_M = eye_low_M = translationMatrix(type.OV);
    const qvMatrix& M = vehicle->getM();
    // Both points go through the vehicle's matrix, so its tilt at the moment of attaching affects
    // the height. Only eye_low_M is lowered; an eye 3.6 above the reference point drops by the
    // full 1.0.
    const float h = M.transformPoint(type.OV).z - M.transformPoint(vehicle->groundReference).z;
    eye_low_M.row[3].z -= cabLowering(h);

    chaseCamera.attach(vehicle);
    setupCabinKeys(vehicle);
    if (traceSwitchOn(true)) {
        openWarnLog();
        warnPrint("\n----------Vehicle ATTACHED----------------------");
    }
    attach_time = static_cast<float>(link.gameTime());
    for (int i = 0; i < 4; ++i) {
        bump[i].phase = 0;
        bump[i].next = 1;
        bump[i].span = kBumpShapes[i][0];
        bump[i].gap = kBumpShapes[i][1];
        bump[i].base = kBumpShapes[i][2];
    }
    ffb_running = 0;
    joySendFFBCommand(kFfbPause);
    // The sound globals outlive an attachment, so the previous vehicle's latch has to be reset
    // here.
    vehicleSoundGlobals().gearLatch = 0;
    road_dir = qvVector(1, 0, 0);
    road_pos = M.row[3];
    copyName(road_room, sizeof road_room, vehicle->getRoom());
    const float now = physicsTime();
    // Filling the filters with zero at the current time keeps the previous vehicle's input out of
    // the new one's smoothed values.
    for (Filter* f : {&throttle_filter, &steer_filter, &steer_force_filter, &tilt_filter, &tang_filter})
        f->fill(now, 0.0f);
    link.centreCursor();
    // The axis otherwise keeps its last value until the next mouse move, so the old steering
    // position would carry over.
    inputState.axes[kMouseAxisX].value = 0;
    link.setCabHeadTurn(0);
    link.setCabHeadReset(0);
    std::fill(std::begin(road_probe), std::end(road_probe), 0);
    cam_M = M;
    attach_physics_time = now;
}

void _Viewer::detach_vehicle() {
    // These two steps run even without a vehicle, which is the path onVehicleGone() relies on.
    viewerLink().cabDropNodes();
    setCameraRoom(nullptr);
    _Vehicle* vehicle = liveVehicle();
    // This path leaves tech_index alone, so the destroy hook clears it itself.
    if (!vehicle) {
        veh = nullptr;
        return;
    }
    vehicle->setPlayerControl(0);
    vehicle->detachCallback = nullptr;
    vehicle->setOwner(0);
    veh = nullptr;
    tech_index = 0;
    if (traceSwitchOn(false)) closeWarnLog();
}

void _Viewer::onVehicleGone(int flag) {
    // Only flag 0 means letting go. The hook is static and receives no vehicle, so it takes the
    // attached one as the one that is going.
    if (flag != 0 || !theViewer) return;
    // The vehicle is being destroyed: the viewer lets go of it without
    // calling back into it.
    theViewer->veh = nullptr;
    theViewer->tech_index = 0;
    theViewer->detach_vehicle();
}

void _Viewer::setupCabinKeys(_Vehicle* vehicle) {
    const int t = vehicle->techIndex;
    const VehicleTypeNodes& nodes = vehicleTypeNodes[t];
    // Both arrays follow the order of the type's dashboard entries: tachometer, speed, fuel. A
    // gauge the type does not have gets a null space.
    qvNode** spaces[3] = {&tach_space, &speed_space, &fuel_space};
    qvMatrix* rests[3] = {&tach_M, &speed_M, &fuel_M};
    for (int i = 0; i < kDashboardSpaces; ++i) {
        *spaces[i] = nodes.dashboardFound[i] ? nodes.dashboard[i] : nullptr;
        *rests[i] = nodes.dashboardMatrix[i];
    }
    const _Car_V_STR& rec = vehicleTech[t];
    speed_max = rec.speedScale[0];
    speed_arc = rec.speedScale[1];
    tach_max = rec.tachScale[0];
    tach_arc = rec.tachScale[1];
    fuel_arc = rec.fuelScale;
    viewerLink().cabMakeNodes(vehicle);
}

void _Viewer::placeViewport() {
    ViewerLink& link = viewerLink();
    const int* shake = look_step != 0 ? shake_aside : shake_ahead;
    const SurfaceRect r =
        viewportRect(look_step, link.screenWidth(), link.screenHeight(), shake[0], shake[1]);
    // The link is told only when the rectangle has changed.
    if (!(link.viewRect() == r)) link.setViewRect(r);
}

void _Viewer::onInput(const InputEvent& e) {
    ViewerLink& link = viewerLink();
    switch (e.message) {
        case kKeyDown:
            // The bound protects the controls array only; key times are recorded for larger codes
            // too. An event time of 0 counts as missing and is replaced by the timer.
            if (e.key < kKeyCodes) inputState.controls[e.key].down = 1;
            keyTimes.record(e.key, true, e.time ? e.time : platform::millisecondTimer());
            break;
        case kKeyUp:
            // A release before `held` is set leaves `down` at 1, so a very short tap is still
            // there to be read. The mouse buttons below clear at once.
            if (e.key < kKeyCodes && inputState.controls[e.key].held) inputState.controls[e.key].down = 0;
            keyTimes.record(e.key, false, e.time ? e.time : platform::millisecondTimer());
            break;
        case kMouseMove: {
            const int w = link.screenWidth(), h = link.screenHeight();
            // A screen size of zero would make the axis calculation divide by zero.
            if (w <= 0 || h <= 0) break;
            AxisInput& ax = inputState.axes[kMouseAxisX];
            ax.value = axisFromPointer(e.x, w, ax);
            AxisInput& ay = inputState.axes[kMouseAxisY];
            ay.value = axisFromPointer(e.y, h, ay);
            break;
        }
        case kLeftDown:
            inputState.controls[kMouseLeftButton].down = 1;
            link.centreCursor();
            break;
        case kLeftUp:
            inputState.controls[kMouseLeftButton].down = 0;
            break;
        case kRightDown:
            inputState.controls[kMouseRightButton].down = 1;
            link.centreCursor();
            break;
        case kRightUp:
            inputState.controls[kMouseRightButton].down = 0;
            break;
        default:
            break;
    }
}

int _Viewer::repairVehicle(float amount) {
    _Vehicle* vehicle = liveVehicle();
    if (!vehicle) return 0;
    // The sound plays before the repair and does not depend on its result.
    viewerLink().playVehicleSound(vehicle, "repairSound", kRepairVolume);
    return vehicle->repairBy(amount);
}

void _Viewer::applyCommandFlags() {
    _Vehicle* vehicle = liveVehicle();
    _Car_V* model = vehicle ? vehicle->physicalModel() : nullptr;
    if (!model) return;
    model->setCommandFlags(currentInputConfig.pedalsOnAxis ? 1 : 0, currentInputConfig.steerOnAxis ? 1 : 0);
}
