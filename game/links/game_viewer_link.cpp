// The player viewer's questions to the game.
#include "game/links/game_viewer_link.h"

#include "engine/control.h"
#include "engine/sys_appl.h"
#include "game/app/force_slots.h"
#include "game/app/game_options.h"
#include "game/app/vehicle_sound_set.h"
#include "game/front_end/game_screen.h"
#include "game/hud/cab_view.h"
#include "game/hud/pager.h"
#include "game/in_game/wheel_screen.h"
#include "game/session/game_session.h"
#include "game/world/game_world.h"
#include "game/world/world_event_dispatch.h"
#include "physics/scaled_sound.h"
#include "render/camera.h"
#include "render/font.h"
#include "render/surface.h"
#include "vehicles/traffic/start_light.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "viewer/ffb_effects.h"

namespace {
// The screen before the application has one.
constexpr int kDefaultScreenWidth = 640;
constexpr int kDefaultScreenHeight = 480;
}  // namespace

double GameViewerLink::gameTime() {
    return room_.totalTime;
}

double GameViewerLink::frameLength() {
    return room_.frameStep;
}

int GameViewerLink::frameNumber() {
    return room_.tasks().frameCounter();
}

FrameStatistics GameViewerLink::frameStatistics() {
    return frameStatisticsOf(frameLength());
}

const Font* GameViewerLink::defaultFont() {
    return defaultControlFont();
}

// False both when the viewer holds no light and when the light it holds has reached the finished
// state; each other state counts as running.
bool GameViewerLink::startLightRunning() {
    const _Traffic_Light* light = vehicleGameLink().viewerStartLight();
    return light && light->state != kStartLightFinished;
}

int GameViewerLink::outsideViewSetting() {
    return gameOptions().vmodeOption;
}

void GameViewerLink::setOutsideViewSetting(int mode) {
    gameOptions().vmodeOption = mode;
}

int GameViewerLink::arcadeMode() {
    return gameOptions().arcadeOption;
}

void GameViewerLink::setPursuitLevel(_Vehicle* vehicle, int level) {
    // The pointer goes through findVehicle() before it is used, and a vehicle that is not found
    // leaves the call without effect.
    if (_Vehicle* v = findVehicle(vehicle)) v->pursuitLevel = level;
}

// The result says whether kind and value mean anything. A vehicle that is not found gives false
// and leaves both as the caller had them; otherwise the collision report goes into both, and a
// kind of 0 means no violation.
bool GameViewerLink::vehicleViolation(_Vehicle* vehicle, int& kind, float& value) {
    const _Vehicle* v = findVehicle(vehicle);
    if (!v) return false;
    v->getCollisionReport(&kind, &value);
    return kind != 0;
}

void GameViewerLink::drawText(int x, int y, int colour, const char* text) {
    // The cast gives null both for a room without a surface and for a surface of another type, and
    // the text is then left out.
    auto* surface = dynamic_cast<Surface*>(room_.surface());
    if (surface && text) drawString(*surface, x, y, defaultFont(), text, colour, false);
}

qvMatrix GameViewerLink::roomCameraMatrix() {
    return room_.cameraMatrix();
}

qvNode* GameViewerLink::roomCameraRoom() {
    qvCamera* camera = room_.camera();
    return camera ? camera->root : nullptr;
}

void GameViewerLink::placeCamera(qvNode* room, const qvMatrix& matrix) {
    room_.placeCamera(room, matrix);
}

SurfaceRect GameViewerLink::viewRect() {
    return room_.getSurfaceRect();
}

void GameViewerLink::setViewRect(const SurfaceRect& rect) {
    room_.setRect(rect);
}

int GameViewerLink::screenWidth() {
    const qvSysAppl* app = application();
    return app ? app->width : kDefaultScreenWidth;
}

int GameViewerLink::screenHeight() {
    const qvSysAppl* app = application();
    return app ? app->height : kDefaultScreenHeight;
}

void GameViewerLink::centreCursor() {
    // Whole-number halves: a 1024 by 768 screen puts the cursor at 512, 384. Without an
    // application nothing happens.
    if (qvSysAppl* app = application()) app->setCursor(app->width / 2, app->height / 2);
}

qvView* GameViewerLink::baseView() {
    qvSysAppl* app = application();
    return app ? app->baseView : nullptr;
}

qvView3D* GameViewerLink::worldView() {
    return &room_;
}

// True only when the view was handed to the application; a null view or no application gives false
// and changes nothing.
bool GameViewerLink::addMirrorView(qvView* view) {
    qvSysAppl* app = application();
    if (!app || !view) return false;
    app->addView(view);
    return true;
}

int GameViewerLink::displayModeCode() {
    // The leading :: picks the free function. Without it the name would find this method first,
    // which would then call itself without end.
    return ::displayModeCode();
}

int GameViewerLink::displayPixelMode() {
    return ::displayPixelMode();
}

int GameViewerLink::sessionRole() {
    return gameOptions().networkRole;
}

int GameViewerLink::textureClass() {
    // Any play has a class; the accelerator level says which.
    const int level = session().texture.acceleratorLevel;
    // Zero and negative levels are reported as class 1, so callers get at least 1: level 0 gives
    // 1, level 3 gives 3.
    return level > 0 ? level : 1;
}

bool GameViewerLink::gameWorldActive() {
    const qvSysAppl* app = application();
    return app && app->activeView == &room_;
}

void GameViewerLink::cabDropNodes() {
    // The cab view is looked up anew in each of these calls and not kept in the link, since it may
    // not exist yet.
    if (CabView* cab = currentCabView()) cab->dropCabNodes();
}

void GameViewerLink::cabMakeNodes(_Vehicle* vehicle) {
    if (CabView* cab = currentCabView()) cab->makeCabNodes(vehicle);
}

float GameViewerLink::cabUpdateHeadTurn() {
    CabView* cab = currentCabView();
    // Unlike cabHeadTurn(), which reads the stored angle, this runs the cab view's own step for
    // the turn, so the two cannot stand in for each other.
    return cab ? cab->makeWz() : 0.0f;
}

float GameViewerLink::cabHeadTurn() {
    CabView* cab = currentCabView();
    return cab ? cab->motion().headTurn() : 0.0f;
}

void GameViewerLink::setCabHeadTurn(float angle) {
    if (CabView* cab = currentCabView()) cab->motion().setHeadTurn(angle);
}

qvMatrix GameViewerLink::cabViewMatrix() {
    CabView* cab = currentCabView();
    return cab ? cab->cabViewMatrix(0) : qvMatrix();
}

float* GameViewerLink::cabHeadMotion() {
    CabView* cab = currentCabView();
    // The caller gets a pointer to live values, not a copy. It changes target when a cab view
    // appears or goes, so ask for it again instead of keeping it; what was written to the link's
    // own pair is not carried over.
    return cab ? cab->motion().headMotion() : headMotion_;
}

void GameViewerLink::stepCabMotion() {
    if (CabView* cab = currentCabView()) cab->cabChan();
}

void GameViewerLink::pagerPrint(const char* text) {
    ::pagerPrint(text);
}

int GameViewerLink::dispatchWorldEvent(const TagRecord* event) {
    return ::dispatchWorldEvent(event);
}

void GameViewerLink::playVehicleSound(_Vehicle* vehicle, const char* role, float volume) {
    (void)vehicle;
    // Only the role picks the sound, so vehicles share one source per role. The cast is unchecked:
    // a role has to name a SoundSource.
    playSoundScaled(static_cast<SoundSource*>(vehicleSoundByName(role)), volume);
}

DrivingForces GameViewerLink::drivingForces() {
    return drivingForcesOf(forceSlots);
}

DrivingForces drivingForcesOf(FfbEffect* const (&slots)[kForceSlots]) {
    // The slots hold the off-road rumble first; the viewer's order starts
    // with the centring spring.
    DrivingForces f;
    f.centre = dynamic_cast<cFFBEF_ToCenter*>(slots[1]);
    f.resist = dynamic_cast<cFFBEF_ResistOnMove*>(slots[2]);
    // Slots 3 and 4 hold the same effect type, so the casts cannot tell drift from steering
    // damage. Only the slot number keeps them apart, and whoever fills the slots must keep to it.
    f.drift = dynamic_cast<cFFBEF_Constant*>(slots[3]);
    f.steerDamage = dynamic_cast<cFFBEF_Constant*>(slots[4]);
    f.offRoad = dynamic_cast<cFFBEF_offRoad*>(slots[0]);
    f.bounce = dynamic_cast<cFFBEF_bounce*>(slots[5]);
    return f;
}

int GameViewerLink::wheelSensitivity() {
    return wheelScreenSensitivity();
}

int GameViewerLink::wheelPower() {
    return wheelScreenCentring();
}

int GameViewerLink::automaticGearbox() {
    return wheelScreenAutoGear();
}
