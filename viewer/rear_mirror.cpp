// The rear-view mirror's table, its choice and placement on the screen, the
// eye's task, the push out of walls and the cockpit view's width.
#include "viewer/rear_mirror.h"

#include <cmath>
#include <cstdio>

#include "engine/ini.h"
#include "engine/world/system_view.h"
#include "engine/world/view3d.h"
#include "physics/car_tech.h"
#include "physics/node_helpers.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/node.h"
#include "render/node_query.h"
#include "render/surface.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/secondary_view.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

// Holds the mirror's measurements, its placement on the screen and the movement of its eye. One
// shared RearMirror is made by create, given its room and masks by setup and gated by state, and
// setup passes over parts that create has not made. The tvcamera task multiplies its offset by the
// vehicle's matrix, pushes the result out of walls and hands room and matrix to RearMirror::place,
// which moves the camera's space. The offset comes in through setOffset. The pyramid functions
// share one stored width, read from the settings file on first use.
int mirrorPassFlag = 1;

namespace {

constexpr float kBackwards = 3.1415925f;  // the eye's turn about Z
constexpr float kPushRadius = 0.3f;
constexpr float kPushClearance = 1.01f;
constexpr int kPushCorrections = 9;
constexpr int kPushQuery = kQuerySphere;  // added to the caller's flags
constexpr float kMinDepth = 0.1f;
constexpr float kCabAspect = 1.3333334f;
constexpr double kOutsidePyramid = 2.0;
constexpr double kDefaultPyramid = 1.6;
constexpr const char* kSettingsFile = ".\\truck.ini";

struct GroupEntry {
    int group;
    MirrorTable table;
    char size;  // the mask names' size letter
};

// Each entry holds the group, the top frame's corner, then the top, left and right pictures as x
// offset, y offset, width and height. In 0x10 the left picture is 51 by 153 and starts 5 across
// and 7 down in its mask.
constexpr GroupEntry kGroups[] = {
    {0x10, {468, 50, {7, 6, 156, 50}, {5, 7, 51, 153}, {4, 3, 25, 72}}, 'S'},
    {0x20, {572, 50, {8, 8, 210, 60}, {7, 9, 63, 190}, {6, 4, 30, 90}}, 'M'},
    {0x30, {680, 50, {10, 10, 280, 80}, {9, 12, 81, 243}, {8, 6, 38, 114}}, 'L'},
    {0x40, {1117, 50, {10, 10, 460, 150}, {14, 19, 126, 379}, {14, 9, 60, 182}}, 'H'},
};

const GroupEntry* groupEntry(int group) {
    for (const GroupEntry& e : kGroups)
        if (e.group == group) return &e;
    return nullptr;
}

}  // namespace

bool mirrorTableOf(int group, MirrorTable* out) {
    const GroupEntry* e = groupEntry(group);
    if (!e) return false;
    *out = e->table;
    return true;
}

// The result points into one static buffer, so it must be used before the next call overwrites it.
// Group 0x20 with pixel mode 2 and the right side gives "m15\mirrRM.msk".
const char* mirrorMaskName(int group, int pixelMode, MirrorSide side) {
    static char name[24];
    const GroupEntry* e = groupEntry(group);
    if (!e) return "";
    constexpr char kSides[] = {'L', 'R', 'T'};
    std::snprintf(name, sizeof name, "%s\\mirr%c%c.msk", pixelMode == 2 ? "m15" : "m16",
                  kSides[static_cast<int>(side)], e->size);
    return name;
}

// side is written even when the result is false, and SecondaryView::render still reads it then.
// With the interior mirror on, d = -0.05 picks the top one; with it off, the same d picks the
// left, and d = 0 the right.
bool chooseMirror(int interiorMirror, float d, int mirrorPass, MirrorSide* side) {
    if (interiorMirror != 0 && std::fabs(d) < 0.1f) {
        *side = MirrorSide::Top;
        return mirrorPass == 0;
    }
    *side = d < 0 ? MirrorSide::Left : MirrorSide::Right;
    return mirrorPass != 0;
}

// In camera space y is depth, x runs to the right and z upwards. With W = 640, H = 480, r = (-0.5,
// 1, 0) and a 51 by 153 frame, x is 320 - 160 - 25 = 135 and y is 240 - 76 = 164.
bool sideMirrorFrame(const qvVector& p, const qvMatrix& eyeLow, const qvMatrix& C, int W, int H, int w, int h,
                     int* x, int* y) {
    const qvVector r =
        inverse(multiplyMatrix(C, scaleMatrix(1, 1, kCabAspect))).transformPoint(p - eyeLow.row[3]);
    if (!(r.y > kMinDepth)) return false;
    const int halfW = W / 2, halfH = H / 2;
    *x = static_cast<int>(halfW + halfW * r.x / r.y - w / 2);
    *y = static_cast<int>(halfH - halfW * r.z / r.y - h / 2);
    // Only the horizontal fit is tested here; the vertical one is left to mirrorViewport.
    return !(*x < 0 || *x + w >= W - 1);
}

// The 0x10 top row with its frame at x = 468 gives left 475 and right 631, which fits a 640-wide
// screen because 631 is below 639.
bool mirrorViewport(int x, int y, const MirrorRow& row, int W, int H, SurfaceRect* out) {
    const SurfaceRect r{x + row.offsetX, y + row.offsetY, x + row.offsetX + row.width,
                        y + row.offsetY + row.height};
    if (r.left < 1 || r.top < 1 || r.right >= W - 1 || r.bottom >= H - 1) return false;
    *out = r;
    return true;
}

qvVector tvCameraPoint(const _Vehicle* vehicle, int i) {
    if (!vehicle) return qvVector();
    const _Car_V_STR& type = vehicle->tech();
    if (i == -1) return type.tvCameraRightConer;
    if (i >= 0 && i < kMaxTvCameras) return type.tvCameraPositions[i];
    return qvVector();
}

qvNode* pushOutOfGeometry(int flags, _MovingItem* item, qvNode* room, const qvVector& from,
                          qvVector& target) {
    if (!room) return nullptr;
    // Nine corrections allow ten sweeps. If the tenth still hits, the target falls back to the
    // start of the way and the starting room is returned.
    for (int corrections = 0;; ++corrections) {
        NodeQuery q;
        q.radius = kPushRadius;
        q.start = from;
        q.end = target;
        q.selfOwner = item ? item->queryOwner() : nullptr;
        const int r = room->collide(flags | kPushQuery, q);
        if (!(r & kCollideHit)) return (r & kCollidePortal) && q.reachedNode ? q.reachedNode : room;
        if (corrections == kPushCorrections) {
            target = from;
            return room;
        }
        // The contact is given in the space q.matrix leads to, so the inverse brings the corrected
        // point back to the space of from and target. The distance is 1.01 * 0.3 = 0.303, just
        // over the radius, so the sphere no longer touches that surface.
        const qvMatrix back = inverse(q.matrix);
        target = back.transformPoint(q.hitPoint + q.hitNormal * (kPushClearance * kPushRadius));
    }
}

double& storedXPyramid() {
    // A negative value means not read yet; applyXPyramid then fills it from the settings file.
    static double value = -1.0;
    return value;
}

void applyXPyramid(qvCamera* camera, bool outside, int surfaceWidth, int surfaceHeight) {
    if (!camera) return;
    double x;
    if (outside) {
        x = kOutsidePyramid;
    } else {
        double& stored = storedXPyramid();
        if (stored < 0) stored = readIniDouble("EFFECTS", "xpyramid", kDefaultPyramid, kSettingsFile);
        x = stored;
    }
    camera->xpyramid = static_cast<float>(x);
    // Keeps the picture's proportions: the outside view's 2.0 on a 640 by 480 surface gives 1.5. A
    // surface without width takes the horizontal value instead of dividing by zero.
    camera->ypyramid =
        surfaceWidth > 0 ? static_cast<float>(x * surfaceHeight / surfaceWidth) : camera->xpyramid;
}

void readXPyramid(qvView3D* view) {
    if (!view) return;
    const bool outside = theViewer && theViewer->outside_mode != 0;
    applyXPyramid(view->camera(), outside, view->width(), view->height());
}

qvMatrix mirrorEyeOffset(const qvVector& point) {
    // The turn comes first and the move second, so the point itself is not turned and stays in
    // vehicle axes.
    return multiplyMatrix(rotationZ(kBackwards), translationMatrix(point));
}

// ---- the mirror

RearMirror::RearMirror() = default;
// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
RearMirror::~RearMirror() = default;

RearMirror& rearMirror() {
    static RearMirror mirror;
    return mirror;
}

void createRearMirror() {
    RearMirror& mirror = rearMirror();
    mirror.create();
    mirror.hide();
}

void RearMirror::create() {
    auto s = std::make_unique<qvSpace>("");
    s->setMatrix(qvMatrix(), qvSpace::kAbsolute);
    space = std::move(s);
    camera = std::make_unique<qvCamera>();
    camera->space = space.get();
    camera->xpyramid = camera->ypyramid = 1.0f;
    viewRect = SurfaceRect{430, 43, 530, 118};
    auto made = std::make_unique<SecondaryView>(viewRect, camera.get());
    view = made.get();
    // The view gets exactly one owner, the application or ownView. The plain pointer view serves
    // in both cases and is cleared by the view's destructor.
    if (viewerLink().addMirrorView(view))
        made.release();  // the application deletes its views
    else
        ownView = std::move(made);
}

_Vehicle* RearMirror::liveVehicle() {
    // The vehicle may be gone since it was attached, so the pointer is looked up before use and
    // dropped once the lookup fails.
    if (vehicle && !findVehicle(vehicle)) vehicle = nullptr;
    return vehicle;
}

void RearMirror::attachVehicle(_Vehicle* v) {
    vehicle = v;
    if (v) place(v->getRoom(), v->getM());
}

// Leaves the mirror off until switchOn. The space and root are set directly because place ignores
// calls while state is not 1.
void RearMirror::setup(qvNode* r, const qvMatrix& matrix) {
    state = 0;
    room = r;
    setupMatrix = matrix;
    if (camera) {
        camera->root = r;
        camera->xpyramid = camera->ypyramid = 1.0f;
    }
    if (space) ReplaceSpace(space.get(), 0, matrix);
    if (view && owner) {
        view->useModule(owner->modules());
        view->findViewNodes();
    }
    ViewerLink& link = viewerLink();
    const int group = link.displayModeCode() & 0xF0;
    // For a group without a row, the table and masks keep their earlier values.
    if (mirrorTableOf(group, &table)) {
        const int mode = link.displayPixelMode();
        maskLeft = static_cast<Mask*>(findObject(mirrorMaskName(group, mode, MirrorSide::Left)));
        maskRight = static_cast<Mask*>(findObject(mirrorMaskName(group, mode, MirrorSide::Right)));
        maskTop = static_cast<Mask*>(findObject(mirrorMaskName(group, mode, MirrorSide::Top)));
    }
    rainNode = findNodeIn(nullptr, "RainNode");
}

// Run setup first: the eye starts from the room and matrix stored there.
void RearMirror::startMonitor() {
    if (!owner) return;
    TaskManager& tasks = owner->taskManager();
    tvcam = new tvcamera(*this);
    tasks.add(tvcam);
    tvcam->place(room, setupMatrix);
    tvcam->reset();
    monitor = new tvcameramonitor(this);
    tasks.add(monitor);
    monitor->activateDirect(1);
}

void RearMirror::switchOn(int s) {
    if (state != 0 || s == 0) return;
    // Set before the call to place below, which would otherwise return without moving anything.
    state = s;
    if (view) view->flags |= 0x3;
    if (tvcam) {
        tvcam->reset();
        tvcam->setOffset(mirrorEyeOffset(tvCameraPoint(liveVehicle(), 0)));
        place(tvcam->room, tvcam->lastM);
    }
}

void RearMirror::switchOff(int mode) {
    if (state == 0) return;
    state = 0;
    if (mode == 2) return;  // the end of a replay: the view and the eye go on
    if (view) view->flags &= ~0x3;
    // The eye's run re-arms itself, so this is what stops it; reset starts it again.
    if (tvcam) tvcam->cancelActivations();
}

void RearMirror::show() {
    if (view) view->flags |= 0x3;
    switchOn(1);
}

void RearMirror::hide() {
    switchOff(1);
    // switchOff returns at once when state is already 0, as after create, so the flags have to be
    // cleared here too.
    if (view) view->flags &= ~0x3;
}

void RearMirror::place(qvNode* r, const qvMatrix& matrix) {
    if (state != 1) return;
    if (space) ReplaceSpace(space.get(), 0, matrix);
    if (camera) camera->root = r;
}

void RearMirror::drawOverlay() {
    // While the flag is 0, chooseMirror lets the top mirror through and refuses the side ones. It
    // must go back to 1, or the side mirrors would stay refused in the views' pass.
    mirrorPassFlag = 0;
    if (view) {
        view->prepare();
        view->render();
    }
    mirrorPassFlag = 1;
}

// ---- the eye's task

tvcamera::tvcamera(RearMirror& mirror) : Task(kPriority, "tvcamera"), mirror_(mirror) {}

tvcamera::~tvcamera() {
    // A newer eye may already have taken the place, and its pointer must stay.
    if (mirror_.tvcam == this) mirror_.tvcam = nullptr;
}

// Updates only the task's own fields. The mirror's space follows when run or switchOn passes them
// to RearMirror::place.
void tvcamera::setOffset(const qvMatrix& m) {
    _Vehicle* v = mirror_.liveVehicle();
    if (!v) return;
    vehicleM = v->getM();
    qvNode* r = v->getRoom();
    offsetM = m;
    worldM = multiplyMatrix(offsetM, vehicleM);
    qvVector t = worldM.row[3];
    r = pushOutOfGeometry(kQuerySolid, v, r, vehicleM.row[3], t);
    worldM.row[3] = t;
    place(r, worldM);
}

void tvcamera::place(qvNode* r, const qvMatrix& m) {
    if (_Vehicle* v = mirror_.liveVehicle()) vehicleM = v->getM();
    room = r;
    lastM = worldM = m;
}

void tvcamera::reset() {
    // run re-arms itself, so activating while one is pending would start a second chain of runs.
    if (pendingActivations() == 0) activateDirect(1);
}

void tvcamera::run() {
    _Vehicle* v = mirror_.liveVehicle();
    if (!v) {
        // Keeps the task going without a vehicle, so the eye resumes once one is attached.
        activate(1);
        return;
    }
    vehicleM = v->getM();
    room = v->getRoom();
    qvMatrix M = multiplyMatrix(offsetM, vehicleM);
    qvVector t = M.row[3];
    room = pushOutOfGeometry(kQuerySolid, v, room, vehicleM.row[3], t);
    M.row[3] = t;
    lastM = worldM = M;
    activate(1);
    mirror_.place(room, lastM);
}
