// The effects' questions to the game and its world room.
#include "game/links/room_effects_link.h"

#include <algorithm>
#include <cmath>

#include "engine/ini.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/session/game_session.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "physics/car_v.h"
#include "render/camera.h"
#include "render/surface.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

// The followed vehicle while the player's viewer has one.
_Vehicle* viewedVehicle() {
    return theViewer ? theViewer->liveVehicle() : nullptr;
}

}  // namespace

double headingOfCamera(const qvMatrix& camera) {
    const qvVector& forward = camera.row[1];
    if (forward.x == 0 && forward.y == 0) return 0;
    return std::atan2(-static_cast<double>(forward.x), static_cast<double>(forward.y));
}

// The room's camera is the viewer: the player's viewer places it every
// frame (cab or chase camera), the engine's free camera before that.
qvVector RoomEffectsLink::viewerPosition() {
    return viewerMatrix().row[3];
}

double RoomEffectsLink::viewerHeading() {
    return headingOfCamera(viewerMatrix());
}

qvMatrix RoomEffectsLink::viewerMatrix() {
    GameWorld* room = gameWorld();
    return room ? room->cameraMatrix() : qvMatrix();
}

bool RoomEffectsLink::followedVehicle(EffectViewerVehicle& out) {
    _Vehicle* vehicle = viewedVehicle();
    if (!vehicle) return false;
    out = EffectViewerVehicle{};
    out.velocity = vehicle->V;
    out.body = vehicle->getM();
    qvNode* room = vehicle->getRoom();
    out.module = room ? room->module : nullptr;
    const _Car_V* model = vehicle->physicalModel();
    const int wheels = model ? std::min(model->wheelsInUse(), kEffectViewerWheels) : 0;
    out.wheelCount = wheels;
    for (int i = 0; i < wheels; ++i) {
        out.wheelPositions[i] = model->wheelPoint[i];
        out.wheelOnGround[i] = model->wheel[i].onGround != 0;
    }
    return true;
}

bool RoomEffectsLink::outsideView() {
    // Without the player's viewer the free camera looks from outside.
    return !theViewer || theViewer->outside_mode != 0;
}

int RoomEffectsLink::recordingMode() {
    return gameOptions().recordingMode;
}

int RoomEffectsLink::networkRole() {
    return gameOptions().networkRole;
}

int RoomEffectsLink::replayMode() {
    // 2 while a recording is replayed; the terrain-height mode of replica
    // shadows (1) is not a setting of this game.
    return gameOptions().recordingMode == kRecordReplay ? kRecordReplay : 0;
}

uint32_t RoomEffectsLink::coverFlag() {
    return static_cast<uint32_t>(worldEventState().coveredThisFrame);
}

uint32_t RoomEffectsLink::worldFreezeFlag() {
    // No world event of this game freezes the world's effects.
    return 0;
}

EffectSettings RoomEffectsLink::gameSettings() {
    EffectSettings s;
    s.grf = static_cast<int16_t>(std::clamp(readIniInt("EFFECTS", "grf", 100, kTruckIni), 0, 100));
    s.dtl = static_cast<int16_t>(std::clamp(readIniInt("EFFECTS", "dtl", 100, kTruckIni), 0, 100));
    return s;
}

int RoomEffectsLink::textureClass() {
    // Any play has a class; the accelerator level says which.
    const int level = session().texture.acceleratorLevel;
    return level > 0 ? level : 1;
}

bool RoomEffectsLink::networkWorld() {
    return networkGame();
}

EventPacket* RoomEffectsLink::outgoingEventPacket() {
    GameWorld* room = gameWorld();
    return room ? &room->framePacket : nullptr;
}

qvModule* RoomEffectsLink::findModule(const char* name) {
    GameWorld* room = gameWorld();
    return room && name ? room->findModule(name) : nullptr;
}

qvModule* RoomEffectsLink::baseModule() {
    GameWorld* room = gameWorld();
    return room ? room->baseModule() : nullptr;
}

qvNode* RoomEffectsLink::foregroundNode() {
    GameWorld* room = gameWorld();
    return room ? room->foregroundObject : nullptr;
}

qvNode* RoomEffectsLink::backgroundNode() {
    GameWorld* room = gameWorld();
    return room ? room->backgroundObject : nullptr;
}

RenderContext* RoomEffectsLink::roomRenderContext() {
    GameWorld* room = gameWorld();
    return room ? room->renderContext() : nullptr;
}

qvNode* RoomEffectsLink::cameraRoom() {
    GameWorld* room = gameWorld();
    qvCamera* camera = room ? room->camera() : nullptr;
    return camera ? camera->root : nullptr;
}

Palette* RoomEffectsLink::surfacePalette() {
    GameWorld* room = gameWorld();
    auto* surface = room ? dynamic_cast<Surface*>(room->surface()) : nullptr;
    return surface ? surface->palette() : nullptr;
}

float RoomEffectsLink::cameraViewAngle() {
    GameWorld* room = gameWorld();
    qvCamera* camera = room ? room->camera() : nullptr;
    if (!camera || !(camera->xpyramid > 0)) return kDefaultViewAngle;
    return static_cast<float>(camera->fovAngle());
}

bool RoomEffectsLink::deviceIdentifier(uint32_t&, uint32_t&) {
    // The OpenGL device names no PCI vendor and device numbers.
    return false;
}
