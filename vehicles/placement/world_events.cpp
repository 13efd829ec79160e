// The world's side of the simulation's player messages.
#include "vehicles/placement/world_events.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "ai/rules/driving.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/player_accessors.h"
#include "ai/rules/player_data.h"
#include "ai/rules/present_data.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/present_record.h"
#include "ai/world/road_geometry.h"
#include "ai/world/world_registries.h"
#include "engine/anm_registry.h"
#include "net/net_hooks.h"
#include "physics/fatal_report.h"
#include "platform/crt.h"
#include "render/overlay.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/anm_obj_store.h"
#include "vehicles/placement/module_name.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/race_lanes.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

// Turns the simulation's messages about players and presents into objects created, moved and
// deleted in the world room's registry, and passes race news on to the screen. `onWorldEvent` and
// `onPresentEvent` choose the handler and answer -1 until `installWorldEventGame` has supplied a
// registry. That registry and the optional callbacks are shared through `theGame`, and each
// callback is tested before it is called. For a new player the announcement must come first,
// because it creates the object and gives the player the id by which later messages find it.
constexpr int kEventPreferredLanes = 4;
constexpr const char* kNoFreeTruckNumber = "Not found free anm index: a player without a truck";
constexpr int32_t kNewsShowsLicences = 0x1;

// A present shown by a roadside object: fuel, a container or a parked car.
// A mission's class (0x60) holds the container's bit beside the
// semitrailer's, but a mission is a semitrailer with its cargo.
bool roadsidePresent(uint32_t flags) {
    const uint32_t presentClass = flags & kPresentClassMask;
    return presentClass == kPresentClassFuel || presentClass == kPresentClassContainer ||
           presentClass == kPresentClassParked;
}

// Race news comes as a race result or as a delivery report; the figures
// read here lie at the same places in both.
static_assert(offsetof(RaceResult, bonusCount) == offsetof(DeliveryReport, bonusCount));
static_assert(offsetof(RaceResult, licences) == offsetof(DeliveryReport, licences));
static_assert(offsetof(RaceResult, licenceTime) == offsetof(DeliveryReport, licenceTime));
static_assert(offsetof(RaceResult, integrity) == offsetof(DeliveryReport, integrity));
static_assert(offsetof(RaceResult, price) == offsetof(DeliveryReport, price));
static_assert(offsetof(RaceResult, loss) == offsetof(DeliveryReport, loss));

WorldEventGame theGame;
// The next number to try for a new player's truck; it wraps round at `kPlayerTruckIds`, so a
// number may come up again while it is still in use.
int truckCounter = 0;
int localTruckId = -1;

PlayerId currentPlayer() {
    GameLink* link = gameLink();
    return link ? link->currentPlayerId() : noPlayer();
}

const AI_Player* recordOf(PlayerId player) {
    return findPlayerRecord(player);
}

// A figure for the screen: truncated, within the range of an int (NaN 0).
int figure(double x) {
    if (!(x == x)) return 0;
    const double t = std::trunc(x);
    // The limits are tested before the cast because converting a double outside the range of an
    // int is undefined: 3e9 gives 2147483647, and -2.7 simply gives -2.
    if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// The vehicle cluster of a tech index and variant, or null.
const OverlayItem* vehicleCluster(int techIndex, int variant) {
    // Both indices are checked before the table is read, since they can come from a stored record
    // or a present.
    const bool known =
        techIndex >= 0 && techIndex < vehicleCount && variant >= 0 && variant < kVehicleVariants;
    return known ? vehicleTypeNodes[techIndex].cluster[variant] : nullptr;
}

// The bytes a truck's object costs while loaded: its model cluster's.
uint32_t truckClusterSize(int techIndex, int variant) {
    const OverlayItem* cluster = vehicleCluster(techIndex, variant);
    // A truck must have a cluster, so a missing one is fatal here, whereas `sizePresentObject`
    // just leaves the size alone.
    if (!cluster) fatalDynamicError("Not found claster for truck");
    return static_cast<uint32_t>(cluster->size());
}

// The loaded vehicle's driver, or null.
_SecondCar* loadedDriver(AnmRegistry& registry, int32_t id) {
    AnmObject* object = registry.getObject(id);
    if (!object || object->state != AnmObject::kLoaded) return nullptr;
    // `loaded` is looked up among the vehicles rather than cast, so a pointer that matches none of
    // them gives null.
    const _Vehicle* vehicle = findVehicle(object->loaded);
    return vehicle ? secondCarOf(*vehicle) : nullptr;
}

// A negative `qvId` means a new truck: an id is chosen, the object created at the player's start
// and its record written. Otherwise the object comes from a saved game and only its player is
// renewed. Both ways then meet to place the local view or flag the object, and to set its size
// from the record.
int announce(PlayerId player, const AI_Player& p) {
    AnmRegistry& registry = *theGame.registry;
    // A player with a remote driver gets no object here, and the id -1 marks that.
    if (p.flags & kPlayerRemoteDriver) {
        setPlayerVehicle(player, -1);
        return 0;
    }
    const bool local = isLocalLive(p);
    LocalRoadParameters road;
    int32_t id = p.qvId;
    AnmObject* object = nullptr;
    if (id < 0) {
        // With the counter at 7 the id tried is 100007, and the record's object number becomes 7.
        // The callback may replace this id by a free one or report failure with a negative value.
        id = kAnmBlockPlayerTrucks * kAnmIdsPerBlock + truckCounter;
        truckCounter = (truckCounter + 1) % kPlayerTruckIds;
        if (theGame.findFreeAnmIndex) id = theGame.findFreeAnmIndex(registry, id);
        // Every number of the block (or of the station's range) taken: the
        // player is refused a truck here rather than the game ended.
        if (id < 0) {
            net::netWarning(kNoFreeTruckNumber, truckCounter);
            setPlayerVehicle(player, -1);
            return 0;
        }
        // This call also fills `road`, whose module and room names are needed below, so it must
        // come before the object is created.
        const qvMatrix m = playerStartMatrix(player, road, theGame.networkGame);
        if (!isModuleName(road.moduleName))
            fatalDynamicError((std::string("can't attach to module ") + road.moduleName).c_str());
        registry.createObject(id, road.moduleName);
        if (local && theGame.announceLocalPlayer) theGame.announceLocalPlayer(player);
        if (theGame.liveAbsent && p.kind == kKindAI) {
            setAbsentLivePlayer(player);
            if (theGame.placeView) theGame.placeView(&m, road.moduleName, road.roomName);
        }
        GetPlayerData data;
        getPlayerData(player, data);
        // Variant 2 with tech index 15 gives 2015, which the record's `variant()` and
        // `techIndex()` split again into 2 and 15.
        const int32_t model = kAnmModelVariantStep * data.truckModel.kindNumber + data.truckModel.techIndex;
        const AnmObjRecord record(model, id % kAnmIdsPerBlock, road.roomName, m, player, nullptr, 0, 0, 0);
        const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
        registry.setObjectData(id, road.moduleName, kAnmObjRecordSize, bytes.data());
        // From here on the player's `qvId` leads later messages to this object; `announce` itself
        // goes on with the local `id`.
        setPlayerVehicle(player, id);
        if (local && theGame.placeView) theGame.placeView(nullptr, road.moduleName, road.roomName);
        object = registry.getObject(id);
    } else {
        // A saved game's truck: bound to the player anew.
        object = registry.getObject(id);
        AnmObjRecord record;
        // With a limit of 1000 the tech index check cannot refuse a remainder of 1000, so a type
        // that does not exist is only caught by `truckClusterSize` below.
        if (!object || !loadAnmObjRecord(*object, kAnmModelVariantStep, &record))
            fatalDynamicError("can not find saved params for player");
        // The stored player word belongs to the saved session, so it is replaced by the handle the
        // player has now.
        record.player = player;
        const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
        object->data = bytes;
        if (local && theGame.placeView)
            theGame.placeView(nullptr, object->moduleName(), record.roomName.c_str());
    }
    if (!object) fatalDynamicError("can not find saved params for player");
    if (local) {
        const qvMatrix camera = playerStartMatrix(player, road, theGame.networkGame);
        if (theGame.placeView) theGame.placeView(&camera, nullptr, nullptr);
        localTruckId = id;
    } else {
        // The local player's own truck is the one object that does not get this flag here.
        object->flags |= AnmObject::kLoadOnRequest;
    }
    AnmObjRecord record;
    // Read back from the block so that new and saved trucks are sized by the same code.
    readAnmObjRecord(object->data.data(), object->data.size(), kAnmModelVariantStep, &record);
    object->size = truckClusterSize(record.techIndex(), record.variant());
    return 0;
}

// The local live player is left out, so this message never moves that truck's record. A player
// without an object is no error and gives 0.
int moved(PlayerId player, const AI_Player& p) {
    AnmRegistry& registry = *theGame.registry;
    AnmObject* object = registry.getObject(p.qvId);
    if (!object || isLocalLive(p)) return 0;
    LocalRoadParameters road;
    const qvMatrix m = playerStartMatrix(player, road, theGame.networkGame);
    // The place is written before the object changes module, so the record already names the new
    // room when it is bound. The null state keeps the stored state block.
    setAnmObjRecordPlace(*object, road.roomName, m, nullptr);
    if (!isModuleName(road.moduleName) || registry.bindObject(road.moduleName, object, 1) < 0)
        fatalDynamicError((std::string("can't attach to module ") + road.moduleName).c_str());
    // The view follows this player only while it stands in for the absent live one.
    if (theGame.liveAbsent && player == absentLivePlayer() && theGame.placeView) {
        const qvMatrix camera = getOrientation(getPositionId(player));
        theGame.placeView(&camera, road.moduleName, road.roomName);
    }
    return 0;
}

// A wish reaches only a driver whose vehicle is loaded; for others it is dropped and still
// answered with 0.
int laneWish(PlayerId player, const AI_Player& p, int kind) {
    _SecondCar* car = loadedDriver(*theGame.registry, p.qvId);
    if (!car) return 0;
    switch (kind) {
        case kEventOuterLane: {
            LocalRoadParameters road;
            getRoadParameters(getPositionId(player), road);
            // Half the road's width counts, less one because lanes are numbered from 0: a width of
            // 16 with lanes of 4 gives 8 / 4 - 1 = 1. A lane width of 0 would divide by zero, so
            // it gives lane 0.
            const double lanes = car->laneWidth > 0 ? (road.width / 2) / car->laneWidth - 1 : 0;
            car->preferredLane = std::max(0, static_cast<int>(std::trunc(lanes)));
            car->laneFlags |= kLaneFixed;
            break;
        }
        case kEventInnerLane:
            car->preferredLane = 0;
            car->laneFlags |= kLaneFixed;
            break;
        default:
            // A free driver gets a random lane below 4, whatever the road's width, and loses the
            // fixed mark the other two kinds set.
            car->preferredLane = platform::crtRand() % kEventPreferredLanes;
            car->laneFlags &= ~kLaneFixed;
            break;
    }
    // The target counts in half lanes, so lane 3 becomes 6; it must be renewed with the preferred
    // lane or the two would disagree.
    car->targetHalfLane = 2 * car->preferredLane;
    return 0;
}

// Kind 11: the licences won (with their time), or the integrity of the
// load and the race display's price and loss.
int raceNews(PlayerId player, const void* data) {
    if (!data || !(player == currentPlayer())) return -1;
    if (theGame.networkGame) return 0;
    // The data may really be a `RaceResult`, so only fields whose offsets are asserted equal above
    // may be read through this pointer.
    const DeliveryReport& news = *static_cast<const DeliveryReport*>(data);
    if (news.licenceFlags & kNewsShowsLicences) {
        // Two figures are packed into one: 3 licences and a time of 12.8 give 3 + 100 × 12 = 1203.
        // The time is truncated first so that its fraction does not spill into the licences.
        const int b = figure(news.licences + 100.0 * std::trunc(news.licenceTime));
        if (theGame.showScreenMessage)
            theGame.showScreenMessage(kRaceNewsMessage, nullptr, news.bonusCount, b);
    } else if (!(checkPlayerId(player) & kPlayerRacing)) {
        if (theGame.setRaceDisplay) theGame.setRaceDisplay(figure(news.price), figure(news.loss));
        // The integrity is shown as a whole percentage, rounded down: 0.875 gives 87.
        if (theGame.showScreenMessage)
            theGame.showScreenMessage(kRaceNewsMessage, nullptr, 0, figure(100.0 * news.integrity));
    }
    return 0;
}

// Unloaded when loaded, taken out of its module without unloading again,
// and deleted.
void deleteObject(AnmRegistry& registry, int32_t id) {
    AnmObject* object = registry.getObject(id);
    // Callers may pass an id without an object, such as the -1 of a player who has no truck;
    // nothing happens then.
    if (!object) return;
    if (object->state == AnmObject::kLoaded) object->unload(registry);
    registry.deleteObject(id);
}

// A present's existing object: sized, and a semitrailer taken as cargo
// belongs to no player any more.
void sizePresentObject(AnmObject& object, uint32_t flags, int techIndex) {
    // The bit is tested alone, so a mission, whose class 0x60 includes it, is handled as a
    // semitrailer too.
    if (flags & kPresentClassSemitrailer) {
        AnmObjRecord record;
        if (loadAnmObjRecord(object, kAnmModelVariantStep, &record)) {
            record.player = noPlayer();
            object.data = serialiseAnmObjRecord(record);
        }
        if (const OverlayItem* cluster = vehicleCluster(techIndex, 0))
            object.size = static_cast<uint32_t>(cluster->size());
        return;
    }
    const int size = theGame.simVehicleClusterSize ? theGame.simVehicleClusterSize(techIndex) : -1;
    // A negative answer, or no callback at all, leaves the object's size unchanged.
    if (size >= 0) object.size = static_cast<uint32_t>(size);
}

int presentPlaced(PresentId present) {
    AnmRegistry& registry = *theGame.registry;
    GetPresentData data;
    getPresentData(currentPlayer(), present, data);
    const uint32_t flags = getPresentFlags(present);
    const int32_t existing = presentRecord(present).object;
    if (existing >= 0) {
        // An id whose object is gone from the registry falls through, and a new object is created
        // for the present.
        if (AnmObject* object = registry.getObject(existing)) {
            sizePresentObject(*object, flags, data.objectTech);
            return 0;
        }
    }
    qvMatrix m = data.orientation;
    // The orientation supplies the rotation only; its translation row is replaced by the present's
    // position.
    m.row[3] = data.position;
    int id = -1;
    // The whole class is compared first and the semitrailer bit afterwards, so a mission fails the
    // first test and gets a semitrailer object.
    if (roadsidePresent(flags) && theGame.createVehicleObject) {
        id = theGame.createVehicleObject(registry, data.moduleName, data.roomName, m, data.objectTech);
    } else if ((flags & kPresentClassSemitrailer) && theGame.createSemitrailerObject) {
        const int model = kAnmModelVariantStep * data.objectSubtype + data.objectTech;
        id = theGame.createSemitrailerObject(registry, data.moduleName, data.roomName, m, model);
    }
    // Zero and negative results both count as no object and are stored as -1, which also clears an
    // id that no longer led anywhere.
    setPresentObject(present, id > 0 ? id : -1);
    return 0;
}

int presentRemoved(PresentId present) {
    const int32_t id = presentRecord(present).object;
    // Semitrailers outlive their present: id 101005 is in block 101 and stays, while an object in
    // another block is deleted.
    if (id >= 0 && id / kAnmIdsPerBlock != kAnmBlockSemitrailers) deleteObject(*theGame.registry, id);
    return -1;
}

}  // namespace

void installWorldEventGame(const WorldEventGame& game) {
    theGame = game;
}

WorldEventGame& worldEventGame() {
    return theGame;
}

int localPlayerTruckId() {
    return localTruckId;
}

void setLocalPlayerTruckId(int truckId) {
    localTruckId = truckId;
}

// Only the numbering and the two player marks are reset; the installed registry and callbacks stay
// in place.
void resetWorldEvents() {
    truckCounter = 0;
    localTruckId = -1;
    setAbsentLivePlayer(noPlayer());
}

int onWorldEvent(PlayerId player, int kind, void* data) {
    const AI_Player* p = recordOf(player);
    // An unknown player is refused before the switch, so the handlers can rely on a player record
    // and a registry.
    if (!p || !theGame.registry) return -1;
    switch (kind) {
        case kEventPlayerAnnounced:
            return announce(player, *p);
        case kEventPlacedOnRoad: {
            AnmObject* object = theGame.registry->getObject(p->qvId);
            // A loaded truck is skipped because the vehicle itself then holds the true place, and
            // its record is only brought up to date from there.
            if (object && object->state != AnmObject::kLoaded)
                setAnmObjRecordPose(*object, playerLaneMatrix(player), nullptr);
            return 0;
        }
        case kEventPlayerMoved:
            return moved(player, *p);
        case kEventPlayerLeaves:
            deleteObject(*theGame.registry, p->qvId);
            return -1;
        case kEventRaceNews:
            return raceNews(player, data);
        case kEventRaceFinished:
            if (theGame.raceFinished) theGame.raceFinished(player, player == currentPlayer());
            return -1;
        case kEventTimeOut:
            if (theGame.timeOut) theGame.timeOut();
            return -1;
        case kEventOuterLane:
        case kEventInnerLane:
        case kEventFreeLane:
            return laneWish(player, *p, kind);
        default:
            return -1;
    }
}

// Presents need no player record, so the registry is the only thing checked before the handlers
// use it.
int onPresentEvent(PresentId present, int kind) {
    if (!theGame.registry) return -1;
    switch (kind) {
        case kPresentEventPlaced:
            return presentPlaced(present);
        case kPresentEventRemoved:
            return presentRemoved(present);
        default:
            return -1;
    }
}
