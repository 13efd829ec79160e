// The vehicles' questions to the game.
#include "game/game_vehicle_link.h"

#include "game/cab_view.h"
#include "game/game_options.h"
#include "game/game_session.h"
#include "game/game_world.h"
#include "game/hud_link.h"
#include "game/pager.h"
#include "game/session_links.h"
#include "game/vehicle_wiring.h"
#include "game/world_objects.h"
#include "moving/roadside_kinds.h"
#include "render/node.h"
#include "viewer/jump_to_event.h"
#include "viewer/viewer.h"

// Answers the vehicles' questions by reading the game's state at the moment of each call; the one
// thing stored through these methods is the start light's pointer. Camera, clock and replay speed
// come from the world room, session kind from the game options, and viewer answers through
// theViewer, with null or false when there is no viewer. The cab calls go to the current cab view
// and do nothing when none exists.
_Vehicle* GameVehicleLink::followedVehicle() {
    return theViewer ? theViewer->liveVehicle() : nullptr;
}

qvVector GameVehicleLink::cameraPosition() {
    return room_.cameraPoint;
}

qvVector GameVehicleLink::previousCameraPosition() {
    return room_.previousCameraPoint;
}

// The leading :: picks the game's free function of the same name; without it the method would call
// itself without end. The start light, police and add-object calls below rely on the same
// qualification.
void GameVehicleLink::pagerPrint(const char* text) {
    ::pagerPrint(text);
}

// A replay is not a solo game, even when the network role is single.
bool GameVehicleLink::soloGame() {
    return !replaying() && gameOptions().networkRole == kRoleSingle;
}

bool GameVehicleLink::objectHasSwitch(int objectId) {
    return getObjectSwitch(objectId) != nullptr;
}

bool GameVehicleLink::replaying() {
    const int mode = gameOptions().recordingMode;
    return mode == kRecordReplay || mode == kRecordDemoReplay;
}

// Outside a replay the factor is 1.0, whatever speed the history still holds.
double GameVehicleLink::replaySpeed() {
    return replaying() ? room_.history.replaySpeed : 1.0;
}

long GameVehicleLink::frameNumber() {
    return room_.tasks().frameCounter();
}

double GameVehicleLink::roomClock() {
    return room_.totalTime;
}

// Gives null both when the room has no background and when the background is not a group.
qvGroup* GameVehicleLink::backgroundGroup() {
    return dynamic_cast<qvGroup*>(room_.backgroundObject);
}

// The road is looked up by the room's name, so a null or unnamed room gives false at once. The
// road's own room is found too but dropped here.
bool GameVehicleLink::roadPlaceAt(qvNode* room, const qvVector& point, PositionId& out) {
    const char* name = room ? room->getName() : nullptr;
    if (!name) return false;
    qvNode* roadRoom = nullptr;
    return findLocalRoad(name, &point, &roadRoom, &out, 0) != 0;
}

void GameVehicleLink::clearLastOffence() {
    offenceNoticed = false;
}

int GameVehicleLink::recordingMode() {
    return gameOptions().recordingMode;
}

int GameVehicleLink::networkRole() {
    return gameOptions().networkRole;
}

// The bound follows the array's size: with 10 entries, indices 0 to 9 are read and -1 or 10 gives
// 0.
int GameVehicleLink::statValue(int index) {
    const SessionState& s = session();
    constexpr int count = static_cast<int>(sizeof s.stat / sizeof s.stat[0]);
    return index >= 0 && index < count ? s.stat[index] : 0;
}

bool GameVehicleLink::viewerExists() {
    return theViewer != nullptr;
}

bool GameVehicleLink::startLightFlag() {
    return theViewer && (theViewer->options & kViewerStartLightHolds) != 0;
}

_Traffic_Light* GameVehicleLink::viewerStartLight() {
    return startLight_;
}

// Keeps the bare pointer for viewerStartLight and takes no ownership; passing null clears it.
void GameVehicleLink::keepStartLight(_Traffic_Light* light) {
    startLight_ = light;
}

void GameVehicleLink::onStartLightGreen() {
    ::onStartLightGreen();
}

void GameVehicleLink::policeEvent(int code) {
    ::policeEvent(code);
}

void GameVehicleLink::setFineMessage(int limit, int speed) {
    noteFineMessage(limit, speed);
}

void GameVehicleLink::attachViewer(_Vehicle* vehicle) {
    // The rear mirror follows the viewer's vehicle once the mirror is
    // wired to the session.
    if (vehicle && theViewer) theViewer->attach_vehicle(vehicle);
}

int32_t GameVehicleLink::replayOwnTruckId() {
    return replayedPlayerTruckId();
}

void GameVehicleLink::addVehicleOrCopterObject(AnmRegistry& registry, int32_t id, const char* module,
                                               const char* room, const char* model, const qvMatrix& matrix,
                                               int32_t netId) {
    // Another station's copy takes the owner's net id as its parameter.
    ::addVehicleOrCopterObject(registry, id, module, room, model, matrix, netId);
}

int GameVehicleLink::techIndexOfObjectClass(int aoNumber) {
    return numberTechFromAO(aoNumber);
}

void GameVehicleLink::readDashboard() {
    if (CabView* cab = currentCabView()) cab->readDashboard(&room_);
}

// Closing also drops the cab's nodes, whereas cabUnload only puts the head and look motion back to
// rest.
void GameVehicleLink::cabLeave() {
    if (CabView* cab = currentCabView()) cab->close();
}

void GameVehicleLink::cabUnload() {
    if (CabView* cab = currentCabView()) cab->resetCabMotion();
}
