// The viewer's per-frame step: look steps and the outside-view key, the
// explosion watch, the cockpit or outside camera and the camera record,
// the road probe, the last good place on the road, the gauges and the
// dynamics trace.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "render/node.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/chase_camera.h"
#include "viewer/input_config.h"
#include "viewer/jump_to_event.h"
#include "viewer/viewer.h"
#include "viewer/viewer_camera.h"
#include "viewer/viewer_dashboard.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

namespace {

// Advances the player's view by one frame. Keys and the explosion watch come first, because they
// can change the view mode or leave the viewer without a vehicle. The camera is then computed by
// the chase camera or from the cab, placed in the room and published in the shared camera globals.
// Road probe, last road place, gauges, sounds and trace follow, using that frame's result. Each
// way out calls activate(1).
constexpr float kQuickFrame = 0.06f;  // below it the look keys wait one run between steps
// In tenths of a second, so the limit is 10000 seconds of physics time.
constexpr int kStuckTenthsLimit = 100000;
constexpr float kExplosionVolume = 0.3f;
constexpr float kFollowShare = 0.6f;
constexpr float kRoadProbeDepth = -1.0f;
constexpr float kRoadTolerance = 0.3f;

// Skips the name update while the camera stays in the same room.
void setRoomName(qvNode* room) {
    if (room != cameraRoom) setCameraRoom(room);
}

}  // namespace

void _Viewer::run() {
    _Vehicle* vehicle = liveVehicle();
    if (!vehicle) {
        activate(1);
        return;
    }
    ViewerLink& link = viewerLink();
    const InputDeviceConfig& c = currentInputConfig;
    _Car_V* model = vehicle->physicalModel();

    // Look steps (cockpit only).
    if (outside_mode == 0) {
        // Quick frames step the look on every second run, slower ones on every run, so a held key
        // does not race at high frame rates.
        const int gap = physicsDt() < kQuickFrame ? 1 : 0;
        if (look_step == 0) look_frame = runCount();
        const bool left = getActionState(c, VVK_CAM_LEFT) != 0;
        const bool right = getActionState(c, VVK_CAM_RIGHT) != 0;
        if (left || right) link.centreCursor();
        const bool due = look_step == 0 || runCount() - look_frame > gap;
        if (left) {
            // The opposite key returns the look to the centre at once, without waiting for the
            // step delay: -2 becomes 0.
            if (look_step < 0) {
                look_step = 0;
            } else if (due) {
                ++look_step;
                look_frame = runCount();
            }
        } else if (right) {
            if (look_step > 0) {
                look_step = 0;
            } else if (due) {
                --look_step;
                look_frame = runCount();
            }
        } else {
            // With no key held the look falls back by one step per run: 2, then 1, then 0.
            look_step = look_step == 2 ? 1 : look_step == -2 ? -1 : 0;
        }
        // A held key goes on counting, so the step has to be limited here.
        look_step = std::clamp(look_step, -2, 2);
    } else {
        link.setCabHeadTurn(0);
        link.setCabHeadReset(0);
        look_step = 0;
    }

    // The outside-view key acts on its first frame only.
    if ((options & kViewerOutsideKey) && getActionState(c, VVK_VIEWER_OUTSIDEVIEWMODE) == 1) {
        if (outside_mode == 0) {
            outside_mode = 1;
            link.centreCursor();
            chaseCamera.attach(vehicle);
        } else {
            outside_mode = 0;
            link.setCabHeadReset(1);
            link.centreCursor();
        }
        link.setOutsideViewSetting(outside_mode);
    }

    if (model) {
        // Percent to factor: a setting of 80 gives 0.8.
        model->cmd.steerSpeed = static_cast<float>(link.wheelSensitivity()) * 0.01f;
        model->cmd.wheelForce = static_cast<float>(link.wheelPower()) * 0.01f;
        // The explosion watch.
        if (!model->blockedFlag) {
            // The first blocked frame is recognised by now < stuck_since, so kNotStuck has to lie
            // beyond any time the physics clock reaches.
            stuck_since = kNotStuck;
            stuck_count = 0;
        } else {
            const float now = physicsTime();
            if (now < stuck_since) {
                stuck_since = now;
                if (options & kViewerSounds) link.playVehicleSound(vehicle, "explosSound", kExplosionVolume);
            }
            // Starts at 1 in the first blocked frame and counts tenths of a second: 2.5 s gives
            // 26.
            stuck_count = 1 + static_cast<int>(10.0f * (now - stuck_since));
            if (stuck_count > kStuckTenthsLimit || stuck_count < 0) {
                stuck_count = 0;
                jump_to_event(1);
                link.centreCursor();
                // Asked again because the jump may leave the viewer without a live vehicle.
                if (!liveVehicle()) {
                    activate(1);
                    return;
                }
            }
        }
    }

    // The camera.
    const float turn = link.cabUpdateHeadTurn();
    const float frame = static_cast<float>(link.frameLength());
    qvVector v = vehicle->V;
    qvNode* camRoom = nullptr;
    const qvMatrix& M = vehicle->getM();
    // A copy, unlike M, because the cab-follow step below changes it.
    qvMatrix N = vehicle->getNodeMatrix();
    if (outside_mode != 0) {
        // Saved before update() overwrites cam_M; the camera's velocity is the difference between
        // the two positions.
        const qvVector before = cam_M.row[3];
        chaseCamera.vehicle = vehicle;
        chaseCamera.frameTime = frame;
        chaseCamera.outsideView = true;
        camRoom = chaseCamera.update(cam_M, ChaseCamera::kViewerSmoothing);
        // A move of 0.5 in 0.02 s gives 25. With a frame length of 0 the vehicle's own velocity
        // stays.
        if (frame > 0) v = (cam_M.row[3] - before) / frame;
        head_M = cab_M = qvMatrix();
        head_roll = 0;
        head_shift = qvVector();
        const int W = link.screenWidth(), H = link.screenHeight();
        const SurfaceRect full{0, kViewTopMargin, W, H};
        if (!(link.viewRect() == full)) link.setViewRect(full);
        if (link.cabPanelNode() && W > 0) {
            // Outside, the panel stands in front of the camera; in the cab
            // the cab's own instruments take its place.
            link.setCabPanelShown(true);
            const float s = 1.1f * static_cast<float>(H) / static_cast<float>(W);
            // Screens narrower than 640 shrink the panel, down to 0.66: a width of 512 gives 0.8
            // and moves p.y to -0.3.
            float k = W < 640 ? static_cast<float>(W) * 0.0015625f : 1.0f;
            k = std::max(k, 0.66f);
            qvVector p(-1.1f, 0, -1.1f * s);
            if (k < 1) {
                p = p * k;
                p.y = (k - 1) * 1.5f;
            }
            link.placeCabPanel(multiplyMatrix(translationMatrix(p), cam_M));
        }
        // The filters are fed zeros outside, so the cab's old lean is not carried on as their
        // latest input.
        tilt_filter.addval(0, "_Viewer::run tilt #1");
        tang_filter.addval(0, "_Viewer::run tang #2");
    } else {
        chaseCamera.outsideView = false;
        stepHeadMotion();
        cab_M = link.cabViewMatrix();
        qvMatrix Hm;
        cockpitHeadMatrix(&Hm);
        // Still relative to the vehicle here; the product with N further down takes it to world
        // space.
        cam_M = multiplyMatrix(Hm, eye_M);
        if (options & kViewerFollowCab) {
            double x, y, z, a, b, cc;
            matrixToPosAngles(N, x, y, z, a, b, cc);
            tang_filter.addval(kFollowShare * static_cast<float>(b), "_Viewer::run tang #4");
            tilt_filter.addval(kFollowShare * static_cast<float>(cc), "_Viewer::run tilt #3");
            // 1 when looking straight ahead or back, 0 when looking sideways. If the filters have
            // settled, looking ahead leaves 0.4 of the pitch and 0.7 of the roll; looking sideways
            // leaves the full pitch and half the roll.
            const double ct = std::fabs(std::cos(turn));
            const double pitch = b - ct * tang_filter.value();
            const double roll = (ct + 1) * 0.5 * cc - ct * 0.5 * tilt_filter.value();
            N = matrixFromPosAngles(x, y, z, a, pitch, roll);
        }
        // Adds the speed the eye gains from the vehicle's rotation. It must come before the next
        // line, while cam_M.row[3] is still the offset within the vehicle.
        v += rotate(cross(vehicle->iW, cam_M.row[3]), N);
        cam_M = multiplyMatrix(cam_M, N);
        // Follows the move from the vehicle's position to the eye, which may lie in another room;
        // if none is found, the vehicle's room serves.
        camRoom = roomAfterMove(vehicle->getRoom(), M.row[3], cam_M.row[3]);
        if (!camRoom) camRoom = vehicle->getRoom();
        if (link.cabPanelNode()) link.setCabPanelShown(false);
        link.stepCabMotion();
    }
    link.placeCamera(camRoom, cam_M);
    cam_invM = inverse(cam_M);
    // Must precede the assignment below, or the previous matrix would equal the current one.
    cameraMatrixPrev = cameraMatrix;
    cameraMatrix = cam_M;
    cameraInverse = cam_invM;
    setRoomName(camRoom);
    cameraVelocity = v;

    // The road probe: the event nodes one unit below the eye. The moving
    // bodies of the room hang in its child list, so this one walk also
    // offers the point to their nodes (a second walk over them would report
    // each of their events twice).
    const qvVector probe = N.transformPoint(eye_M.transformPoint(qvVector(0, 0, kRoadProbeDepth)));
    if (qvNode* r = vehicle->getRoom())
        forEachNodeAtPoint(r, probe.x, probe.y, probe.z, viewerEventCallback, this);

    // The last good place on a road.
    if (model && !model->blockedFlag && !(vehicle->player == noPlayer())) {
        const PositionId pos = getPositionId(vehicle->player);
        if (!pos.road.isNone()) {
            LocalRoadParameters rp;
            getRoadParameters(pos, rp);
            const qvVector at = getCoordinates(pos);
            // The allowed overshoot grows with speed. At a distance of 7, width 6 and speed 10, 1
            // is below 3 and the place is kept; at speed 0 the vehicle must be within the width.
            if (length(at - M.row[3]) - static_cast<float>(rp.width) < kRoadTolerance * model->vel) {
                road_dir = M.row[1];
                road_pos = M.row[3];
                const qvNode* r = vehicle->getRoom();
                // The name is copied, cut to the buffer's size, so the record does not depend on
                // the node living on.
                std::snprintf(road_room, sizeof road_room, "%s", r && r->getName() ? r->getName() : "");
            }
        }
    }

    updateDashboard(0, 0);
    if (options & kViewerSounds) make_sounds();
    // Read once, so that writing the trace and flushing the log at the end follow the same
    // decision.
    const bool trace = viewerSettings.dynamicsTrace();
    if (trace) writeDynamicsTrace(*this, vehicle);
    activate(1);
    if (trace) flushWarnLog();
}
