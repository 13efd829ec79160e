// The system view's camera: its matrices, the pointer control in walk,
// orbit and flight modes, the per-frame move with its collision against the
// scene and its room tracking through portals, the start camera, and the
// system keys (menu, view angle, screenshots, statistics, camera records).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/display_device.h"
#include "engine/game_clock.h"
#include "engine/pos_angles.h"
#include "engine/sys_appl.h"
#include "engine/texture_memory_counter.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/window_messages.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "render/picture_writer.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/world_module.h"

namespace {

// Half the width, in pixels, of the still zone round the middle of the view. In walk and flight a
// pointer at most 40 pixels from the centre gives a rate of 0.
constexpr int kDeadBand = 40;
// Lowest pitch that orbitStep lets a coasting camera reach; the highest is the pitchLimit setting.
constexpr double kPitchFloor = -314.15926;
// Bounds the speed both ways, so it stays within -200 to 200. The turn factor in flight relies on
// this to stay positive under its square root.
constexpr double kMaxSpeed = 200;
// Most tries that moveCamera makes to find a free place before it gives the move up.
constexpr int kMoveAttempts = 10;
constexpr double kLeastZoomDivisor = 1e-6;
// The tag code of the camera touching a body.
constexpr int32_t kCameraTouchCode = 1000;
// Bound on the cosine between motion and surface normal. At 0.05 or less the two are within about
// 3 degrees of a right angle, so the motion runs nearly along the surface.
constexpr float kAlongSurface = 0.05f;
constexpr const char* kPhotoFolder = ".\\F5DIR";
constexpr const char* kCameraKeyFile = "view.key";

// Key codes of the system keys.
constexpr int kKeyBackspace = 8, kKeyEscape = 27, kKeyG = 71, kKeyPad7 = 103, kKeySpace = 32;
constexpr int kKeyPadPlus = 107, kKeyPadMinus = 109;
constexpr int kKeyF2 = 113, kKeyF3 = 114, kKeyF4 = 115, kKeyF5 = 116, kKeyF6 = 117, kKeyF7 = 118,
              kKeyF8 = 119, kKeyF9 = 120;

// Returns a reference, so that screenshot() advances the same counter it read. With an application
// the number is shared through it; without one it lives in the camera's control state.
int& photoCounter() {
    qvSysAppl* app = application();
    return app ? app->photoCounter : cameraControl().photoCounter;
}

void writeMatrixRows(std::FILE* f, const qvMatrix& m) {
    for (const qvVector& row : m.row)
        std::fprintf(f, "\t%f %f %f\n", static_cast<double>(row.x), static_cast<double>(row.y),
                     static_cast<double>(row.z));
}

}  // namespace

// One state, made on the first call, serves every system view. Drag references, key counters and
// the recording switch are therefore common to all views, not kept for each.
CameraControlState& cameraControl() {
    static CameraControlState state;
    return state;
}

// ---- matrices

qvMatrix qvSystem::cameraMatrix() const {
    return matrixFromPosAngles(x, y, z, yaw, pitch, roll);
}

qvMatrix qvSystem::viewMatrix() const {
    // Takes world space to camera space. It is worked out from the position and angle fields on
    // every call, so a pass sees whatever they hold at that moment.
    return inverse(cameraMatrix());
}

// Takes the position exactly but moves each angle only when it differs by more than 0.001 radian,
// and then stops 0.001 short of the new value. An angle already that close is left alone, so small
// rounding in the conversion does not stir it.
void qvSystem::setFromMatrix(const qvMatrix& m) {
    double a, b, c;
    matrixToPosAngles(m, x, y, z, a, b, c);
    // The yaw difference is brought into half a turn either way before it is compared. With yaw
    // 3.1 and a new angle of -3.1 the raw difference is -6.2, which becomes about 0.083, so yaw
    // turns into -3.101 and not -3.099.
    double d = a - yaw;
    if (d > 3.1415926) d -= 6.2831852;
    if (d < -3.1415926) d += 6.2831852;
    if (d > 0.001)
        yaw = a - 0.001;
    else if (d < -0.001)
        yaw = a + 0.001;
    // Pitch and roll are compared as they are, without the wrap. After the first test has moved a
    // value it lies 0.001 below the target, so the second test does not move it again.
    if (b - pitch > 0.001) pitch = b - 0.001;
    if (b - pitch < -0.001) pitch = b + 0.001;
    if (c - roll > 0.001) roll = c - 0.001;
    if (c - roll < -0.001) roll = c + 0.001;
    cameraPoint = m.row[3];
}

void qvSystem::placeCamera(qvNode* room, const qvMatrix& m) {
    setFromMatrix(m);
    // Built from the fields and not from m, so that the space and the angles agree even where
    // setFromMatrix kept an angle or stopped just short of it.
    if (cameraSpace_)
        cameraSpace_->setMatrix(matrixFromPosAngles(x, y, z, yaw, pitch, roll), qvSpace::kAbsolute);
    if (qvCamera* cam = camera()) cam->root = room;
}

// Puts the camera back to what begin() recorded. The opening angles come from the settings again,
// which undoes the zoom keys.
void qvSystem::resetCamera() {
    if (qvCamera* cam = camera()) {
        if (cameraSpace_) cameraSpace_->setMatrix(startMatrix, qvSpace::kAbsolute);
        cam->xpyramid = static_cast<float>(xPyramid);
        cam->ypyramid = static_cast<float>(yPyramid);
        setFromMatrix(startMatrix);
        // Without a recorded start room the room is looked up through the camera's two texts.
        if (startRoom)
            cam->root = startRoom;
        else
            switchRoom(cam->firstText, cam->secondText);
    }
    // Both points are set alike, so no motion is left over between the old place and the new one.
    previousCameraPoint = cameraPoint =
        qvVector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// ---- keys and the pointer

void qvSystem::onPointerMove(int px, int py) {
    Surface* s = renderSurface();
    const int ws = s ? s->width() : width();
    const int hs = s ? s->height() : height();
    const int w = width(), h = height();
    // Orbit uses the whole offset from the centre with no still zone, because orbitStep works with
    // differences between pointer places and a flat zone would make the drag stick.
    if (cameraMode == kOrbit) {
        turnRate = (ws / 2 - px) * 0.01 * 0.3;
        pitchRate = (py - hs / 2) * 0.05;
        return;
    }
    // The still zone is taken off the offset, so the rate grows from 0 at its edge and does not
    // jump. In a view 640 wide, px = 400 lies 80 right of the centre, leaving 40, and 40 * 0.01 *
    // -0.3 gives a turn rate of -0.12 radian per second.
    if (px < ws / 2 - kDeadBand)
        turnRate = (w / 2 - px - kDeadBand) * 0.01 * 0.3;
    else if (px > ws / 2 + kDeadBand)
        turnRate = (px - w / 2 - kDeadBand) * 0.01 * -0.3;
    else
        turnRate = 0;
    if (py < hs / 2 - kDeadBand)
        pitchRate = (h / 2 - py - kDeadBand) * 0.05;
    else if (py > hs / 2 + kDeadBand)
        pitchRate = -(py - h / 2 - kDeadBand) * 0.05;
    else
        pitchRate = 0;
}

// Pointer messages only update the rates and the button bits, which controlCamera reads on the
// next move. Only a key press goes on to the second switch; other messages are ignored.
void qvSystem::onKey(const InputEvent& event) {
    switch (event.message) {
        case platform::kWmMouseMove:
            onPointerMove(event.x, event.y);
            return;
        case platform::kWmLButtonDown:
            pointerButtons |= kLeftHeld;
            return;
        case platform::kWmLButtonUp:
            pointerButtons &= ~kLeftHeld;
            return;
        case platform::kWmRButtonDown:
            pointerButtons |= kRightHeld;
            return;
        case platform::kWmRButtonUp:
            pointerButtons &= ~kRightHeld;
            return;
        case platform::kWmKeyDown:
            break;
        default:
            return;
    }
    qvCamera* cam = camera();
    switch (event.key) {
        case kKeyBackspace:
            // A toggle: the next press turns the direction back. The stored speed keeps its sign,
            // as controlCamera negates a copy.
            pointerButtons ^= kReverse;
            break;
        case kKeyEscape:
        case kKeyG:
        case kKeyPad7:
            if (menuView_) menuView_->activate();
            break;
        case kKeySpace:
            // Only a request. The next controlCamera carries out the stop and clears the bit.
            pointerButtons |= kStopRequested;
            break;
        case kKeyPadPlus:
            if (cam) {
                cam->xpyramid *= 1.1f;
                cam->ypyramid *= 1.1f;
            }
            break;
        case kKeyPadMinus:
            if (cam) {
                // The factor is 1 / 1.1, so one press of minus takes back one press of plus, apart
                // from rounding.
                cam->xpyramid = static_cast<float>(cam->xpyramid * 0.9090909090909091);
                cam->ypyramid = static_cast<float>(cam->ypyramid * 0.9090909090909091);
            }
            break;
        case kKeyF2:
            cameraMode = kWalk;
            break;
        case kKeyF3:
            cameraMode = kOrbit;
            break;
        case kKeyF4:
            cameraMode = kFlight;
            break;
        case kKeyF5:
            screenshot();
            break;
        case kKeyF6:
            showStatistics();
            break;
        case kKeyF7:
            if (qvSysAppl* app = application()) app->f7Capture = !app->f7Capture;
            break;
        case kKeyF8:
            cameraKey();
            break;
        case kKeyF9:
            // While this is on, saveCameraKey adds a record in each frame.
            cameraControl().cameraRecording = !cameraControl().cameraRecording;
            break;
        default:
            break;
    }
}

// Writes the surface to a numbered picture. The clock is suspended meanwhile, so the time spent on
// the file does not count as frame time. Once the counter reaches kPhotoLimit no more pictures are
// written.
void qvSystem::screenshot() {
    suspendClock();
    int& counter = photoCounter();
    Surface* s = renderSurface();
    if (counter < kPhotoLimit && s) {
        platform::makeDirectory(platform::resolvePath(kPhotoFolder));
        char name[64];
        // Counter 7, for example, gives photo0007.tga.
        std::snprintf(name, sizeof name, "%sphoto%04d.tga", ".\\F5DIR\\", counter);
        std::FILE* f = platform::openFile(name, "wb");
        if (!f) {
            warning(name, counter);
        } else {
            const bool written = writeTga(*s, f);
            std::fclose(f);
            // The number advances only after a complete write, so a failed picture leaves its
            // number for the next try.
            if (written)
                ++counter;
            else
                warning(name, counter);
        }
    }
    resumeClock();
}

// Appends one record to the key file: the counter on a line, then the matrix rows. The recording
// switched by F9 goes to the same file, but heads its records with the total time, so the two
// kinds differ in their first line.
void qvSystem::cameraKey() {
    suspendClock();
    if (std::FILE* f = platform::openFile(kCameraKeyFile, "a")) {
        std::fprintf(f, "%d\n", cameraControl().cameraKeyCounter);
        writeMatrixRows(f, cameraMatrix());
        std::fclose(f);
        ++cameraControl().cameraKeyCounter;
    } else {
        warning(kCameraKeyFile, cameraControl().cameraKeyCounter);
    }
    resumeClock();
}

// Gathers the figures of the last frame into one text. A missing application, render context or
// camera is allowed: its figures come from defaults and the room reads "(none)".
std::string qvSystem::statisticsReport() const {
    qvSysAppl* app = application();
    const RenderContext* ctx = renderContext();
    const RenderStatistics none;
    const RenderStatistics& frame = ctx ? ctx->lastFrame() : none;
    int textured = 0;
    // A draw kind is a set of bits. All kinds with the textured bit are added up, and the faces
    // left over are reported as the untextured ones.
    for (int kind = 0; kind < kDrawKinds; ++kind)
        if (kind & kDrawKindTextured) textured += frame.arrayDraws[kind] + frame.stridedDraws[kind];
    const RasterCounters raster = rasterCounters();
    const qvCamera* cam = camera();
    const char* room = cam && cam->root && cam->root->getName() ? cam->root->getName() : "(none)";
    char text[2048];
    std::snprintf(text, sizeof text,
                  "length frame : %f\n"
                  "\tscene        : %f\n"
                  "\t\tfaces         : %f\n"
                  "\t\t\trastr        : %f\n"
                  "\tbackground   : %f\n"
                  "\tforeground   : %f\n"
                  "\tswap time    : %f\n"
                  "\tclear time   : %f\n"
                  "\tcollision    : %f\n\n"
                  "faces : %ld tex %ld gou %ld\n"
                  "masks: %ld\n\n"
                  "pixels: %ld\n\n"
                  "rastr: %ld\n\n"
                  "position: %f %f %f\n"
                  "yaw: %f \n"
                  "test info: %d \n"
                  "room %s\n"
                  "d3d tex size %d\n",
                  frameStep * 1000, treeTime, geometryTime, fillTime, static_cast<double>(backgroundTime),
                  static_cast<double>(foregroundTime), app ? static_cast<double>(app->presentTime) : 0.0,
                  app ? static_cast<double>(app->clearTime) : 0.0, collisionTime,
                  static_cast<long>(frame.faces), static_cast<long>(textured),
                  static_cast<long>(frame.faces - textured), static_cast<long>(frame.masks),
                  static_cast<long>(raster.texturedPixels), static_cast<long>(frame.spans), x, y, z,
                  yaw * 57.295780490442965, static_cast<int>(nodesVisited), room, textureMemoryCounter);
    return text;
}

void qvSystem::showStatistics() {
    const std::string text = statisticsReport();
    qvSysAppl* app = application();
    // In full screen the report goes through warning() in place of a message box.
    if (app && (app->displayFlags & kDisplayFullscreen))
        warning(text.c_str(), static_cast<long>(app->displayFlags));
    else
        platform::showMessageBox("Statistic", text);
}

// ---- pointer control

void qvSystem::orbitStep() {
    CameraControlState& st = cameraControl();
    const int p = pointerButtons, q = st.previousButtons;
    const double h = height();
    const float u = static_cast<float>(2 * turnRate);
    const float v = static_cast<float>(0.2 * pitchRate);
    // When surface and view have the same height this is the pointer's height as a fraction, plus
    // 0.05: the 20 undoes the 0.05 in onPointerMove. With h = 480 the middle gives 0.55 and the
    // bottom edge 1.05.
    const double zoom = (20 * pitchRate + 0.5 * h) / h + 0.05;
    bool dragged = false;
    // A new press records the angles and the pointer, so that the drag below starts from the
    // present view without a jump.
    if ((p & kLeftHeld) && !(q & kLeftHeld)) {
        st.savedYaw = static_cast<float>(yaw);
        st.savedPitch = static_cast<float>(pitch);
        st.yawReference = u;
        st.pitchReference = v;
    }
    if ((p & kRightHeld) && !(q & kRightHeld)) {
        const double r = std::sqrt(x * x + y * y + z * z);
        // A divisor of (nearly) 0 would make the reference meaningless.
        if (std::fabs(zoom) > kLeastZoomDivisor) st.zoomReference = static_cast<float>(r / zoom);
    }
    if ((q & kLeftHeld) && (p & kLeftHeld)) {
        // The angle is the saved one plus the pointer's travel since the press, not a sum of
        // steps, so bringing the pointer back brings the view back.
        yaw = u - st.yawReference + st.savedYaw;
        pitch = v - st.pitchReference + st.savedPitch;
        st.lastU = u;
        st.lastV = v;
        dragged = true;
    } else if ((q & kLeftHeld) && !(p & kLeftHeld)) {
        // On release the references change their meaning: from the pointer place at the press to a
        // coasting rate, taken from the travel since the last held frame. A pointer at rest on
        // release gives 0 and the camera stays put.
        st.yawReference = u - st.lastU;
        st.pitchReference = v - st.lastV;
    }
    // Coasting, from the frame of the release until the next press. The frame of a press is kept
    // out, because the references then hold pointer places and not rates.
    if (!dragged && !(p & kLeftHeld)) {
        yaw += st.yawReference * frameStep;
        pitch += st.pitchReference * frameStep;
        if (pitch > st.pitchLimit) pitch = st.pitchLimit;
        if (pitch < kPitchFloor) pitch = kPitchFloor;
    }
    // The distance comes from the present position unless the right button sets it. At yaw 0 and
    // pitch 0 the camera stands at (0, -r, 0).
    double r = std::sqrt(x * x + y * y + z * z);
    if (p & kRightHeld) r = zoom * st.zoomReference;
    x = r * std::sin(yaw) * std::cos(pitch);
    y = -r * std::cos(yaw) * std::cos(pitch);
    z = r * std::sin(pitch);
    // Must come after the tests above, which need the buttons of the call before.
    st.previousButtons = p;
}

// Left speeds up forwards, right backwards, by a factor of 2 per second: from 4, one second of
// left gives 8. With neither held the speed stays as it is. Both together do not get here, since
// controlCamera takes that as a stop.
void qvSystem::speedStep(double dt) {
    double s = speed;
    if (pointerButtons & kLeftHeld) {
        if (s > 0.9)
            s *= std::pow(2.0, dt);
        else if (s > 0)
            s = 1;
        else {
            // Against the present direction the speed falls to a quarter each second, so -8
            // becomes -2. Division alone would never reach the other sign, so anything above -1,
            // standing still included, jumps to 1.
            s /= std::pow(4.0, dt);
            if (s > -1) s = 1;
        }
    }
    if (pointerButtons & kRightHeld) {
        if (s < -0.9)
            s *= std::pow(2.0, dt);
        else if (s < 0)
            s = -1;
        else {
            s /= std::pow(4.0, dt);
            if (s < 1) s = -1;
        }
    }
    if (s > kMaxSpeed) s = kMaxSpeed;
    if (s < -kMaxSpeed) s = -kMaxSpeed;
    speed = s;
}

// Turns the button bits and rates into a new position and new angles, without regard to obstacles.
// moveCamera calls it first and tests the result afterwards.
void qvSystem::controlCamera() {
    if ((pointerButtons & kStopRequested) ||
        (pointerButtons & (kLeftHeld | kRightHeld)) == (kLeftHeld | kRightHeld)) {
        speed = turnRate = pitchRate = 0;
        // In orbit these hold the coasting rates, so the stop has to clear them as well as the
        // speed.
        cameraControl().yawReference = cameraControl().pitchReference = 0;
        // With the cursor in the middle, the next pointer message falls into the still zone and
        // does not start a new turn.
        if (qvSysAppl* app = application()) app->setCursor(width() / 2, height() / 2);
        pointerButtons &= ~kStopRequested;
        return;
    }
    if (cameraMode == kOrbit) {
        orbitStep();
        return;
    }
    if (cameraMode != kWalk && cameraMode != kFlight) return;
    const double dt = frameStep;
    speedStep(dt);
    const double s = (pointerButtons & kReverse) ? -speed : speed;
    if (cameraMode == kFlight) {
        // Turn factor: it rises to 1 as the speed nears 5 and falls again above that. A speed of 3
        // gives 0.6, 105 gives 0.5 and the top speed of 200 gives 0.025. Backward flight turns
        // with the full factor of 1.
        const double k = (s >= 0 && s < 5) ? 0.2 * s : s > 5 ? (200 - (s - 5)) * 0.005 : 1;
        // Share of pitch and bank: none up to speed 5, then a hundredth of the speed, so 50 gives
        // 0.5, and full from 100 on.
        const double m = s <= 5 ? 0 : s < 100 ? 0.01 * s : 1;
        yaw += std::sqrt(k) * turnRate * dt;
        pitch += pitchRate * dt * m * 0.05;
        // Each frame keeps 70 percent of the old roll and takes 30 percent of the target bank, so
        // the camera leans into a turn gradually and levels out when the turn ends.
        roll = 0.7 * roll + 0.3 * (-m * turnRate / 3);
        x += s * dt * -std::sin(yaw) * std::cos(pitch);
        y += s * dt * std::cos(yaw) * std::cos(pitch);
        z += s * dt * -std::sin(pitch);
        return;
    }
    yaw += turnRate * dt;
    // At yaw 0 forward is +y and strafing runs along +x. Walking leaves pitch alone; the vertical
    // pointer rate raises or lowers the camera directly.
    x += (strafeSpeed * std::cos(yaw) - s * std::sin(yaw)) * dt;
    y += (s * std::cos(yaw) + strafeSpeed * std::sin(yaw)) * dt;
    z += pitchRate * dt;
}

// ---- the move

void qvSystem::collisionResponse(qvMatrix& w, const qvMatrix& m, const NodeQuery& q) {
    if (cameraMode == kOrbit) {
        w = m;
        return;
    }
    // Cancels the part of the move that runs along the normal, so the camera slides. A move of (3,
    // -4, 0) against a wall with normal (0, 1, 0) has d = 4, and the 4 added along the normal
    // leaves (3, 0, 0). Orbit simply goes back to m.
    const float d = std::fabs(dot(w.row[3] - m.row[3], q.hitNormal));
    w = multiplyMatrix(w, translationMatrix(d * q.hitNormal.x, d * q.hitNormal.y, d * q.hitNormal.z));
}

// Moves the camera's space to the wanted place, then corrects it until the path from the old place
// is free. The space holds the working position throughout; x, y, z and cameraPoint are read back
// from it at the end.
void qvSystem::moveCamera() {
    qvCamera* cam = camera();
    if (!cam || !cameraSpace_) return;
    const double startTime = gameTime();
    // Kept from before controlCamera changes them, for an orbit move that hits something.
    const float savedYaw = static_cast<float>(yaw), savedPitch = static_cast<float>(pitch),
                savedRoll = static_cast<float>(roll);
    controlCamera();
    qvMatrix m;
    cameraSpace_->worldMatrix(m);
    // Read before the space is moved, as it is the start of the tested path.
    previousCameraPoint = m.row[3];
    // With a placed camera the space keeps the matrix it already has, and the position and angle
    // fields do not drive it.
    const qvMatrix n = (renderFlags & kRenderPlacedCamera) ? m : cameraMatrix();
    cameraSpace_->setMatrix(n, qvSpace::kAbsolute);

    NodeQuery stored;
    bool haveStored = false;
    int answer = 0;
    NodeQuery q;
    if (cam->root) {
        int attempt = 0;
        for (; attempt < kMoveAttempts; ++attempt) {
            qvMatrix w;
            cameraSpace_->worldMatrix(w);
            cameraPoint = w.row[3];
            // A fresh query for each try, so no hit or node from the last one stays in it.
            q = NodeQuery();
            q.radius = static_cast<float>(cameraRadius);
            q.start = previousCameraPoint;
            q.end = cameraPoint;
            // Asked even with collision off, since the answer also tells whether the path went
            // through a portal.
            answer = cam->root->collide(collisionOn ? kQuerySphere | kQuerySolid : 0, q);
            const qvMatrix back = inverse(q.matrix);
            // The inverse brings the hit out of the query's space into that of the motion and of
            // w. The normal is only rotated, as a direction must not pick up the translation.
            q.hitPoint = back.transformPoint(q.hitPoint);
            q.hitNormal = rotate(q.hitNormal, back);
            if (!collisionOn || !(answer & kCollideHit)) break;
            const qvVector motion = normalize(cameraPoint - previousCameraPoint);
            // From the second try on, a hit while moving almost along the surface would gain next
            // to nothing from another slide. The camera returns to its start and is lifted off the
            // surface by a tenth of its radius; with radius 20 that is 2.
            if (attempt >= 1 && std::fabs(dot(motion, q.hitNormal)) <= kAlongSurface) {
                w.row[3] = m.row[3];
                const float step = static_cast<float>(0.1 * cameraRadius);
                w = multiplyMatrix(
                    w, translationMatrix(step * q.hitNormal.x, step * q.hitNormal.y, step * q.hitNormal.z));
                cameraSpace_->setMatrix(w, qvSpace::kAbsolute);
                continue;
            }
            // The last hit answered by collisionResponse is kept for the contact calls after the
            // loop, because q is overwritten by each try.
            stored = q;
            haveStored = true;
            collisionResponse(w, m, q);
            if (cameraMode == kOrbit) {
                // The response put the old matrix back, so the angles must go back too, or the
                // next frame would start from a view that was refused.
                yaw = savedYaw;
                pitch = savedPitch;
                roll = savedRoll;
            }
            cameraSpace_->setMatrix(w, qvSpace::kAbsolute);
        }
        // No free place was found: the old position comes back while the new orientation stays.
        // Clearing the answer keeps a portal met by the refused path from changing the room.
        if (attempt == kMoveAttempts) {
            qvMatrix w;
            cameraSpace_->worldMatrix(w);
            w.row[3] = m.row[3];
            cameraSpace_->setMatrix(w, qvSpace::kAbsolute);
            answer = 0;
        }
        if ((answer & kCollidePortal) && q.reachedNode) cam->root = q.reachedNode;
    }
    // The viewer object follows the camera from room to room: it leaves its old parent before the
    // current room adopts it.
    if (viewerRef_ && cam->root) {
        viewerRef_->detach();
        cam->root->adopt(viewerRef_);
    }
    if (haveStored && stored.hitOwner) {
        static TagRecord touched;
        touched.code = kCameraTouchCode;
        // The tag is put into a copy, so onCameraContact below still receives the hit with its own
        // tag.
        NodeQuery contact = stored;
        contact.hitTag = &touched;
        onOwnerContact(stored.hitOwner, contact);
    }
    // Called on each completed move; after one without a stored hit it gets an empty query.
    onCameraContact(haveStored ? stored : NodeQuery());
    qvMatrix w;
    cameraSpace_->worldMatrix(w);
    // The collision may have changed the place, so the fields take it over. Otherwise the next
    // frame would go on from the blocked position.
    x = w.row[3].x;
    y = w.row[3].y;
    z = w.row[3].z;
    cameraPoint = w.row[3];
    collisionTime += gameTime() - startTime;
}
