// The vehicles' questions to the game.
#include "game/game_vehicle_link.h"

#include "game/cab_view.h"
#include "game/game_options.h"
#include "game/game_world.h"
#include "game/pager.h"
#include "game/world_objects.h"
#include "render/node.h"
#include "viewer/jump_to_event.h"
#include "viewer/viewer.h"

_Vehicle* GameVehicleLink::followedVehicle() {
    return theViewer ? theViewer->liveVehicle() : nullptr;
}

qvVector GameVehicleLink::cameraPosition() {
    return room_.cameraPoint;
}

qvVector GameVehicleLink::previousCameraPosition() {
    return room_.previousCameraPoint;
}

void GameVehicleLink::pagerPrint(const char* text) {
    ::pagerPrint(text);
}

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

double GameVehicleLink::replaySpeed() {
    return replaying() ? room_.history.replaySpeed : 1.0;
}

long GameVehicleLink::frameNumber() {
    return room_.tasks().frameCounter();
}

double GameVehicleLink::roomClock() {
    return room_.totalTime;
}

qvGroup* GameVehicleLink::backgroundGroup() {
    return dynamic_cast<qvGroup*>(room_.backgroundObject);
}

bool GameVehicleLink::roadPlaceAt(qvNode* room, const qvVector& point, PositionId& out) {
    const char* name = room ? room->getName() : nullptr;
    if (!name) return false;
    qvNode* roadRoom = nullptr;
    return findLocalRoad(name, &point, &roadRoom, &out, 0) != 0;
}

void GameVehicleLink::readDashboard() {
    if (CabView* cab = currentCabView()) cab->readDashboard(&room_);
}

void GameVehicleLink::cabLeave() {
    if (CabView* cab = currentCabView()) cab->close();
}

void GameVehicleLink::cabUnload() {
    if (CabView* cab = currentCabView()) cab->resetCabMotion();
}
