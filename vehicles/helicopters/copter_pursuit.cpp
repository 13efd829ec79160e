// The helicopter's frame and its decisions: the target kept or dropped,
// the pursuit stages that follow the target's police pursuit level (with
// the police events they raise), the states with their goals and pitch
// commands, the way home along the route stack, and hovering.
#include <algorithm>
#include <cmath>

#include "physics/physics_clock.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/helicopters/helicopter.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

// Vehicles farther than this (squared, about 316 m) are not looked for.
constexpr float kSearchSquared = 100000;
// Beyond 500 m (squared) a vehicle looked for by key or VIP mark is taken
// without a sight test.
constexpr float kBlindSquared = 250000;
// Seconds after a sighting during which checkTargetLost repeats its last answer, which spares a
// sweep on each call.
constexpr float kSightInterval = 1;
constexpr float kLostForGood = 60;
constexpr float kLostBase = 25;
constexpr float kLostPerSpeed = 0.2f;
constexpr float kStoppedSpeed = 0.3f;
constexpr float kArrivalMargin = 5;
constexpr float kWayNodeReached = 20;

// Row 3 of the matrix is the position; pursuitRule reads row 1 as the direction in which the
// target points.
qvVector positionOf(const _Vehicle* v) {
    return v->getM().row[3];
}

// The z difference is left out, so height never counts towards the distance from home or from a
// lead point.
float horizontalDistance(const qvVector& a, const qvVector& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The cast is unchecked, so kind 1 must be tested first; null and other kinds give no trailer.
_Vehicle* trailerOf(_Vehicle* v) {
    if (!v || v->kind() != 1) return nullptr;
    return static_cast<_VEH_Tractor*>(v)->coupledSemiTrailer();
}

bool isPursuitState(int s) {
    return s == kHeliApproach || s == kHeliAttack || s == kHeliEscort;
}

}  // namespace

// Levels 21 to 29 count as 0, so pursue gives up a target at level 25, while 20 and 30 pass
// through unchanged.
int effectiveLevel(int pursuitLevel) {
    return pursuitLevel > 20 && pursuitLevel < 30 ? 0 : pursuitLevel;
}

void _Helicopter::step() {
    // A zero step would never settle: every damping divisor vanishes and
    // the stopping and turn simulations cannot end.
    if (disabled_ || physicsDt() <= 0) return;
    // Comes first because pursue reads the target's level and speed through a raw pointer, which
    // must still name a live vehicle.
    validateTarget();
    pursue();
    decide();
    trackRoad();
    collision_protection();
    fly();
    updateGuns();
}

void _Helicopter::validateTarget() {
    target = copterWorld().liveVehicle(target);
    targetTrailer = trailerOf(target);
}

// The sweep runs from the helicopter to v. A hit on the trailer counts as seeing v, since a
// trailer can hide its own tractor; a sweep that hits nothing counts as not seen.
bool _Helicopter::seen(_Vehicle* v, _Vehicle* trailer) {
    const CopterHit hit = copterWorld().sweepNode(room_, controls.owner, 0, M.row[3], positionOf(v));
    return hit.hit && hit.vehicle && (hit.vehicle == v || (trailer && hit.vehicle == trailer));
}

_Vehicle* _Helicopter::findTarget(int vipOnly, int key) {
    CopterWorld& world = copterWorld();
    const qvVector P = M.row[3];
    _Vehicle* best = nullptr;
    float bestD = kSearchSquared;
    for (_Vehicle* v = world.firstVehicle(); v; v = world.nextVehicle(v)) {
        const float d2 = lengthSquared(positionOf(v) - P);
        // With vipOnly 0 and key 0 every vehicle is a candidate, so the pursued branch below is
        // never reached.
        const bool candidate = vipOnly ? v->isVip() : (v->objectNumber == key || key == 0);
        if (candidate) {
            // Anything within 1 m is skipped, which keeps out a vehicle at the helicopter's own
            // position.
            if (d2 < bestD && d2 > 1) best = v, bestD = d2;
        } else if (v->pursuitLevel != 0) {
            // A pursued vehicle wins over unpursued ones at any distance.
            if (!best || best->pursuitLevel == 0 || (d2 < bestD && d2 > 1)) best = v, bestD = d2;
        }
    }
    if (!best) return nullptr;
    // Candidates must lie under 100000, so a bestD this large comes from the pursued branch: a
    // pursued vehicle 600 m away gives 360000 and is returned without a sweep.
    if ((vipOnly || key != 0) && bestD >= kBlindSquared) return best;
    return seen(best, trailerOf(best)) ? best : nullptr;
}

// Takes only a VIP that is already pursued. Stage 1 lets pursue start the chase on the next step,
// and the trailer stays null until validateTarget looks it up.
void _Helicopter::pickTarget() {
    if (target || state == kHeliHold || state == kHeliApproach || state == kHeliEscort) return;
    _Vehicle* v = findNearestVip();
    if (v && v->pursuitLevel != 0) {
        target = v;
        targetTrailer = nullptr;
        pursuitStage = 1;
    }
}

// Returns -1 without a target, 0 while it is seen or patience lasts, 2 once patience has run out
// and 1 after 60 s unseen. The answer is also kept in lastSight.
int _Helicopter::checkTargetLost() {
    if (!target) return lastSight = -1;
    const float now = physicsTime();
    if (now - lastSightTime <= kSightInterval) return lastSight;
    if (seen(target, targetTrailer)) {
        lastSightTime = now;
        return lastSight = 0;
    }
    const float t = now - lastSightTime;
    // Fast chases get more time: a target at 30 and a helicopter at 50 give 25 + 0.2 * 80 = 41 s.
    // Once the speeds add up to 175 or more, patience reaches 60 s and result 2 no longer occurs.
    const float patience = kLostBase + kLostPerSpeed * (length(target->V) + length(V));
    return lastSight = t > kLostForGood ? 1 : t > patience ? 2 : 0;
}

// Works in three passes: the last digit of the level limits the stage, the stage picks an order
// code and may raise the level, and a stopped target ends the chase. The code then becomes a
// state: 1 approach, 2 escort, 3 attack, -1 home, 0 no change.
void _Helicopter::pursue() {
    CopterGameLink& game = copterGameLink();
    if (!target || effectiveLevel(target->pursuitLevel) == 0) {
        pursuitStage = 0;
        if (isPursuitState(state)) setState(kHeliReturnHome);
        return;
    }
    const float now = physicsTime();
    const bool isPlayer = target == game.playerVehicle();
    int code = 0;
    // A reference into the vehicle, so raising or clearing it changes the target itself.
    int& level = target->pursuitLevel;
    // Only the last digit steers the stages, so level 12 behaves like level 2 here; tests such as
    // level < 10 tell them apart.
    const int u = std::abs(level) % 10;
    if (checkTargetLost() != 0) {
        pursuitStage = 0;
    } else {
        int& stage = pursuitStage;
        if (stage == 0) stage = 1;
        // The clock is held at now during stage 1, so waiting times count from when that stage is
        // left.
        if (stage == 1) stageTime = now;
        switch (u) {
            case 0:
                stage = 0;
                break;
            case 1:
                // Stage 6, the stopped target, is kept at levels 1 to 3; the block after the
                // stages decides when it ends.
                if (stage > 2 && stage != 6) stage = 1;
                break;
            case 2:
                if (stage > 3 && stage != 6) stage = 1;
                if (stage == 2) {
                    stage = 3;
                    if (level < 10) stageTime = now;
                }
                break;
            case 3:
                if (stage > 4 && stage != 6) stage = 3;
                if (stage == 2 || stage == 3) {
                    stage = 4;
                    stageTime = now;
                }
                break;
            case 4:
                if (stage >= 2 && stage <= 4) stage = 5;
                break;
            default:
                break;
        }
        switch (stage) {
            case 1:
                if (checkTargetLost() == 0) stage = 2;
                break;
            case 2:
                code = 1;
                // Coming within 50 m raises level 1 to 2. On the next step u is 2, which moves
                // stage 2 on to stage 3.
                if (length(positionOf(target) - M.row[3]) < 50 && u < 2) {
                    if (isPlayer) game.policeEvent(0);
                    ++level;
                }
                break;
            case 3:
                code = 1;
                // After more than 10 s in stage 3, level 2 becomes 3. A level of 10 or more is not
                // raised here.
                if (now - stageTime > 10 && level < 10) {
                    if (isPlayer) game.policeEvent(1);
                    ++level;
                }
                break;
            case 4:
                // Level 3 becomes 4 after 20 s, and the next step then moves stage 4 to 5, the
                // escort. The code stays 0, so the current state carries on meanwhile.
                if (now - stageTime > 20) ++level;
                break;
            case 5:
                code = 2;
                break;
            case 6:
                code = 3;
                break;
            default:
                break;
        }
    }

    if (level < 30 && pursuitStage > 2) {
        const double worldNow = game.worldTime();
        if (length(target->V) < kStoppedSpeed && checkTargetLost() == 0) {
            // Stopped in sight: the chase ends when the helicopter stands
            // ahead of the player, is close, or a second has passed.
            _Vehicle* player = game.playerVehicle();
            const _Vehicle* frame = player ? player : target;
            // The helicopter's place in the player's frame, or the target's when there is no
            // player; y points ahead, so l.y > |l.x| means within 45 degrees of straight ahead.
            const qvVector l = frame->getInvM().transformPoint(M.row[3]);
            if ((l.y > std::fabs(l.x) && l.y > 20 && length(V) < 3) || length(l) < 15 ||
                worldNow - motionStamp > 1.0) {
                pursuitStage = 0;
                if (isPlayer) game.policeEvent(2);
                level = 0;
                // The level is cleared through the reference before the pointer goes; the test of
                // target further down is needed because it can be null from here on.
                target = targetTrailer = nullptr;
                motionStamp = 0;
                code = -1;
            } else {
                pursuitStage = 6;
                code = 3;
            }
        } else {
            // A target that moves again leaves stage 6 for the stage of its level. motionStamp
            // follows the clock while it moves, so the one second counts from the stop.
            if (u == 2) pursuitStage = 3;
            if (u == 3) pursuitStage = 4;
            if (u == 4) pursuitStage = 5;
            motionStamp = static_cast<float>(worldNow);
        }
    }

    // At levels 31 to 39 the chase ends only when the target's damage passes 0.99, as the stopping
    // rule above covers levels below 30.
    if (target && target->pursuitLevel > 30 && target->pursuitLevel < 40 && target->damageLevel() > 0.99f) {
        target->pursuitLevel = 0;
        target = targetTrailer = nullptr;
        if (isPursuitState(state)) setState(kHeliReturnHome);
        return;
    }
    switch (code) {
        // An order is given only when the state differs; repeating it each step would keep
        // restarting the sight clock and the escort phase in setState.
        case 3:
            if (state != kHeliAttack) attack(target);
            break;
        case 2:
            if (state != kHeliEscort) escort(target);
            break;
        case 1:
            if (state != kHeliApproach) approach(target);
            break;
        case -1:
            if (isPursuitState(state)) setState(kHeliReturnHome);
            break;
        default:
            break;
    }
}

// A null vehicle leaves both target and state as they were.
void _Helicopter::takeTarget(_Vehicle* v, int newState) {
    if (!v) return;
    target = v;
    targetTrailer = nullptr;
    setState(newState);
}

void _Helicopter::setState(int newState) {
    const int old = state;
    // These states drop their goal on leaving, so the next one does not steer for a stale point.
    if (old == kHeliHover || old == kHeliReturnAlongWay || old == kHeliHold || old == kHeliApproach ||
        old == kHeliEscort || old == kHeliReturnHome)
        controls.goalValid = 0;
    const bool leavesChase =
        (old == kHeliApproach || old == kHeliEscort) && newState != kHeliApproach && newState != kHeliEscort;
    // savedState survives only a change from approach or escort to a state outside the two;
    // pursuitRule fills it in just after such a change.
    if (!leavesChase) savedState = 0;
    state = newState;
    if (newState == kHeliApproach || newState == kHeliEscort) {
        // The sight clock restarts, so a new chase begins with its full patience.
        lastSightTime = physicsTime();
        escortPhase = 0;
    }
}

// The order is ignored when no matching vehicle is found, except for the return home, which needs
// none.
void _Helicopter::command(int storedState, int key) {
    if ((key != 0 && findByKey(key)) || (key == 0 && findNearestVip()) || storedState == kHeliReturnHome)
        setState(storedState);
}

void _Helicopter::decide() {
    HeliControls& c = controls;
    wayFrozen = 0;
    validateTarget();
    // These states read the target's position, so without one they must give way before the switch
    // below.
    if (!target && (state == kHeliHold || state == kHeliApproach || state == kHeliAttack))
        setState(kHeliHover);
    // Commands start afresh each step; the state rules that compute pitch themselves clear its
    // enabled flag and write the output directly.
    for (int ch = 0; ch < kHeliChannels; ++ch) {
        c.enabled[ch] = 1;
        c.direction[ch] = 0;
        c.output[ch] = 0;
    }
    const float dt = physicsDt();
    switch (state) {
        case kHeliManual:
        case kHeliManual2: {
            c.update(physicsTime(), dt);
            const int lift = c.direction[kHeliLift];
            // The lift command scales lookAhead instead of passing through: with dt 0.1, a lift of
            // 1 takes 100 to 109 and -1 takes it to 90. Lowering stops at 20.
            if (lift > 0 || c.lookAhead > 20)
                c.lookAhead = static_cast<int>(c.lookAhead * (1 + dt * lift / (dt + 1)));
            c.direction[kHeliLift] = 0;
            c.output[kHeliLift] = 0;
            break;
        }
        case kHeliHover:
            hoverAndWatch();
            pickTarget();
            break;
        case kHeliReturnAlongWay:
            if (goHome()) setState(kHeliHover);
            pickTarget();
            break;
        case kHeliHold:
            c.goalValid = 1;
            c.goal = positionOf(target);
            break;
        case kHeliApproach:
        case kHeliAttack:
        case kHeliEscort:
            pursuitRule();
            break;
        case kHeliReturnHome:
            if (goHome()) hoverAndWatch();
            pickTarget();
            break;
        default:
            break;
    }
    // Resumes a chase broken off for lack of sight as soon as the target is seen again. Any state
    // other than flying back or hovering cancels the memory.
    if (savedState == kHeliEscort || savedState == kHeliApproach) {
        if (state != kHeliReturnAlongWay && state != kHeliHover)
            savedState = 0;
        else if (checkTargetLost() == 0)
            setState(savedState);
    }
}

void _Helicopter::pursuitRule() {
    HeliControls& c = controls;
    const qvVector P = M.row[3];
    // Past the radius around home the target is dropped entirely, so savedState cannot bring this
    // chase back.
    if (horizontalDistance(P, home) > radius) {
        target = targetTrailer = nullptr;
        setState(kHeliReturnHome);
        return;
    }
    const float f = forwardSpeed();
    const float s = length(target->V);
    const qvVector tp = positionOf(target);
    const qvVector tF = target->getM().row[1];
    c.goalValid = 1;
    // The escort lead grows with the target's speed: 2.5 m at rest, 13.75 m at 27 and never quite
    // 15. The goal lies half as far again beyond the lead, plus half a second of travel, while h
    // is measured to the lead itself.
    const float L = state == kHeliEscort ? (s + 0.5f) * 15 / (s + 3) : 30.0f;
    const qvVector lead = tp + L * tF;
    c.goal = tp + 1.5f * L * tF + 0.5f * target->V;
    const float h = horizontalDistance(P, lead);

    const int sight = checkTargetLost();
    if (sight == 1 || sight == 2) {
        // Copied first because setState overwrites state. An attack is not remembered, so it does
        // not resume by itself.
        const int current = state;
        setState(sight == 1 ? kHeliReturnAlongWay : kHeliHover);
        savedState = current == kHeliApproach || current == kHeliEscort ? current : 0;
        return;
    }

    c.enabled[kHeliPitch] = 0;
    float& out = c.output[kHeliPitch];
    int& dir = c.direction[kHeliPitch];
    const float af = std::fabs(f);
    if (state == kHeliEscort) {
        const qvVector l = invM.transformPoint(tp);
        // Firing starts with the target within about 27 degrees of the nose and stops beyond about
        // 35. Between the two the request keeps its value, so it does not flicker at the edge.
        if (std::fabs(l.x) < 0.5f * l.y)
            fireRequest = 1;
        else if (std::fabs(l.x) > 0.707f * l.y)
            fireRequest = 0;
        const float a = std::max(s, 1.0f);
        const float k = (s + 0.1f) / (s + 5);
        const float g = 25 / std::max(h, 1.0f);
        // Phase 0 closes on the lead point and phase 1 heads for the target with gentle pitch
        // until h exceeds L. With s and af 20 and h 50, phase 0 gives about 0.46. The second test
        // is no else, so a switch to phase 1 acts in the same step.
        if (escortPhase == 0) {
            dir = 1;
            out = 1 / (g + 0.6f * af / a + 0.3f) * k * k;
            if (h <= 10) escortPhase = 1;
        }
        if (escortPhase == 1) {
            c.goal = tp + target->V;
            dir = 1;
            out = 0.15f * k * k * k;
            if (h > L) escortPhase = 0;
        }
    } else if (state == kHeliApproach) {
        if (h < 15) {
            // Close to the lead point pitch opposes forward speed: at 30 this gives -0.075, while
            // the attack's rule gives -1.5.
            out = -0.1f * f / (af + 10);
            dir = out >= 0 ? 1 : -1;
        } else {
            dir = 1;
            out = 0.6f / (25 / std::max(h, 1.0f) + 0.6f * af / std::max(s, 0.1f) + 0.3f);
        }
    } else {
        if (h < 15) {
            out = -2 * f / (af + 10);
            dir = out >= 0 ? 1 : -1;
        } else {
            dir = 1;
            out = 0.1f / (15 / std::max(h, 1.0f) + 0.3f);
        }
    }
}

// Returns 1 when the run from copter::run plus 5 m exceeds the distance home, leaving goal and
// pitch to the caller. Until then it steers for the node below the top, or for home once only one
// road is left.
int _Helicopter::goHome() {
    HeliControls& c = controls;
    wayFrozen = 1;
    const qvVector P = M.row[3];
    const float D = horizontalDistance(P, home);
    if (copter::run(*this, heading()) + kArrivalMargin > D) return 1;
    c.enabled[kHeliLift] = c.enabled[kHeliTurn] = 1;
    c.direction[kHeliLift] = 0;
    c.enabled[kHeliPitch] = 0;
    c.direction[kHeliPitch] = 1;
    c.goalValid = 1;
    c.output[kHeliPitch] = 2 / (std::fabs(forwardSpeed()) + 3) * (D + 10) / (D + 100);
    c.goal = way.top() > 1 ? copterWorld().nodePoint(way.below()) : home;
    // Within 20 m the node counts as reached and is popped, so the next step aims one road further
    // back.
    if (length(c.goal - P) < kWayNodeReached) way.pop();
    return 0;
}

void _Helicopter::hoverAndWatch() {
    HeliControls& c = controls;
    c.enabled[kHeliPitch] = 0;
    const float f = forwardSpeed();
    // Pitch opposes forward speed and stays below 1 in size: -0.5 at 10, -0.75 at 30.
    c.output[kHeliPitch] = -f / (std::fabs(f) + 10);
    c.direction[kHeliPitch] = c.output[kHeliPitch] >= 0 ? 1 : -1;
    if (_Vehicle* v = findNearest()) {
        c.goal = positionOf(v);
        c.goalValid = 1;
    }
}
