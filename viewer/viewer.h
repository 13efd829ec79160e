// _Viewer: the player's eye and hands in the world. One task of the world
// room (priority 99) that follows one vehicle, the player's truck: it owns
// the camera reference frames of the cockpit, the cab instruments of the
// vehicle being driven, the look steps, the choice between the cockpit
// camera and the outside (chase) camera, and the window input that reaches
// the game once the room has taken its own keys.
//
// It reaches the world room that runs it, the application and the rest of
// the game through the viewer link (viewer_link.h).
//
// Where its work lives: attach, detach, the viewport and the window input
// here (viewer.cpp); the translation of actions into the truck's controls
// in driving_controls.cpp; the per-frame step and the gauges in
// viewer_run.cpp; the cockpit head motion in head_motion.cpp; the placing
// of the truck back on the road in jump_to_event.cpp; the overlay and the
// state dumps in viewer_dumps.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/input_event.h"
#include "engine/math.h"
#include "engine/task_manager.h"
#include "engine/view_surface.h"
#include "physics/filter.h"
#include "viewer/vehicle_sounds.h"

class _Vehicle;
class qvNode;
class Font;

// `options` bits.
constexpr int kViewerStartLightHolds = 0x01;  // the start light may hold the truck
constexpr int kViewerOutsideKey = 0x02;       // the outside-view action is honoured
constexpr int kViewerSounds = 0x10;           // explosion and vehicle sounds run
constexpr int kViewerOwnFont = 0x40;          // the viewer loads "d1.sft"
constexpr int kViewerFollowCab = 0x100;       // the cockpit follows the cab's motion ([EFFECTS] mhor)
constexpr int kViewerConstructedOptions = 0xFE;
constexpr int kViewerRoomOptions = 0x80 | 0x40 | 0x01;

constexpr int kViewerPriority = 99;
constexpr int kViewTopMargin = 50;  // shared with the cab view and the outside view
constexpr int kRoadRoomNameSize = 52;

// Drive states of the physical vehicle's command block.
constexpr int kDriveHeld = 0;
constexpr int kDriveReleased = 2;

class _Viewer : public Task {
public:
    explicit _Viewer(int priority = kViewerPriority);
    ~_Viewer() override;
    _Viewer(const _Viewer&) = delete;
    _Viewer& operator=(const _Viewer&) = delete;

    // The viewer's start: fields reset, return point, font, viewport; its
    // first run is scheduled.
    void loadDashboard();
    // Fatal for null; detaches the previous vehicle first.
    void attach_vehicle(_Vehicle* vehicle);
    void detach_vehicle();
    // The destroy hook stored in the attached vehicle.
    static void onVehicleGone(int flag);
    // The gauges of the vehicle's type and the cab view's nodes.
    void setupCabinKeys(_Vehicle* vehicle);
    float getViewTilt() const { return view_tilt; }
    // The room view's rectangle for the current look step.
    void placeViewport();
    // A window event the room did not use.
    void onInput(const InputEvent& e);
    // 0 without a vehicle; else the vehicle's repair with the amount.
    int repairVehicle(float amount);
    // The input configuration's axis flags to the physical vehicle.
    void applyCommandFlags();
    // Once per frame before the tasks: actions and axes into the truck's
    // command block (driving_controls.cpp).
    void applyDrivingControls();

    // The task body (viewer_run.cpp).
    void run() override;
    // Collects the instrument values and moves the needles.
    void updateDashboard(int x, int y);
    // The cockpit head motion (head_motion.cpp).
    void stepHeadMotion();
    qvMatrix* cockpitHeadMatrix(qvMatrix* out);
    // The vehicle's sounds and the wheel's driving forces of the frame
    // (make_sounds.cpp); the second form works on a gathered input.
    void make_sounds();
    void makeSoundsFrom(VehicleSoundInput& in, const SoundFrame& frame);
    // Puts the vehicle back on a road (jump_to_event.cpp).
    int jump_to_event(int flag);

    // The attached vehicle when it is still a live vehicle, else null (and
    // `veh` becomes null).
    _Vehicle* liveVehicle();

    // ---- fields
    _Vehicle* veh = nullptr;
    int tech_index = -1;
    qvMatrix place_M;
    qvNode* place_room = nullptr;
    float view_tilt = 0;
    qvMatrix tilt_M;
    qvMatrix eye_M;
    qvMatrix eye_low_M;
    int look_step = 0;
    int look_frame = 0;
    int outside_mode = 0;
    int options = kViewerConstructedOptions;
    qvMatrix cam_M, cam_invM;
    qvMatrix head_M, cab_M;
    float head_roll = 0;
    qvVector head_shift;
    int shake_ahead[2] = {};
    int shake_aside[2] = {};
    float stuck_since = kNotStuck;
    int stuck_count = 0;
    float attach_time = 0;
    qvVector road_pos;
    qvVector road_dir{1, 0, 0};
    char road_room[kRoadRoomNameSize] = {};
    int32_t road_probe[4] = {};
    Filter throttle_filter{filterWeightLinear, 1.0f};
    Filter steer_filter{filterWeightParabolic, 0.2f};
    // The span of the millisecond timer whose steering keys the driving
    // controls count next: the frame before the last, whose key events have
    // all arrived (a frame's events are handed over at its end).
    uint32_t key_span_from = 0, key_span_to = 0;
    Filter steer_force_filter{filterWeightSqrt, 1.0f};
    Filter tilt_filter{filterWeightLinear, 0.3f};
    Filter tang_filter{filterWeightLinear, 0.3f};
    qvNode* tach_space = nullptr;
    qvNode* speed_space = nullptr;
    qvNode* fuel_space = nullptr;
    qvMatrix tach_M, speed_M, fuel_M;
    float tach_max = kDefaultTachMax;
    float tach_arc = kDefaultArc;
    float speed_max = kDefaultSpeedMax;
    float speed_arc = kDefaultArc;
    float fuel_arc = 0;
    qvNode* rd_key = nullptr;
    qvNode* rd_lamp_key = nullptr;
    int rd_blink_frame = 0;
    int rd_blink_frames = 2;
    int ffb_running = 1;
    int engine_was_on = 0;
    struct Bump {
        float phase = 0, next = 1, span = 0, gap = 0, base = 0;
    } bump[4];
    const Font* dash_font = nullptr;
    // The physics time of the last attach (the vehicle sounds read it).
    float attach_physics_time = 0;
    // What make_sounds read of the vehicle this frame, and of which vehicle.
    VehicleSoundInput sound_input;
    _Vehicle* sound_vehicle = nullptr;

    static constexpr float kNotStuck = 1000000.0f;
    static constexpr float kDefaultTachMax = 40.0f;
    static constexpr float kDefaultSpeedMax = 100.0f;
    static constexpr float kDefaultArc = 4.1887903f;  // 240 degrees

private:
    std::unique_ptr<Font> ownFont_;
};

// The one viewer (null until the room has made it).
extern _Viewer* theViewer;

// ---- helpers the viewer's steps are built from (tested on their own)

// How far a high cab's eye point is lowered for its height h above the
// vehicle's ground: 0 up to 1.5, (h - 1.5) × 2/3 below 3, 1.0 from 3 on.
float cabLowering(float h);

// The room view's rectangle for a look step (-2..2), a W × H screen and the
// shake offset (x, y).
SurfaceRect viewportRect(int lookStep, int width, int height, int shakeX, int shakeY);
