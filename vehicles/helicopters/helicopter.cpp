// The helicopter controller's construction, placement on the road network,
// lamps, road keeping and setters.
#include "vehicles/helicopters/helicopter.h"

#include <cmath>
#include <cstdio>

#include "engine/warning_log.h"
#include "physics/fatal_report.h"
#include "physics/node_helpers.h"
#include "physics/physics_clock.h"
#include "vehicles/helicopters/copter_world.h"

namespace {

// The lamps: night from 22 h to 5 h; the blink light flashes for 0.2 s
// every 1.5 s.
constexpr int kNightAfterHour = 21;
constexpr int kNightBeforeHour = 6;
constexpr float kBlinkOn = 0.2f;
constexpr float kBlinkPeriod = 1.5f;
// Road keeping: farther than 200 m from the road puts the helicopter 10 m
// above it; a squared distance of 300000 (about 548 m) from home puts it
// back home.
constexpr float kFarFromRoadSquared = 40000;
constexpr float kAboveRoad = 10;
constexpr float kFarFromHomeSquared = 300000;

constexpr float kInitialDamping = 0.99f;

}  // namespace

_Helicopter::_Helicopter(qvNode* room, const qvMatrix& placement, float pursuitRadius) {
    // init0 can leave early with the helicopter disabled, before way.init, and reset does not
    // touch the way; clearing it here gives it a defined state in that case too.
    way.clear();
    init0(room, placement);
    // Set after init0, because the reset inside it puts the default radius back.
    radius = pursuitRadius;
}

// Clears what the flight, lamps and guns build up over time. Placement, state, target and home
// stay, so it can be used without moving the helicopter or ending its task.
void _Helicopter::clearMotion() {
    V = W = qvVector();
    pitchRate = 0;
    lastPitchTarget = 0;
    lastDecision = 0;
    blinkTime = 0;
    blinkState = 0;
    fireRequest = 0;
    leftShotTime = rightShotTime = 0;
    flashPhase = 0;
    touched = 0;
    headingWander = headingWanderRate = heightWander = heightWanderRate = 0;
    dampSide = dampForward = dampVertical = dampAngular = dampPitch = kInitialDamping;
}

// Leaves the way, the home room id, the control channels and the lamp and gun nodes as they are.
// The target pointers are only dropped, since the vehicles are not owned here.
void _Helicopter::reset() {
    disabled_ = 0;
    room_ = nullptr;
    M = invM = qvMatrix();
    state = kHeliHover;
    savedState = 0;
    target = targetTrailer = nullptr;
    home = qvVector();
    radius = kHeliDefaultRadius;
    lastSight = 0;
    pursuitStage = 0;
    stageTime = 0;
    motionStamp = 0;
    clearMotion();
}

void _Helicopter::init0(qvNode* room, const qvMatrix& placement) {
    CopterWorld& world = copterWorld();
    // Must come first: it wipes the room, home, matrices and state that the lines below fill in.
    reset();
    room_ = room;
    home = placement.row[3];
    const char* name = world.nameOfRoomNode(room);
    homeRoomId = world.findRoomId(name);
    M = placement;
    invM = inverse(placement);
    state = kHeliManual;
    wayFrozen = 0;
    if (homeRoomId < 0) fatalDynamicError("_Helicopter::init0 \nroomId==RoomId()");

    CopterRoad road;
    if (!world.roadAt(homeRoomId, home, road)) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "_Helicopter::init0 \npid._road==RoadId() \nfor roomName=%.64s and Pos=%f %f %f\n(at "
                      "this time its roomId!=RoomId()",
                      name, static_cast<double>(home.x), static_cast<double>(home.y),
                      static_cast<double>(home.z));
        // The message is built before this second search because both outcomes use it: no road in
        // the whole network is fatal, while a road found outside the home room is only a warning.
        if (!world.roadAt(-1, home, road)) fatalDynamicError(text);
        warning(text, 0);
        // The road found may lie in a room whose node is not loaded. The helicopter is then
        // disabled and its way is left without a start road.
        if (!world.findRoomNode(road.roomName)) {
            disabled_ = 1;
            return;
        }
    }
    way.init(road.nodeA, road.nodeB);
}

void _Helicopter::initLights(qvNode* modelRoot) {
    const char* caller = "_Helicopter::initLights";
    searchLight = findNode(modelRoot, "SearchLightKey", caller);
    blinkLight = findNode(modelRoot, "BlinkLightKey", caller);
    staticLight = findNode(modelRoot, "StaticLightKey", caller);
    gunLeft = findNode(modelRoot, "GunLeftKey", caller);
    gunRight = findNode(modelRoot, "GunRightKey", caller);
}

void _Helicopter::updateLights() {
    const double hour = copterGameLink().hourOfDay();
    // The hour is cut to a whole number before the test: 21.9 becomes 21 and is day, 22.0 is
    // night, 5.9 becomes 5 and is still night, 6.0 is day.
    const int h = static_cast<int>(hour);
    const int night = hour >= 0 && (h > kNightAfterHour || h < kNightBeforeHour) ? 1 : 0;
    if (staticLight) SetCaseSwitch(staticLight, night);
    // The switch shows the state worked out at the previous call, as the timing below runs after
    // it. With blinkTime 0, a call at 1.6 s starts a flash, one at 1.85 s ends it, and the next
    // can start after 3.1 s.
    if (blinkLight) SetCaseSwitch(blinkLight, blinkState);
    const float now = physicsTime();
    if (now - blinkTime > kBlinkOn) blinkState = 0;
    if (now - blinkTime > kBlinkPeriod) {
        blinkTime = now;
        blinkState = 1;
    }
    if (searchLight) SetCaseSwitch(searchLight, night);
}

// M and invM are written together so that they stay inverses of each other. Velocities are not
// touched; a caller that makes a jump must clear them itself.
void _Helicopter::setPlacement(qvNode* room, const qvMatrix& matrix) {
    M = matrix;
    invM = inverse(matrix);
    room_ = room;
}

void _Helicopter::trackRoad() {
    CopterWorld& world = copterWorld();
    const char* name = world.nameOfRoomNode(room_);
    const qvVector P = M.row[3];
    // The position is recorded before the road is checked, so that the way also learns of steps
    // that end off the network.
    if (!wayFrozen) way.PushPos(world, name, P);
    const int roomId = world.findRoomId(name);
    CopterRoad road;
    if (roomId < 0 || !world.roadAt(roomId, P, road)) {
        // Entered only on a change, so a helicopter that stays off the road does not start the
        // state afresh at each call.
        if (state != kHeliReturnAlongWay) setState(kHeliReturnAlongWay);
        return;
    }
    if (lengthSquared(P - road.point) > kFarFromRoadSquared) {
        // The new matrix is built from the position alone, so the old attitude is dropped, and the
        // velocities are cleared so the old motion does not carry on from the new place.
        setPlacement(room_, translationMatrix(road.point + qvVector(0, 0, kAboveRoad)));
        V = W = qvVector();
        return;
    }
    // Squares are compared to spare the root: 547 m gives 299209 and stays, 548 m gives 300304 and
    // goes home.
    if (lengthSquared(P - home) >= kFarFromHomeSquared) {
        qvNode* homeRoom = world.findRoomNode(world.roomName(homeRoomId));
        // While the home room is not loaded the helicopter stays where it is, and the next call
        // tries again.
        if (!homeRoom) return;
        setPlacement(homeRoom, translationMatrix(home));
        V = W = qvVector();
    }
}
