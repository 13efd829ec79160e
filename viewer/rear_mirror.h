// The rear-view mirror: while the player drives from the cockpit, the left
// or right outside mirror (by the side the player looks to) or, switched
// on, the top interior mirror is drawn over the world: a small 3-D view of
// the same world (`SecondaryView`) seen from an eye that rides on the
// vehicle at one of its type's camera points and looks backwards, with the
// mirror's frame mask around it.
//
// One object for the program's life (`rearMirror()`); the task `tvcamera`
// moves the eye with the vehicle every frame, pushed clear of walls. The
// in-game action monitor ("tvcameramonitor", tvcamera_monitor.h) is
// started with it.
#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/task_manager.h"
#include "engine/view_surface.h"

class _MovingItem;
class _Vehicle;
class Mask;
class qvCamera;
class qvNode;
class qvSystem;
class qvView3D;
class SecondaryView;
class tvcamera;

// ---- the mirror table of the four resolution groups

struct MirrorRow {
    int offsetX = 0, offsetY = 0;  // where the picture starts inside the mask
    int width = 0, height = 0;     // the picture's size
};

struct MirrorTable {
    int topX = 0, topY = 0;  // the top mirror's frame on the screen
    MirrorRow top, left, right;
};

enum class MirrorSide { Left = 0, Right = 1, Top = 2 };

// The row of a resolution group (the display mode code & 0xF0); false for
// a group outside 0x10..0x40.
bool mirrorTableOf(int group, MirrorTable* out);
// "m15\mirrLS.msk" and the like: pixel mode 2 takes "m15\", others "m16\".
// Empty for a group outside the four.
const char* mirrorMaskName(int group, int pixelMode, MirrorSide side);

// Which mirror a frame shows for the look direction d (the x of the cab
// camera's forward axis) and the pass: the top one only in the overlay
// pass, the side ones only in the views' pass. False: none this pass.
bool chooseMirror(int interiorMirror, float d, int mirrorPass, MirrorSide* side);

// Where a side mirror's frame stands on a W × H screen: its point p (vehicle
// axes) seen from the low eye through the cab camera's world matrix C.
// False when the point is behind the eye (depth 0.1 or less) or the frame
// would leave the screen.
bool sideMirrorFrame(const qvVector& p, const qvMatrix& eyeLow, const qvMatrix& C, int W, int H, int w, int h,
                     int* x, int* y);
// The picture's rectangle for a frame at (x, y); false when it would touch
// the screen's border rows or columns.
bool mirrorViewport(int x, int y, const MirrorRow& row, int W, int H, SurfaceRect* out);

// ---- the vehicle type's camera points

// Camera point i + 1 (i = 0..4) of the vehicle's type, or its corner point
// (i = -1); the zero vector for another index.
qvVector tvCameraPoint(const _Vehicle* vehicle, int i);

// Moves `target` clear of the geometry of `room` as seen along the way from
// `from` (a sphere of radius 0.3 swept; the moving item's own geometry
// ignored): at most nine corrections, each to the contact point plus 1.01
// radius along its normal; after that `target` goes back to `from`. The room
// the way ends in; null for a null room.
qvNode* pushOutOfGeometry(int flags, _MovingItem* item, qvNode* room, const qvVector& from, qvVector& target);

// ---- the cockpit view's width

// The cockpit camera's horizontal pyramid: read from [EFFECTS] xpyramid of
// "truck.ini" on first use (default 1.6); the action monitor changes it.
double& storedXPyramid();
// Sets the view camera's pyramid: 2.0 in the outside view, else the stored
// one; the vertical one follows the surface's height over its width.
void readXPyramid(qvView3D* view);
// The same on a bare camera for a surface of that size.
void applyXPyramid(qvCamera* camera, bool outside, int surfaceWidth, int surfaceHeight);

// ---- the mirror

// 1 while the application draws its views, 0 while the head-up display
// draws the top mirror.
extern int mirrorPassFlag;

class RearMirror {
public:
    RearMirror();
    ~RearMirror();
    RearMirror(const RearMirror&) = delete;
    RearMirror& operator=(const RearMirror&) = delete;

    // Space, camera and view made; the view appended to the application
    // (when there is one).
    void create();
    void setOwner(qvSystem* world) { owner = world; }
    void attachVehicle(_Vehicle* v);
    void setup(qvNode* room, const qvMatrix& matrix);
    // The eye's task and the action monitor into the owner's task list.
    void startMonitor();
    void switchOn(int s);
    void switchOff(int mode);
    void show();
    void hide();
    void place(qvNode* room, const qvMatrix& matrix);
    SecondaryView* getView() const { return view; }
    void drawOverlay();
    // The vehicle when it is still a live vehicle, else null.
    _Vehicle* liveVehicle();

    SurfaceRect viewRect{430, 43, 530, 118};
    std::unique_ptr<qvNode> space;
    qvMatrix setupMatrix;
    qvNode* room = nullptr;
    qvNode* rainNode = nullptr;
    Mask* maskLeft = nullptr;
    Mask* maskRight = nullptr;
    Mask* maskTop = nullptr;
    MirrorTable table;
    qvSystem* owner = nullptr;
    _Vehicle* vehicle = nullptr;
    int state = 0;
    // The application lists and owns the view; the mirror keeps it only
    // while there is no application to take it.
    SecondaryView* view = nullptr;
    std::unique_ptr<SecondaryView> ownView;
    std::unique_ptr<qvCamera> camera;
    tvcamera* tvcam = nullptr;  // in the owner's task list
    Task* monitor = nullptr;    // in the owner's task list
    int interiorMirror = 0;
    int photoCount = 0;
    int photoNumbered = 0;  // the folder's highest photo number has been read
};

// The one mirror.
RearMirror& rearMirror();
// The application's start: the mirror made, then hidden (the game hook
// `createRearMirror`).
void createRearMirror();

// The mirror's eye: follows the vehicle at an offset every frame.
class tvcamera : public Task {
public:
    static constexpr int kPriority = 99;
    explicit tvcamera(RearMirror& mirror);
    // Deleted with the room's task list (restart, close): the mirror then
    // forgets it.
    ~tvcamera() override;
    void run() override;
    void setOffset(const qvMatrix& m);
    void place(qvNode* r, const qvMatrix& m);
    void reset();

    qvMatrix offsetM, vehicleM, worldM, lastM;
    qvNode* room = nullptr;

private:
    RearMirror& mirror_;
};

// The eye's offset for a mirror point: turned to look backwards (3.1415925
// about Z), then moved to the point.
qvMatrix mirrorEyeOffset(const qvVector& point);
