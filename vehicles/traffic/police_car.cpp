// The police and racketeer cars' frame.
#include "vehicles/traffic/police_car.h"

#include <cmath>

#include "ai/rules/ambushes.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/game_clock.h"
#include "net/net_world.h"
#include "platform/crt.h"
#include "vehicles/helicopters/helicopter.h"
#include "vehicles/traffic/offences.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr float kKmh = 3.6f;
constexpr double kLimitMargin = 5.0;
constexpr double kClassTwoOver = 20.0;
constexpr double kClassThreeOver = 40.0;

constexpr float kChaseRange = 100.0f;
constexpr float kRadarRange = 50.0f;
constexpr float kStopRange = 40.0f;
constexpr float kReleaseRange = 30.0f;
constexpr float kAheadNearRange = 30.0f;
constexpr float kHoldFarRange = 20.0f;
// Turns the distance into a warning level: 0.25 at 25, close to 1 at the edge of the chase range.
constexpr float kRadarWarningScale = 0.01f;
constexpr float kPoliceStandingSpeed = 1.0f;

constexpr double kSecondWarningMs = 30000.0;
constexpr double kShootingAfterMs = 20000.0;
constexpr double kShotIntervalMs = 150.0;

constexpr float kShotReach = 300.0f;
constexpr float kShotPower = 0.1f;

// policeEvent codes.
constexpr int kFirstWarning = 0;
constexpr int kSecondWarning = 1;
constexpr int kPoliceStop = 2;
constexpr int kRacketeerStop = 3;
constexpr int kRacketeerWarning = 4;

// The chased truck and the chaser as this frame sees them.
struct Chase {
    // Pursuit state sits on the truck and the timer on its driver, so all chasers share one stage
    // and one clock.
    _Vehicle* truck = nullptr;
    _SecondCar* truckCar = nullptr;  // its pursuit timer and traffic switch
    _SecondCar* own = nullptr;       // the chaser's driver
    qvVector rel;                    // the chaser in the truck's frame
    float dist = 0;
    float truckSpeed = 0;
    float ownSpeed = 0;
};

float speedOf(const _Vehicle& v) {
    // The physical model's speed is preferred when there is one; otherwise the length of the
    // velocity vector serves.
    if (const _Car_V* model = v.physicalModel()) return model->speed;
    return length(v.V);
}

void shoot(_ChaserVehicle& car, const Chase& c, float spread) {
    const qvVector from = car.getM().row[3];
    // The spread turns each shot a little to the side of the truck's origin; the bullet reaches
    // 300 along that line.
    const qvVector dir = policeShotDirection(from, c.truck->getM().row[3], platform::crtRand(), spread);
    shootBullet(car.getRoom(), from, from + kShotReach * dir, &car, kShotPower);
}

AI_Player* currentPlayerRecord(const Chase& c) {
    GameLink* link = gameLink();
    const PlayerId current = link ? link->currentPlayerId() : noPlayer();
    // Without a current player the record of the truck's own player is used. The result can be
    // null, and both callers check for it.
    return findPlayerRecord(current != noPlayer() ? current : c.truck->player);
}

void radar(_ChaserVehicle& car, Chase& c) {
    const double limit = querySpeedLimit(car.player);
    // The warning follows distance alone, whether or not the truck is speeding.
    if (c.dist < kChaseRange) c.truck->radarWarning = c.dist * kRadarWarningScale;
    int& s = c.truck->pursuitState;
    // States of 30 and above belong to others, so no fine is given then.
    if (c.dist >= kRadarRange || s >= kPursuitOthers) return;
    const RadarVerdict verdict = radarVerdict(limit, c.truckSpeed);
    if (verdict.fineClass == 0) return;
    vehicleGameLink().setFineMessage(verdict.shownLimit, verdict.measuredSpeed);
    s = pursuitStateAfterFine(s);
    // Assigned, not added: a later measurement replaces the earlier speeding fine.
    if (AI_Player* record = currentPlayerRecord(c))
        record->violations.speeding = verdict.fineClass * kFinePerClass;
}

// The chaser stays beside the truck and drives against the road's sense
// when that brings it to the truck.
void againstRoadAndHold(_ChaserVehicle& car, Chase& c) {
    qvVector t;
    // The road direction is turned into the truck's frame because rel is expressed there; the sign
    // of their dot product is meaningless otherwise.
    if (findPlayerRecord(car.player)) t = rotate(getTangent(getPositionId(car.player)), c.truck->getInvM());
    const float d = dot(t, c.rel);
    const bool aheadNear = c.rel.y > 0 && c.dist <= kAheadNearRange;
    // Take a road running the truck's way. A chaser 50 behind has d = -50 and drives with the
    // road; 50 ahead, d = 50 sends it back against the road. Within 30 ahead the test flips, so at
    // d = 20 it runs along with the truck.
    c.own->againstRoad = (aheadNear ? d <= 0 : d > 0) ? 1 : 0;
    c.own->driveFlags &= ~kDriveDisabled;
    // Holds within 40 of a standing truck, or when 20 to 40 away and ahead of it. runPoliceCar
    // clears the flag every frame, so it lasts only while this is true.
    if (c.dist < kStopRange && (c.truckSpeed < kPoliceStandingSpeed || (c.rel.y > 0 && c.dist > kHoldFarRange)))
        c.own->driveFlags |= kDriveHoldNear;
}

void releaseRadarPost(_ChaserVehicle& car, const Chase& c, uint32_t flags) {
    if (!(flags & kPlayerAmbushed)) return;
    // Here the truck is seen from the car, the reverse of rel: the post is given up once the truck
    // is in front of it and within 30.
    const qvVector r = car.getInvM().transformPoint(c.truck->getM().row[3]);
    if (r.y > 0 && length(r) < kReleaseRange) releaseAmbushPlayer(car.player);
}

bool standingTogether(const Chase& c) {
    return c.dist < kStopRange && c.ownSpeed < kPoliceStandingSpeed && c.truckSpeed < kPoliceStandingSpeed;
}

void policeChase(_ChaserVehicle& car, Chase& c, uint32_t flags) {
    VehicleGameLink& link = vehicleGameLink();
    int& s = c.truck->pursuitState;
    double& T = c.truckCar->pursuitTimer;
    car.chaseTime += car.world ? car.world->frameStep : 0.0;
    car.policeAlarm = 1;
    // The last digit is the stage and the tens tell pursuit (1 to 9) from alert (11 to 19), so
    // both run through the same steps. From 1 the warning leads to 2, 30 s later to 3, 20 s later
    // to 4, then shots follow. A stage moves on only while the truck is moving.
    if (s % 10 == 1) {
        link.policeEvent(kFirstWarning);
        T = gameTime();
        ++s;
    }
    if (s % 10 == 2 && gameTime() > T + kSecondWarningMs && c.truckSpeed > kPoliceStandingSpeed) {
        T = gameTime();
        // An alerted state does not advance: at 12 the first warning simply repeats every 30 s.
        if (s < 10) {
            link.policeEvent(kSecondWarning);
            ++s;
        } else {
            link.policeEvent(kFirstWarning);
        }
    }
    if (s % 10 == 3 && gameTime() > T + kShootingAfterMs && c.truckSpeed > kPoliceStandingSpeed) {
        ++s;
        T = gameTime();
    }
    // The shared timer limits all chasers together to one shot per 150 ms.
    if (s % 10 == 4 && c.truckSpeed > kPoliceStandingSpeed && gameTime() > T + kShotIntervalMs) {
        shoot(car, c, kPoliceSpread);
        T = gameTime();
    }
    // Checked last, so a truck that has stopped beside the car ends the pursuit whatever stage was
    // reached this frame.
    if (standingTogether(c)) {
        link.policeEvent(kPoliceStop);
        s = kPursuitNone;
    }
    releaseRadarPost(car, c, flags);
    againstRoadAndHold(car, c);
}

// False when the racketeers have nothing against the player: the car then
// goes on as any other.
bool racketeerChase(_ChaserVehicle& car, Chase& c, uint32_t flags) {
    const AI_Player* record = currentPlayerRecord(c);
    const bool owed =
        record && (record->violations.racketeerClaim.amount > 0 || record->violations.racketeerMark);
    // The radar post is still released when nothing is owed; false then makes the caller stand the
    // car down.
    if (!owed) {
        releaseRadarPost(car, c, flags);
        return false;
    }
    VehicleGameLink& link = vehicleGameLink();
    int& s = c.truck->pursuitState;
    double& T = c.truckCar->pursuitTimer;
    if (s % 10 == 1) {
        link.policeEvent(kRacketeerWarning);
        T = gameTime();
        ++s;
    }
    // One warning only: 21 leads to 22, and after 20 s to 23, where the shooting starts. Police
    // need one stage more.
    if (s % 10 == 2 && gameTime() > T + kShootingAfterMs && c.truckSpeed > kPoliceStandingSpeed) {
        T = gameTime();
        ++s;
    }
    if (s % 10 == 3 && c.truckSpeed > kPoliceStandingSpeed && gameTime() > T + kShotIntervalMs) {
        shoot(car, c, kRacketeerSpread);
        T = gameTime();
    }
    if (standingTogether(c)) {
        link.policeEvent(kRacketeerStop);
        s = kPursuitNone;
    }
    releaseRadarPost(car, c, flags);
    againstRoadAndHold(car, c);
    return true;
}

// Returns the car to ordinary driving and also lifts the disabled flag, in case its equipment has
// recovered.
void standDown(_ChaserVehicle& car, _SecondCar& own) {
    own.againstRoad = 0;
    car.policeAlarm = 0;
    own.driveFlags &= ~kDriveDisabled;
}

}  // namespace

RadarVerdict radarVerdict(double limitKmh, float speed) {
    RadarVerdict v;
    if (!(speed > limitKmh / kKmh)) return v;
    const double base = limitKmh - kLimitMargin;
    // For a limit of 60 the base is 55: class 1 starts above 60 km/h, class 2 above 75 and class 3
    // above 95. At 24 m/s (86.4 km/h) the class is 2, with 55 shown as the limit and 86 as the
    // speed.
    v.fineClass = speed > (base + kClassThreeOver) / kKmh ? 3 : speed > (base + kClassTwoOver) / kKmh ? 2 : 1;
    v.shownLimit = static_cast<int>(std::trunc(base));
    v.measuredSpeed = static_cast<int>(std::trunc(speed * kKmh));
    return v;
}

int pursuitStateAfterFine(int state) {
    // A fine turns state 0 and the racketeers' states from 20 up into a fresh police pursuit.
    if (state == kPursuitNone || state >= kPursuitRacketeers - 1) return kPursuitPolice;
    // An alert becomes a pursuit at the same stage, 13 becoming 3; a pursuit already running is
    // left as it is.
    if (state > kPursuitAlerted - 1) return state - 10;
    return state;
}

qvVector policeShotDirection(const qvVector& from, const qvVector& target, int draw, float spread) {
    const qvVector dir = normalize(target - from);
    // A non-negative draw gives -50 to 49 steps of spread: draw 130 gives 30 - 50 = -20. The turn
    // is about the vertical axis, so the height of the aim is kept.
    const float angle = static_cast<float>(draw % 100 - 50) * spread;
    return rotate(dir, rotationZ(angle));
}

void runPoliceCar(_ChaserVehicle& car, uint32_t flags) {
    _SecondCar* own = secondCarOf(car);
    if (!own) return;
    Chase c;
    c.own = own;
    c.truck = vehicleGameLink().followedVehicle();
    c.truckCar = c.truck ? secondCarOf(*c.truck) : nullptr;
    if (c.truckCar) c.truckCar->trafficSwitch = 0;
    // Cleared before any early return, so a car that stops chasing does not go on holding.
    own->driveFlags &= ~kDriveHoldNear;

    // A disabled car drops its alarm and stops driving, whatever the pursuit state.
    if (car.equipmentCondition() <= kDisabledCapacity) {
        car.policeAlarm = 0;
        own->againstRoad = 0;
        own->driveFlags |= kDriveDisabled;
        return;
    }
    if (!c.truck || c.truck == &car || !c.truckCar) {
        standDown(car, *own);
        return;
    }
    c.rel = c.truck->getInvM().transformPoint(car.getM().row[3]);
    c.dist = length(c.rel);
    c.truckSpeed = speedOf(*c.truck);
    c.ownSpeed = own->speed;

    const bool police = car.playerKind == kKindPolice;
    // The radar runs before the state is read, so a truck fined in this frame is chased in the
    // same frame.
    if (police && (flags & kPlayerAmbushed)) radar(car, c);
    const int s = c.truck->pursuitState;
    if (police && s > kPursuitNone && s < kPursuitRacketeers - 1 && c.dist < kChaseRange) {
        policeChase(car, c, flags);
        return;
    }
    // racketeerChase comes last because it acts as well as tests: it may warn, shoot and change
    // the state. A police witness near the car keeps it from running at all.
    if (car.playerKind == kKindMafia && c.dist < kChaseRange && s >= kPursuitRacketeers - 1 &&
        s < kPursuitOthers && !policeWitnessNear(car.getM().row[3]) && racketeerChase(car, c, flags))
        return;
    standDown(car, *own);
}
