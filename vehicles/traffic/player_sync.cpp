// A world vehicle and its simulation player, frame by frame.
#include "vehicles/traffic/player_sync.h"

#include <cmath>
#include <limits>

#include "ai/rules/game_commands.h"
#include "ai/rules/player_accessors.h"
#include "ai/rules/present_data.h"
#include "ai/rules/reported_places.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/player_spacing.h"
#include "ai/world/position_search.h"
#include "ai/world/present_record.h"
#include "ai/world/road_geometry.h"
#include "ai/world/smoothed_orientation.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "engine/game_clock.h"
#include "render/node.h"
#include "vehicles/traffic/offences.h"
#include "vehicles/traffic/race_lanes.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/traffic/sync_rules.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_zone_events.h"

namespace {

constexpr int kKinematicCollisionDetail = 0;
constexpr int kPhysicalCollisionDetail = 3;
constexpr int kHitBodyValue = 300;
// Blocks are object numbers divided by 1000, so 201 covers 201000 to 201999.
constexpr int kRoadsideBlockA = 201;
constexpr int kRoadsideBlockB = 202;
constexpr int kPresentBlock = 231;
constexpr double kPresentHitShare = 0.1;

// A plain pointer that owns nothing; binding a driven vehicle replaces it.
_Vehicle* theStartVehicle = nullptr;
PlayerId absentPlayer = noPlayer();

// Guards the division: a zero vector has no direction and yields the fallback.
qvVector unitOr(const qvVector& v, const qvVector& fallback) {
    const float l = length(v);
    return l > 0 ? v * (1.0f / l) : fallback;
}

float distanceToLocal(const _Vehicle& vehicle) {
    const _Vehicle* local = vehicleGameLink().followedVehicle();
    // Infinity lets the distance tests work without a special case when no vehicle is followed.
    if (!local) return std::numeric_limits<float>::infinity();
    return length(vehicle.getM().row[3] - local->getM().row[3]);
}

// What a container shown by the object `id` is worth to the current player
// (0 when no container present shows it).
double presentValue(int32_t id) {
    for (PresentId p = firstPresent(); p.slot >= 0; p = nextPresent(p)) {
        const uint32_t flags = getPresentFlags(p);
        // Semitrailers are passed over even when they carry the container class.
        if (!(flags & kPresentClassContainer) || (flags & kPresentClassSemitrailer)) continue;
        if (presentRecord(p).object != id) continue;
        GameLink* link = gameLink();
        GetPresentData data;
        getPresentData(link ? link->currentPlayerId() : noPlayer(), p, data);
        return data.order.price;
    }
    return 0;
}

// The offences of the local player's last contact.
void recordOffences(_Vehicle& vehicle, _SecondCar& car, AI_Player& record) {
    vehicleGameLink().clearLastOffence();
    ViolationRecord& v = record.violations;
    int kind = 0;
    float impact = 0;
    // Kind 0 means there is no contact to charge; the sums still age and the state still advances
    // below.
    _MovingItem* partner = vehicle.getCollisionReport(&kind, &impact);
    const double now = gameTime();
    if (kind != 0 && partner) {
        if (const _Vehicle* other = vehicleFromMovingItem(partner)) {
            const AI_Player* owner = findPlayerRecord(other->player);
            // A vehicle without a player record is treated like ordinary traffic and charged only
            // under a witness.
            const RammedOwner who = !owner                       ? RammedOwner::kOther
                                    : owner->kind == kKindMafia  ? RammedOwner::kRacketeer
                                    : owner->kind == kKindPolice ? RammedOwner::kPolice
                                                                 : RammedOwner::kOther;
            // The witness matters only for other vehicles, so the walk over all vehicles is
            // skipped when police or racketeers were rammed.
            const bool witness = who == RammedOwner::kOther && policeWitnessNear(vehicle.getM().row[3]);
            // Only a charged ramming restarts the three minutes; hitting a body adds to the sum
            // without prolonging it.
            if (chargeRammedVehicle(v, who, other->damageLevel(), kind, witness)) car.lastOffenceTime = now;
        } else if (policeWitnessNear(vehicle.getM().row[3])) {
            const int block = partner->anmIndex / 1000;
            if (block == kPresentBlock)
                chargeHitBody(v, impact * presentValue(partner->anmIndex) * kPresentHitShare, kind);
            else if (block == kRoadsideBlockA || block == kRoadsideBlockB)
                chargeHitBody(v, impact * kHitBodyValue, kind);
        }
    }
    // Old sums go before the state is derived, so a lapsed charge can end the pursuit in this same
    // frame. It must also follow the charging above, which may have just renewed the offence time.
    forgetOldOffences(v, now, car.lastOffenceTime);
    vehicle.pursuitState = nextPursuitState(vehicle.pursuitState, v);
}

void reportPosition(_Vehicle& vehicle, PlayerId player, bool local) {
    qvNode* room = vehicle.getRoom();
    qvNode* root = room ? room->root() : nullptr;
    const char* name = root ? root->getName() : nullptr;
    const RoomId roomId = name ? findRoomId(name) : RoomId();
    // The simulation is given the place of the reference point, not the vehicle's origin;
    // switchToKinematic applies the same offset to its target.
    const qvMatrix m = multiplyMatrix(translationMatrix(vehicle.out.refPoint), vehicle.getM());
    if (roomId.isNone()) {
        // Without a known room another player is still placed by the matrix alone, while the local
        // player's position is not updated.
        if (!local) setPlayerPosition(player, m);
    } else {
        setPlayerPosition(roomId, player, m);
    }
}

// A kinematic vehicle's new target on its player's lane.
void leadToLane(_Vehicle& vehicle, _SecondCar& car, PlayerId player) {
    const PositionId pos = getPositionId(player);
    LocalRoadParameters road;
    getRoadParameters(pos, road);
    // pickLane takes the half width of the road, hence the division.
    const int lane = car.pickLane(road.width / 2);
    const qvMatrix laneM = laneMatrix(lane, car.laneWidth, getOrientationSmoothed(player, pos));
    qvMatrix& target = vehicle.modelOutput.matrix;
    // The smoothed point is computed from the previous target and must be taken before the next
    // line overwrites it. Orientation comes straight from the lane; only the position is smoothed.
    const qvVector point = smoothedTargetPoint(target.row[3], laneM.row[3]);
    target = laneM;
    target.row[3] = point;
    // The target velocity has a fixed size along the road; the fallback direction covers a tangent
    // of zero length.
    vehicle.modelOutput.V = unitOr(getTangent(pos), qvVector(0, 1, 0)) * kKinematicTargetSpeed;
    vehicle.modelOutput.iW = qvVector();
    setPlayerCollisionGroup(player, lane);
}

}  // namespace

_Vehicle* startVehicle() {
    return theStartVehicle;
}

void setStartVehicle(_Vehicle* vehicle) {
    theStartVehicle = vehicle;
}

PlayerId absentLivePlayer() {
    return absentPlayer;
}

void setAbsentLivePlayer(PlayerId player) {
    absentPlayer = player;
}

bool isNearLocalVehicle(const _Vehicle& vehicle) {
    return isNearLocalVehicle(distanceToLocal(vehicle));
}

bool isFarFromLocalVehicle(const _Vehicle& vehicle) {
    const _SecondCar* car = secondCarOf(vehicle);
    // The driver's own speed is preferred; a vehicle without a second car falls back to its
    // velocity vector.
    const float speed = car ? car->speed : length(vehicle.V);
    return isFarFromLocalVehicle(distanceToLocal(vehicle), speed, car ? car->laneFlags : 0);
}

void switchToKinematic(_Vehicle& vehicle, PlayerId player, uint32_t& flags) {
    vehicle.set_vehin_mode(kVehinPositioned);
    vehicle.clearModeBit(1);
    vehicle.set_Box_Collision_Detail(kKinematicCollisionDetail);
    const qvMatrix& m = vehicle.getM();
    vehicle.modelOutput.matrix = m;
    // Starts the target at the vehicle's present reference point, so that leadToLane smooths from
    // where the vehicle is and not from a stale target.
    vehicle.modelOutput.matrix.row[3] = m.transformPoint(vehicle.out.refPoint);
    // The caller's flag word changes in any case, and is stored with the player only if the player
    // has a record.
    flags &= ~kSyncPhysical;
    if (findPlayerRecord(player)) setPlayerFlags(player, flags);
}

void switchToPhysics(_Vehicle& vehicle, PlayerId player, uint32_t& flags, int mark) {
    // The vehicle's own switch speed serves when the player has no record.
    float speed = vehicle.switchSpeed;
    qvVector direction(0, 1, 0);
    if (const AI_Player* record = findPlayerRecord(player)) {
        // A waiting player starts at rest; any other keeps the speed the simulation had for it, so
        // the change of mode causes no jump in speed.
        speed = static_cast<float>(record->flags & kPlayerWaiting ? 0.0 : record->smoothedSpeed2);
        direction = getTangent(getPositionId(player));
        // With mark 0 the physical flag is neither set nor stored here; binding uses that, the
        // per-frame switch passes 1.
        if (mark) {
            flags |= kSyncPhysical;
            setPlayerFlags(player, flags);
        }
    }
    speed = std::min(speed, kLargestSwitchSpeed);
    // Velocity and spin are set before the mode changes, so physics takes over with the simulated
    // motion along the road and no leftover rotation.
    vehicle.set_V(unitOr(direction, qvVector(0, 1, 0)) * speed, "switchToPhysics");
    vehicle.set_iW(qvVector(), "switchToPhysics");
    vehicle.set_vehin_mode(kVehinPhysics);
    vehicle.reset_Box_Collision_Detail(kPhysicalCollisionDetail);
}

void bindVehicleToPlayer(_Vehicle& vehicle, _SecondCar& car, PlayerId player) {
    car.vehicle = &vehicle;
    uint32_t flags = checkPlayerId(player);
    // Stays true for a live player and for a player without a record; any other kind is driven by
    // the computer.
    bool driven = true;
    if (const AI_Player* record = findPlayerRecord(player)) {
        if (record->kind == kKindLive) {
            flags |= kSyncPhysical;
            setPlayerFlags(player, flags);
        } else {
            car.trafficSwitch = record->kind == kKindDumb || record->kind == kKindGhost ? 1 : 0;
            driven = false;
        }
    }
    car.engineStartRequest = 1;
    const ComputerDriverSettings& settings = computerDriverSettings();
    if (driven) {
        vehicle.pursuitState = kPursuitNone;
        car.driverControls = 1;
        // In a network game a driven vehicle is not marked as the local player's.
        car.localPlayer = settings.networkGame ? 0 : 1;
        theStartVehicle = &vehicle;
        switchToPhysics(vehicle, player, flags, 0);
    } else {
        car.driverControls = 0;
        car.localPlayer = 0;
        // With the live player absent, computer vehicles start in physics too, and the one
        // standing in for that player becomes the start vehicle.
        if (settings.liveAbsent) {
            switchToPhysics(vehicle, player, flags, 0);
            if (player == absentLivePlayer()) theStartVehicle = &vehicle;
        } else {
            switchToKinematic(vehicle, player, flags);
        }
    }
    // The offence memory counts from binding, not from time zero.
    car.lastOffenceTime = gameTime();
}

int syncVehicleFromPlayer(_Vehicle& vehicle, uint32_t& flags) {
    // The followed vehicle is never switched or led; its own physics stays in charge.
    if (&vehicle == vehicleGameLink().followedVehicle()) return 1;
    _SecondCar* car = secondCarOf(vehicle);
    const PlayerId player = vehicle.player;
    GameLink* link = gameLink();
    vehicle.lampSwitch = lampSwitchFor(link ? link->timeOfDay() : -1.0, flags);

    // At most one switch per step. Both update the caller's flags, so the kinematic test below
    // already sees the new mode.
    if ((flags & kSyncPhysical) && isFarFromLocalVehicle(vehicle))
        switchToKinematic(vehicle, player, flags);
    else if (!(flags & kSyncPhysical) && isNearLocalVehicle(vehicle))
        switchToPhysics(vehicle, player, flags, 1);
    if (!car) return 1;
    car->trafficSwitch = flags & kSyncNotTraffic ? 0 : 1;
    // Leading needs a lane, and the lane comes from the player's record.
    const bool kinematic = !(flags & kSyncPhysical) && findPlayerRecord(player);
    if (kinematic) leadToLane(vehicle, *car, player);

    const qvVector at = vehicle.getM().row[3];
    qvNode* room = vehicle.getRoom();
    // The zones touched here leave their events in the vehicle, and takeStopDistance collects them
    // next, so this order must stay.
    if (room) forEachNodeAtPoint(room->root(), at.x, at.y, at.z, checkVehicleZone, &vehicle);
    car->stopDistance = takeStopDistance(vehicle.zoneEvents);
    // Only a led vehicle passes its stop on to the simulation; the first argument is 1 when no
    // stop lies ahead.
    if (kinematic) setPlayerCruiseSpeed(player, car->stopDistance <= 0 ? 1 : 0, car->stopDistance);
    return 1;
}

void syncPlayerFromVehicle(_Vehicle& vehicle, uint32_t& flags) {
    const PlayerId player = vehicle.player;
    AI_Player* record = findPlayerRecord(player);
    if (!record) return;
    const bool local = &vehicle == vehicleGameLink().followedVehicle();
    _SecondCar* car = secondCarOf(vehicle);
    // Runs after the step, so the contact report is this step's; offences are not recorded during
    // a race.
    if (local && car && !(flags & kSyncRacing)) recordOffences(vehicle, *car, *record);
    // A led vehicle got its place from the simulation, so reporting it back would feed the
    // simulation its own result.
    if (flags & kSyncPhysical) reportPosition(vehicle, player, local);
}
