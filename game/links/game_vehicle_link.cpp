// The vehicles' questions to the game.
#include "game/links/game_vehicle_link.h"

#include "ai/rules/hits.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "effects/blast_processes.h"
#include "effects/particle_system.h"
#include "effects/sort_node.h"
#include "effects/spawners.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/hud/cab_view.h"
#include "game/hud/hud_link.h"
#include "game/hud/pager.h"
#include "game/session/game_session.h"
#include "game/session/player_vehicle_state.h"
#include "game/session/session_links.h"
#include "game/session/world_objects.h"
#include "game/session/world_start.h"
#include "game/world/game_world.h"
#include "game/world/vehicle_wiring.h"
#include "moving/roadside_kinds.h"
#include "physics/scaled_sound.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "viewer/jump_to_event.h"
#include "viewer/rear_mirror.h"
#include "viewer/viewer.h"

namespace {

// The two copy loops below index the truck's equipment by the record's entry count. Were the sizes
// to differ, they would run past the equipment or leave some of it out.
static_assert(kResourceSlots == kTruckRecordEntries, "the truck record is the truck's equipment");

// A grit puff: ten emitters, a seventh of the size, two greys (greener on
// grass).
constexpr int kGritEmitters = 10;
constexpr float kGritStrengthDivisor = 7.0f;
// Both colour lists must keep two entries, since spawnZeroParticles passes the count 2 whichever
// list it picks.
constexpr uint32_t kGritColours[2] = {0xFF1E1E1E, 0xFF646464};
constexpr uint32_t kGreenGritColours[2] = {0xFF1E1E1E, 0xFF323C1E};
constexpr const char* kGritMaterial = "zero";

// The vehicles have one notice of a tanker's explosion; the explosion knows
// the vehicle as the effects see it.
TankBlastNotify theTankNotify = nullptr;

// The effects report a blast by the vehicle's effect view, while the notice wants the vehicle. The
// view is a member of its vehicle, so comparing addresses along the vehicle list finds the owner.
// If no listed vehicle has that view, the notice is still given, with a null vehicle. Without a
// notice the answer is 0.
int relayTankBlast(const qvVector& point, int status, EffectVehicle* view) {
    if (!theTankNotify) return 0;
    _Vehicle* vehicle = nullptr;
    for (_Vehicle* v = firstVehicle(); v && !vehicle; v = nextVehicle(v))
        if (&v->effectView == view) vehicle = v;
    return theTankNotify(point, status, vehicle);
}

// The record keeps ownership of the truck; the pointer is only for use at once. It is null for no
// player, a player without a record and a record without a truck.
VehicleInstance* playerTruck(PlayerId player) {
    AI_Player* record = player == noPlayer() ? nullptr : findPlayerRecord(player);
    return record ? record->truck.get() : nullptr;
}

}  // namespace

// The camera, clock, frame count and background come from the room given here, whereas the
// options, session and viewer are read from the game's globals.
GameVehicleLink::GameVehicleLink(GameWorld& room) : room_(room) {}

GameVehicleLink::~GameVehicleLink() = default;

void GameVehicleLink::playShieldSound(float volume) {
    // The cast checks nothing, so the node kept as the shield sound has to be a sound source.
    setSoundVolumeScaled(static_cast<SoundSource*>(vehicleGlobalNodes.shieldSound), volume);
}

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
    // A replay is not a solo game, even when the network role is single.
    return !replaying() && gameOptions().networkRole == kRoleSingle;
}

bool GameVehicleLink::objectHasSwitch(int objectId) {
    return getObjectSwitch(objectId) != nullptr;
}

bool GameVehicleLink::replaying() {
    const int mode = gameOptions().recordingMode;
    return replayMode(mode);
}

double GameVehicleLink::replaySpeed() {
    // Outside a replay the history's speed is ignored and time runs at 1.0.
    return replaying() ? room_.history.replaySpeed : 1.0;
}

long GameVehicleLink::frameNumber() {
    return room_.tasks().frameCounter();
}

double GameVehicleLink::roomClock() {
    return room_.totalTime;
}

qvGroup* GameVehicleLink::backgroundGroup() {
    // The checked cast gives null both when there is no background and when it is not a group.
    return dynamic_cast<qvGroup*>(room_.backgroundObject);
}

bool GameVehicleLink::roadPlaceAt(qvNode* room, const qvVector& point, PositionId& out) {
    const char* name = room ? room->getName() : nullptr;
    // Roads are looked up by the room's name, so a missing or nameless room ends the search and
    // leaves the place unwritten.
    if (!name) return false;
    qvNode* roadRoom = nullptr;
    // The road's room is required by the call but not passed on; a result other than 0 means a
    // place was found.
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

int GameVehicleLink::statValue(int index) {
    const SessionState& s = session();
    // Taken from the array itself, so the range check follows if its size changes. An index of -1,
    // or one equal to the count, reads as 0.
    constexpr int count = static_cast<int>(sizeof s.stat / sizeof s.stat[0]);
    return index >= 0 && index < count ? s.stat[index] : 0;
}

bool GameVehicleLink::roadViewOn() {
    return truckSwitches().roadView;
}

bool GameVehicleLink::viewerExists() {
    return theViewer != nullptr;
}

bool GameVehicleLink::startLightFlag() {
    // The flag is a bit of the viewer's options; without a viewer it reads as off.
    return theViewer && (theViewer->options & kViewerStartLightHolds) != 0;
}

_Traffic_Light* GameVehicleLink::viewerStartLight() {
    return race_light;
}

void GameVehicleLink::keepStartLight(_Traffic_Light* light) {
    // One light is held for the whole game: a new one replaces the last, and null makes
    // viewerStartLight answer that there is none.
    race_light = light;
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
    // The rear mirror follows the viewer's vehicle.
    if (vehicle && theViewer) {
        // Both move together, or the mirror would go on showing the view from the previous
        // vehicle. A null vehicle changes neither, so this cannot be used to detach.
        theViewer->attach_vehicle(vehicle);
        rearMirror().attachVehicle(vehicle);
    }
}

int32_t GameVehicleLink::replayOwnTruckId() {
    return replayedPlayerTruckId();
}

int32_t GameVehicleLink::addVehicleOrCopterObject(AnmRegistry& registry, int32_t id, const char* module,
                                                  const char* room, const char* model, const qvMatrix& matrix,
                                                  int32_t netId) {
    // Another station's copy takes the owner's net id as its parameter.
    return registerNetworkObject(registry, id, module, room, model, matrix, netId);
}

int GameVehicleLink::techIndexOfObjectClass(int aoNumber) {
    return numberTechFromAO(aoNumber);
}

void GameVehicleLink::startTankBlast(_Vehicle* vehicle, TankBlastNotify notify) {
    if (!vehicle) return;
    // The notice is stored before the blast starts, because relayTankBlast reads it from there and
    // answers 0 without one. Each new blast replaces it for all vehicles.
    theTankNotify = notify;
    ::startTankBlast(&vehicle->effectView, relayTankBlast);
}

void GameVehicleLink::spawnSparks(const qvVector& point, const qvVector& direction) {
    ::spawnSparks(point, direction, true);
}

void GameVehicleLink::spawnZeroParticles(const qvVector& point, const qvVector& direction, float size,
                                         bool colourFlag) {
    // The size is scaled down before it reaches the emitters: 3.5 becomes 0.5. The flag chooses
    // the greener pair of colours.
    startParticleBurst(&room_, kGritMaterial, kGritEmitters, point, direction, size / kGritStrengthDivisor,
                       colourFlag ? kGreenGritColours : kGritColours, 2, false);
}

void GameVehicleLink::spawnBlow(const qvVector& point) {
    ::spawnBlow(point);
}

void GameVehicleLink::triggerMine(void* mine) {
    // The mine's type is unknown here and the pointer goes on as it came. With no hook installed
    // the call does nothing.
    if (auto trigger = gameHooks().triggerMine) trigger(mine);
}

void GameVehicleLink::showGlow(qvObjectRef* light) {
    // The glow hangs under the sort node found by name in the foreground. Without a foreground,
    // that node or a light, nothing is shown.
    qvNode* sortNode = room_.foregroundObject ? findNodeIn(room_.foregroundObject, kSortNodeName) : nullptr;
    if (!light || !sortNode) return;
    sortNode->pushChild(0, light);
}

void GameVehicleLink::copyPlayerTruckRecord(PlayerId player, TruckRecordEntry entries[kTruckRecordEntries]) {
    const VehicleInstance* truck = playerTruck(player);
    // With no truck the entries stay as the caller left them, so they should hold usable values
    // beforehand.
    if (!truck) return;
    for (int i = 0; i < kTruckRecordEntries; ++i) {
        // The level goes into the flag and the factor into the value; storePlayerTruckRecord
        // undoes the same pairing, so the two must change together.
        entries[i].flag = truck->equipment[static_cast<size_t>(i)].level;
        entries[i].value = truck->equipment[static_cast<size_t>(i)].factor;
    }
}

void GameVehicleLink::storePlayerTruckRecord(PlayerId player,
                                             const TruckRecordEntry entries[kTruckRecordEntries]) {
    VehicleInstance* truck = playerTruck(player);
    // A record for a player without a truck is dropped; no truck is made to hold it.
    if (!truck) return;
    for (int i = 0; i < kTruckRecordEntries; ++i) {
        truck->equipment[static_cast<size_t>(i)].level = entries[i].flag;
        truck->equipment[static_cast<size_t>(i)].factor = entries[i].value;
    }
}

void GameVehicleLink::hitPlayer(PlayerId player, float amount, int index) {
    // Hits on nobody, or on a player the list does not know, stop here, before the rules see them.
    if (player == noPlayer() || !findPlayerRecord(player)) return;
    ::hitPlayer(player, amount, index);
}

void GameVehicleLink::readDashboard() {
    // The cab view exists only at times, so each of the three cab calls asks for the current one
    // and does nothing without it.
    if (CabView* cab = currentCabView()) cab->readDashboard(&room_);
}

void GameVehicleLink::cabLeave() {
    if (CabView* cab = currentCabView()) cab->close();
}

void GameVehicleLink::cabUnload() {
    // Unloading only resets the cab's motion and leaves the view open, unlike cabLeave, which
    // closes it.
    if (CabView* cab = currentCabView()) cab->resetCabMotion();
}

void GameVehicleLink::applyPlayerVehicleState(_Vehicle& vehicle) {
    ::applyPlayerVehicleState(vehicle);
}
