// The player's side of a started world as the session wires it.
#include "game/wiring/player_session_wiring.h"

#include <cstdio>

#include "ai/rules/player_accessors.h"
#include "ai/rules/player_data.h"
#include "engine/anm_registry.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "game/app/fill_empty_hook.h"
#include "game/front_end/game_screen.h"
#include "game/links/session_game_link.h"
#include "game/session/player_session.h"
#include "game/world/game_world.h"
#include "physics/car_v.h"
#include "render/camera.h"
#include "render/mask.h"
#include "render/node.h"
#include "render/texture.h"
#include "vehicles/coupling/semitrailer_coupling.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"

namespace {

// The truck icons of the road map: a picture per heading and phase.
constexpr int kTruckHeadings = 24;
constexpr int kTruckPhases = 6;
// The numbered icons count from 1 to 8 in their file names, while the level icons below count from
// 0 to 3.
constexpr int kNumberedIcons = 8;
constexpr int kLevelIcons = 4;

// The mirror is switched on in its first state (the side mirror).
constexpr int kMirrorOn = 1;

// ---- the steps

bool playerVehicleExists() {
    return playerVehicle() != nullptr;
}

// The result of the load is dropped here; whether the truck stands in the world can be asked
// afterwards through playerVehicle.
void loadSessionPlayerTruck() {
    if (AnmRegistry* registry = gameWorldRegistry()) loadPlayerTruck(*registry, localPlayerTruckId());
}

void attachSessionViewer() {
    if (!theViewer) return;
    _Vehicle* vehicle = playerVehicle();
    // Without a loaded player's truck the viewer takes the first vehicle in the list. With no
    // vehicle at all its attachment is left as it was.
    if (!vehicle) vehicle = firstVehicle();
    if (vehicle) theViewer->attach_vehicle(vehicle);
}

// The simulation gives the viewer's player a semitrailer: the first free
// one standing ready behind the fifth wheel is coupled.
void coupleSessionSemitrailer() {
    // The truck is taken from the viewer, not from playerVehicle, so the viewer must have been
    // attached before this step can couple anything.
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    if (!vehicle || checkPlayerId(vehicle->player) == 0) return;
    GetPlayerData data;
    getPlayerData(vehicle->player, data);
    // A negative index means there is no semitrailer to couple; index 0 already names a model.
    if (data.semitrailerModel.techIndex >= 0) attachSemiTrailer(vehicle);
}

void updateSessionCargoMass() {
    sessionGameLink().updatePlayerCargoMass();
}

void setSessionSelfDriving() {
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    if (_Car_V* model = vehicle ? vehicle->physicalModel() : nullptr) model->setCommandFlags(1, 1);
}

void loadSessionRoadMapMasks(int pixelMode) {
    // False looks the names up as masks. The count of missing pictures can be dropped because
    // findSessionPictures has already written the warning.
    findSessionPictures(roadMapMaskNames(pixelMode), false);
}

void setUpSessionMirror() {
    GameWorld* room = gameWorld();
    if (!room) return;
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    // The vehicle the viewer follows comes first and the player's truck second. Both may be null,
    // and the mirror is then set up without a vehicle.
    setUpMirror(*room, vehicle ? vehicle : playerVehicle());
}

void loadSessionBackgrounds(int pixelMode) {
    findSessionPictures(backgroundNames(pixelMode), true);
    if (!findObject("splashSound")) warning("splashSound not found", 0);
}

void releaseSessionMirror() {
    forgetMirror();
}

}  // namespace

// The lookup goes from the local truck id to its registry object and from there to the vehicle. A
// negative id means no truck, while 0 is a valid id. The object's loaded pointer is read only in
// the loaded state, so callers get null while the truck is unloaded.
_Vehicle* playerVehicle() {
    AnmRegistry* registry = gameWorldRegistry();
    const int id = localPlayerTruckId();
    const AnmObject* object = registry && id >= 0 ? registry->getObject(id) : nullptr;
    if (!object || object->state != AnmObject::kLoaded) return nullptr;
    return findVehicle(object->loaded);
}

bool loadPlayerTruck(AnmRegistry& registry, int truckId) {
    AnmObject* truck = truckId >= 0 ? registry.getObject(truckId) : nullptr;
    if (!truck) return false;
    // A truck that is already loaded returns here, before anything is unloaded, so a repeated call
    // costs no other vehicle its place.
    if (truck->state == AnmObject::kLoaded) return true;
    if (_Vehicle* first = firstVehicle()) {
        const _SecondCar* car = secondCarOf(*first);
        AnmObject* object = car ? registry.getObject(car->anmId) : nullptr;
        // The unload comes before the truck's own load, since it is what frees the room. The
        // truck's own object is left out, and when the first vehicle has no second car record
        // nothing is unloaded.
        if (object && object != truck && object->state == AnmObject::kLoaded) object->unload(registry);
    }
    truck->load(registry);
    // The load may not succeed, so the answer is read from the object's state afterwards.
    return truck->state == AnmObject::kLoaded;
}

std::vector<std::string> roadMapMaskNames(int pixelMode) {
    // Mode 2 selects the 15 folders and every other value the 16 ones. The flags lie in a folder
    // without the underscore, the icons in one with it.
    const std::string flags = pixelMode == 2 ? "m15\\" : "m16\\";
    const std::string icons = pixelMode == 2 ? "m_15\\" : "m_16\\";
    std::vector<std::string> names{flags + "ic_flagw.msk", flags + "ic_flagr.msk"};
    char name[64];
    for (int heading = 0; heading < kTruckHeadings; ++heading)
        for (int phase = 0; phase < kTruckPhases; ++phase) {
            // Heading 3 and phase 2 give "I_tr_my03_2.msk"; the heading is padded to two digits,
            // the phase is not.
            std::snprintf(name, sizeof name, "I_tr_my%02d_%d.msk", heading, phase);
            names.push_back(icons + name);
        }
    names.push_back(icons + "I_tr_myc.msk");
    names.push_back(icons + "I_tr_opp.msk");
    for (const char* level : {"I_city", "I_fuel"})
        for (int i = 0; i < kLevelIcons; ++i) names.push_back(icons + level + std::to_string(i) + ".msk");
    for (const char* icon :
         {"I_gazhold", "I_debris", "I_repair", "I_tank", "I_race", "I_box", "I_trailer", "I_park"})
        names.push_back(icons + icon + ".msk");
    for (int i = 1; i <= kNumberedIcons; ++i) names.push_back(icons + "icon" + std::to_string(i) + ".msk");
    // The list holds 172 names: 2 flags, 144 truck icons, 2 marks, 8 town and fuel icons, 8
    // service icons and 8 numbered ones.
    return names;
}

std::vector<std::string> backgroundNames(int pixelMode) {
    const std::string folder = pixelMode == 2 ? "m_15\\" : "m_16\\";
    std::vector<std::string> names;
    for (const char* name : kBackgroundNames) names.push_back(folder + name);
    return names;
}

int findSessionPictures(const std::vector<std::string>& names, bool textures) {
    int missing = 0;
    const std::string* first = nullptr;
    for (const std::string& name : names) {
        if (textures) {
            Texture* t = findTexture(name.c_str());
            // Only a loaded texture that has no surface yet gets one. A texture that is known but
            // not loaded still counts as found.
            if (t && (t->flags() & kTextureLoaded) && !(t->flags() & kTextureHasSurface)) t->createSurface(2);
            if (t) continue;
        } else {
            Mask* m = findMask(name.c_str());
            if (m && (m->flags() & kMaskLoaded) && !(m->flags() & kMaskHasSurface)) m->createSurface();
            if (m) continue;
        }
        // The old count is tested before it goes up, so only the first miss is remembered. If the
        // second and fifth names are missing, the count ends at 2 and the warning names the
        // second. The pointer refers into the caller's list, which outlives this call.
        if (!missing++) first = &name;
    }
    if (missing) {
        const std::string text = std::to_string(missing) + " in-game pictures not found, the first " + *first;
        warning(text.c_str(), 0);
    }
    return missing;
}

void setUpMirror(qvSystem& world, _Vehicle* vehicle) {
    world.viewParams().nearPlane = kCockpitNearPlane;
    RearMirror& mirror = rearMirror();
    // The mirror may have no view yet; then only the world's near plane is changed here.
    if (mirror.view) mirror.view->viewParams().nearPlane = kCockpitNearPlane;
    mirror.setOwner(&world);
    mirror.attachVehicle(vehicle);
    qvMatrix cameraMatrix;
    // Without a camera space the matrix keeps its default value, and without a camera the setup
    // below gets a null root.
    if (qvSpace* space = world.cameraSpace()) space->worldMatrix(cameraMatrix);
    qvCamera* camera = world.camera();
    mirror.setup(camera ? camera->root : nullptr, cameraMatrix);
    mirror.startMonitor();
    mirror.switchOn(kMirrorOn);
    // The action monitor decides the sea afresh and waits for no room
    // switch.
    lastCameraModule = nullptr;
    roomSwitchFrame = -1;
}

void forgetMirror() {
    RearMirror& mirror = rearMirror();
    // The eye and the monitor went with the room's tasks.
    mirror.tvcam = nullptr;
    mirror.monitor = nullptr;
    mirror.vehicle = nullptr;
    // The pointers above are cleared first, so that switching off cannot reach through them to
    // tasks that are already gone.
    mirror.switchOff(1);
    mirror.setOwner(nullptr);
}

void placeSessionView(const qvMatrix* camera, const char* module, const char* roomName) {
    GameWorld* room = gameWorld();
    if (!room) return;
    // The room is switched before the camera is placed, and only when both names are given. A null
    // camera then leaves the view where it is.
    if (module && roomName) room->switchRoom(module, roomName);
    if (!camera) return;
    room->startMatrix = *camera;
    if (qvSpace* space = room->cameraSpace()) space->setMatrix(*camera, qvSpace::kAbsolute);
    room->setFromMatrix(*camera);
}

// A part that wants its own step must install it before this call, because filled entries are
// kept. uninstallSessionWiring replaces the whole table, after which the steps have to be
// installed again.
void installPlayerSessionWiring() {
    PlayerSessionSteps& p = playerSessionSteps();
    fillEmptyHook(&PlayerSessionSteps::playerVehicleExists, p, playerVehicleExists);
    fillEmptyHook(&PlayerSessionSteps::loadPlayerTruck, p, loadSessionPlayerTruck);
    fillEmptyHook(&PlayerSessionSteps::attachViewer, p, attachSessionViewer);
    fillEmptyHook(&PlayerSessionSteps::coupleSemitrailer, p, coupleSessionSemitrailer);
    fillEmptyHook(&PlayerSessionSteps::updateCargoMass, p, updateSessionCargoMass);
    fillEmptyHook(&PlayerSessionSteps::setSelfDriving, p, setSessionSelfDriving);
    fillEmptyHook(&PlayerSessionSteps::loadRoadMapMasks, p, loadSessionRoadMapMasks);
    fillEmptyHook(&PlayerSessionSteps::setUpMirror, p, setUpSessionMirror);
    fillEmptyHook(&PlayerSessionSteps::loadBackgrounds, p, loadSessionBackgrounds);
    fillEmptyHook(&PlayerSessionSteps::releaseMirror, p, releaseSessionMirror);
}
