// The driver's cab view.
#include "game/hud/cab_view.h"

#include <cstdio>
#include <cstring>

#include "effects/weather.h"
#include "engine/display_device.h"
#include "engine/sys_appl.h"
#include "game/app/game_app_face.h"
#include "game/app/screen_utilities.h"
#include "game/app/truck_settings.h"
#include "game/session/game_session.h"
#include "moving/damage_entry.h"
#include "physics/car_tech.h"
#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "physics/node_helpers.h"
#include "physics/physics_clock.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node.h"
#include "render/overlay.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

// Draws the inside of the cab and moves its camera and steering wheel, taking the rules of motion
// from CabMotion. readDashboard prepares the view for a room, makeCabNodes then binds it to a
// vehicle's named nodes, and dropCabNodes undoes the binding. In between, makeWz turns the head,
// cabChan writes the matrices and render draws. Nearly all of this needs an accelerator and a
// viewer with a live vehicle. theCabView names the view constructed last.
CabView* theCabView = nullptr;

// The cab camera's pyramids: wide at start-up, narrower in a room.
constexpr float kStartXPyramid = 2.0f, kStartYPyramid = 1.5f;
constexpr float kRoomXPyramid = 1.6f, kRoomYPyramid = 1.2f;
// The damage case of the cab: the second entry of the vehicle's table.
constexpr int kCabDamageEntry = 1;
constexpr int kCabWreckCase = 2;
constexpr int kViewDrawn = 0x3;
// Without a weather object the cab is lit as at noon.
constexpr double kNoon = 12.0;

// The format must hold exactly one %s, filled by the type's prefix: prefix "X" with "%sCab" looks
// for "XCab". Names longer than 95 characters are cut.
qvNode* namedCabNode(const char* format, const char* prefix) {
    char name[96];
    std::snprintf(name, sizeof name, format, prefix);
    return findNodeIn(nullptr, name);
}

void copyPrefix(char* to, size_t size, const char* from) {
    std::snprintf(to, size, "%s", from);
}

// hasVehicle is true only when both theViewer and its live vehicle exist, so callers that have
// tested it may follow those pointers without another check. Otherwise the defaults are returned.
CabViewerState viewerState() {
    CabViewerState s;
    _Viewer* v = theViewer;
    if (!v || !v->liveVehicle()) return s;
    s.hasVehicle = true;
    s.lookStep = v->look_step;
    s.viewTilt = v->view_tilt;
    s.options = v->options;
    s.tiltM = v->tilt_M;
    s.headM = v->head_M;
    s.eye = v->eye_M.row[3];
    return s;
}

// Without a physical model only the placement and dash value are filled, and physical stays false.
// Users of the steering, speed and acceleration must test it first.
CabVehicleState vehicleState(_Vehicle* vehicle) {
    CabVehicleState s;
    if (!vehicle) return s;
    s.placement = vehicle->getM();
    s.dashValue = vehicle->dashValue();
    if (_Car_V* model = vehicle->physicalModel()) {
        s.physical = true;
        s.steeringAngle = model->steeringAngle();
        s.wheelValue = model->shownSteerAngle;
        s.speed = model->shownVel;
        s.angularVelocity = model->W;
        // The felt acceleration along the ground normal is what the seat
        // gives with; the model keeps no other acceleration.
        s.acceleration = {0, 0, model->normalLoad - 9.8f};
    }
    return s;
}

}  // namespace

// The view starts with an empty rectangle and gets its real one in makeCabNodes. A negative
// accelerator value leaves the choice to accelerator(); 0 or more forces it.
CabView::CabView(qvView* parent, qvCamera* cabCamera, qvSpace* cabSpace, int accelerator)
    : qvView3D(parent, SurfaceRect{0, 0, 0, 0}, cabCamera, nullptr),
      cabSpace_(cabSpace),
      forced_(accelerator) {
    if (cabCamera) {
        cabCamera->xpyramid = kStartXPyramid;
        cabCamera->ypyramid = kStartYPyramid;
    }
    theCabView = this;
}

// The nodes go first, so that the camera's root does not outlive the reference. A newer cab view
// that has taken over theCabView stays registered.
CabView::~CabView() {
    dropCabNodes();
    if (theCabView == this) theCabView = nullptr;
}

void CabView::readDashboard(qvView3D* room) {
    room_ = room;
    // The wheel rest matrices belong to the previous room's nodes; clearing the marks makes
    // makeCabNodes take them again.
    for (int i = 0; i < kCabTechRecords; ++i) {
        wheelRest_[i] = qvMatrix();
        wheelRestTaken_[i] = 0;
    }
    techIndex_ = 0;
    if (room) useModule(room->modules());
    if (qvCamera* c = camera()) {
        c->xpyramid = kRoomXPyramid;
        c->ypyramid = kRoomYPyramid;
    }
    // The previous room's reference went with dropCabNodes.
    cabRef_ = nullptr;
}

void CabView::resetCabMotion() {
    motion_.reset();
}

// Binds the view to the vehicle's type: finds its nodes by prefix, points the camera at the cab,
// loads the variant's cluster and settles the motion. It does nothing without an accelerator or a
// vehicle. Cab, cab space and wheel space are all required, and a missing one is reported as fatal
// with the three names and addresses.
void CabView::makeCabNodes(_Vehicle* vehicle) {
    if (!accelerator() || !vehicle) return;
    techIndex_ = vehicle->techIndex;
    copyPrefix(prefix_, sizeof prefix_, vehicleTech[techIndex_].prefixCab);
    cabNode_ = namedCabNode("%sCab", prefix_);
    if (!cabNode_) {
        // A type without its own cab borrows the second tractor's.
        copyPrefix(prefix_, sizeof prefix_, vehicleTech[vehicleClassStart[kClassTractors] + 1].prefixCab);
        cabNode_ = namedCabNode("%sCab", prefix_);
    }
    // Releases the reference of the vehicle shown before; the new one would otherwise overwrite
    // the only pointer to it. This also deactivates the view, which is why the drawn flags are set
    // again further down.
    dropCabNodes();
    // Hidden but while the cab view draws (render).
    if (cabNode_) cabNode_->setShown(false);
    cabRef_ = new qvObjectRef("callCabNode");
    cabRef_->object = cabNode_;
    if (cabNode_) cabRef_->parent = cabNode_->parent;
    cabSpaceNode_ = namedCabNode("%sCabSpace", prefix_);
    wheelSpace_ = namedCabNode("%sRuleSpace", prefix_);
    const bool tracked = techIndex_ >= 0 && techIndex_ < kCabTechRecords;
    // The rest matrix is taken once per type and room. cabChan later writes the turned wheel into
    // this same node, so a second reading would take a turned wheel for the rest position.
    if (wheelSpace_ && tracked && !wheelRestTaken_[techIndex_]) {
        GetRelSpace(wheelSpace_, wheelRest_[techIndex_]);
        wheelRestTaken_[techIndex_] = 1;
    }
    if (!cabNode_ || !cabSpaceNode_ || !wheelSpace_) {
        char text[512];
        char names[3][96];
        std::snprintf(names[0], sizeof names[0], "%sCab", prefix_);
        std::snprintf(names[1], sizeof names[1], "%sCabSpace", prefix_);
        std::snprintf(names[2], sizeof names[2], "%sRuleSpace", prefix_);
        std::snprintf(text, sizeof text, " %s==%08X \n %s==%08X \n %s==%08X", names[0],
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(cabNode_)), names[1],
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(cabSpaceNode_)), names[2],
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(wheelSpace_)));
        fatalDynamicError(text);
    }
    if (qvCamera* c = camera()) c->root = cabRef_;
    const float* neck = vehicleTech[techIndex_].driversNeckAngles;
    motion_.setNeckAngles(neck);
    // No variant matches -1, so the cluster is loaded even if the previous type used the same
    // number. Variant 0 asks for 1.
    cabVariant = -1;
    selectCabCluster(vehicle->variant + 1);
    flags |= kViewDrawn;
    // Fills the seat and tilt filters at the present physics time, so that motion left from the
    // previous truck does not shake the new cab.
    motion_.settle(physicsTime());
    if (parent_) setRect({0, kViewTopMargin, parent_->width(), parent_->height()});
}

// render calls this for each cab picture, so the early return keeps the cluster from loading again
// until the variant changes. The number is noted even if no cluster is found, so a missing one is
// not searched for every time.
void CabView::selectCabCluster(int v) {
    if (v == cabVariant) return;
    cabVariant = v;
    char name[64];
    std::snprintf(name, sizeof name, "%s_cab_cl", prefix_);
    if (auto* cluster = static_cast<Cluster*>(findObject(name))) cluster->load();
}

void CabView::dropCabNodes() {
    if (!accelerator()) return;
    if (cabRef_) {
        // The camera must let go before the reference is deleted, or its root would point at freed
        // memory. A root set by someone else is left alone.
        if (camera() && camera()->root == cabRef_) camera()->root = nullptr;
        cabRef_->object = nullptr;
        delete cabRef_;
        cabRef_ = nullptr;
    }
    deactivate();
}

void CabView::close() {
    dropCabNodes();
    // dropCabNodes returns early without an accelerator, so this call is what deactivates the view
    // in that case.
    deactivate();
}

float CabView::makeWz() {
    if (!accelerator()) return motion_.headTurn();
    const CabViewerState viewer = viewerState();
    if (!viewer.hasVehicle) return 0;
    _Vehicle* vehicle = theViewer->liveVehicle();
    const CabVehicleState truck = vehicleState(vehicle);
    // Curves turn the head only for a truck with a physical model and with turnHead on; otherwise
    // a null pointer makes the motion skip that part.
    const bool curves = truck.physical && truckSettings().turnHead != 0;
    return motion_.makeWz(physicsTime(), physicsDt(), viewer, curves ? &truck : nullptr);
}

qvMatrix CabView::cabViewMatrix(int flag) {
    const CabViewerState viewer = viewerState();
    const float dash = viewer.hasVehicle ? theViewer->liveVehicle()->dashValue() : 0.0f;
    return motion_.viewMatrix(accelerator(), flag != 0, viewer, dash);
}

// Moves the cab only while the player sits inside; in outside mode render brings the filters to
// rest instead. A type beyond the tracked records turns its wheel from a default matrix.
void CabView::cabChan() {
    const CabViewerState viewer = viewerState();
    if (!accelerator() || !viewer.hasVehicle || theViewer->outside_mode) return;
    const bool tracked = techIndex_ >= 0 && techIndex_ < kCabTechRecords;
    const CabMotion::Step step = motion_.chan(physicsTime(), viewer, vehicleState(theViewer->liveVehicle()),
                                              tracked ? wheelRest_[techIndex_] : qvMatrix());
    if (cabSpace_) ReplaceSpace(cabSpace_, 0, step.camera);
    if (wheelSpace_) ReplaceSpace(wheelSpace_, 0, step.wheel);
}

// Fits the cab and room views to the parent, then draws the cab with its damage, variant and
// hour's light. In outside mode it stops after fitting the views and resting the motion.
void CabView::render() {
    if (!accelerator() || !theViewer || !theViewer->liveVehicle()) return;
    _Vehicle* vehicle = theViewer->liveVehicle();
    if (parent_) {
        const SurfaceRect want{0, kViewTopMargin, parent_->width(), parent_->height()};
        // Rectangles are set only when they differ, so an unchanged window costs a comparison.
        if (!(getSurfaceRect() == want)) setRect(want);
        if (room_ && !(room_->getSurfaceRect() == want)) room_->setRect(want);
    }
    if (theViewer->outside_mode) {
        motion_.outsideView();
        return;
    }
    if (vehicle->nDamageEntries > kCabDamageEntry) {
        const DamageEntry& e = vehicle->damageTable[kCabDamageEntry];
        qvNode* damageSwitch = findNodeIn(nullptr, "DamageFCKey");
        // Full damage maps to case 2 whatever the entry's maximum: with a maximum of 4, index 4
        // selects 2, while index 1 selects 1.
        setSwitchIndex(damageSwitch, e.index == e.maxIndex ? kCabWreckCase : e.index);
    }
    selectCabCluster(vehicle->variant + 1);
    const weatherandtime* weather = currentWeather();
    double hour = weather ? weather->hour : -1.0;
    // A missing weather object arrives here as -1, so it and a negative hour both give noon and
    // full light, 1.0.
    if (hour < 0) hour = kNoon;
    lastAmbient_ = cabAmbientLevel(hour);
    qvViewParams& params = viewParams();
    // The view parameters are shared with the other views, so the cab's ambient light is put in
    // just for this drawing and the three saved values go back afterwards.
    const double saved[3] = {params.ambient, params.ambientGreen, params.ambientBlue};
    params.ambient = params.ambientGreen = params.ambientBlue = lastAmbient_;
    // The cab node is the model's, shared by every truck of its type: shown
    // only while this view draws it, so that the room's view (in the cab,
    // the outside view, a guest's before the start) never draws the cab's
    // inside round a truck.
    if (cabNode_) cabNode_->setShown(true);
    qvView3D::render();
    if (cabNode_) cabNode_->setShown(false);
    params.ambient = saved[0];
    params.ambientGreen = saved[1];
    params.ambientBlue = saved[2];
}

bool CabView::accelerator() const {
    if (forced_ >= 0) return forced_ != 0;
    // What the session's texture check found, on the 3-D device (the
    // software rasteriser, [ENV] d3d off, is no accelerator).
    return accelerator3DActive != 0 || (session().texture.acceleratorLevel > 0 && d3dDevice != nullptr);
}

CabView* currentCabView() {
    return theCabView;
}

// An application that is not the game's gives a null camera and space; the constructor and cabChan
// both check for these. The caller receives the new view as a bare pointer.
qvView* createCabView(qvSysAppl& app) {
    auto* game = dynamic_cast<GameAppFace*>(&app);
    return new CabView(app.baseView, game ? game->cabCamera() : nullptr, game ? game->cabSpace() : nullptr);
}
