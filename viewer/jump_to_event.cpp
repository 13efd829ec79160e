// Putting the player's vehicle back on the road: the road found where it
// stands (or where the viewer last saw it on a road, or a return point, or
// its last good place), a free slot across the road, the ground under it.
#include "viewer/jump_to_event.h"

#include <cmath>
#include <cstdio>

#include "ai/rules/game_commands.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/pos_angles.h"
#include "engine/warning_log.h"
#include "moving/body_contact.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "render/node.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/chase_camera.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

namespace {

constexpr qvVector kX{1, 0, 0};
constexpr qvVector kY{0, 1, 0};
constexpr qvVector kZ{0, 0, 1};
constexpr int kAttempts = 15;
constexpr float kAttemptStep = 5.0f;
constexpr int kGroundDoublings = 15;  // up to 32768 above and below
constexpr float kGroundLift = 1.5f;
constexpr float kEdgeInset = 1.5f;
constexpr double kFallbackWidth = 30;
constexpr float kSlotSpacing = 2.0f;
// Widens the sum of the two radii in the quick distance test: radii of 4 and 6 send every pair
// closer than 15 to the exact collision test.
constexpr float kNearFactor = 1.5f;
constexpr float kSlotAbove = 2.0f, kSlotBelow = 3.0f;
constexpr float kContactReach = 10.0f;
// The codes add up to the result of jump_to_event. The source of the place is 1 or 2 for the road
// at the current position, 3 or 4 for the road last seen, 5 or 6 for the places below. So 13 means
// the road last seen (3) with the ground taken from a scene object (10).
constexpr int kResultReturnPoint = 5;
constexpr int kResultLastGood = 6;
constexpr int kResultSceneGround = 10;
constexpr int kResultNoGround = 20;
constexpr int kResultNoSlot = 100;

const char* nameOf(const qvNode* n) {
    return n && n->getName() ? n->getName() : "";
}

// Rotation about Z that turns Y onto the flat direction d, with origin p.
qvMatrix headingFrame(const qvVector& d, const qvVector& p) {
    // x comes first because the angle is measured from Y: d = (1, 0, 0) gives -90 degrees, which
    // carries Y onto X.
    qvMatrix M = rotationZ(-std::atan2(d.x, d.y));
    M.row[3] = p;
    return M;
}

bool positionEmpty(const PositionId& p) {
    return p.road.isNone() && p.node.isNone() && p.offset == 0 && p.segment == 0 && p.curve == 0 &&
           p.flags == 0;
}

// The road or scene hit under a point; false when the segment hits
// nothing or only a moving item.
bool solidGroundUnder(_Vehicle* v, qvNode* room, const qvVector& upper, const qvVector& lower) {
    if (!room) return false;
    NodeQuery q;
    if (!worldQuery(room, v->queryOwner(), 0, upper, lower, q)) return false;
    return validMovingItem(q.hitOwner) == nullptr;
}

// Tests the vehicle at S, and the semitrailer at S2 if there is one, against every other moving
// item. Without a semitrailer S2 is not used for any test.
bool slotFree(_Vehicle* v, _Vehicle* semi, const qvMatrix& S, const qvMatrix& S2) {
    const qvMatrix IS = inverse(S);
    const qvMatrix IS2 = inverse(S2);
    const MovingItemArray all = movingItemArray();
    for (int i = 0; i < all.count; ++i) {
        _MovingItem* item = all.items[i];
        // Both still stand at their old place during the search and would otherwise block slots
        // close to it.
        if (item == v || item == semi) continue;
        const qvMatrix& IM = item->getM();
        float s = 0;
        if (length(IM.row[3] - S.row[3]) < (v->radius + item->radius) * kNearFactor &&
            collideBodies(v, S, IS, item, IM, item->getInvM(), &s))
            return false;
        // The semitrailer is tested where it will stand, under the fifth
        // wheel of the tractor's slot.
        if (semi && length(IM.row[3] - S2.row[3]) < (semi->radius + item->radius) * kNearFactor &&
            collideBodies(semi, S2, IS2, item, IM, item->getInvM(), &s))
            return false;
    }
    return true;
}

}  // namespace

// Returns 1 when the named room leads to a road, 2 when only the search without a room does, and 0
// for neither. The fallback also runs when the room is known but has no road there, and it then
// overwrites *pos. Callers should test *roomNode before using *pos.
int findLocalRoad(const char* roomName, const qvVector* position, qvNode** roomNode, PositionId* pos,
                  int fallback) {
    *roomNode = nullptr;
    int result = 0;
    const RoomId id = findRoomId(roomName ? roomName : "");
    // An empty position means that no road was found, so *roomNode stays null and the caller's
    // next step is tried.
    auto lookup = [&](const PositionId& p) {
        if (positionEmpty(p)) return;
        LocalRoadParameters rp;
        getRoadParameters(p, rp);
        *roomNode = findNodeIn(nullptr, rp.roomName);
    };
    if (!id.isNone()) {
        *pos = getPositionId(id, *position);
        lookup(*pos);
        if (*roomNode) result = 1;
    }
    if (!*roomNode && fallback) {
        *pos = getPositionId(*position);
        lookup(*pos);
        if (*roomNode) return 2;
    }
    return result;
}

int isOnRoadAt(PositionId pos) {
    LocalRoadParameters rp;
    getRoadParameters(pos, rp);
    return (rp.laneFlags & 0xC) ? 1 : 0;
}

// Returns 0 and leaves the vehicle where it is when it has no room or no road lies above or below
// it. It looks for roads only, not for scene objects, and does not check for other vehicles.
int placeOnGround(_Vehicle* vehicle) {
    const qvMatrix M0 = vehicle->getM();
    qvVector p = M0.row[3];
    double x, y, z, a, b, c;
    matrixToPosAngles(M0, x, y, z, a, b, c);
    qvNode* R = vehicle->getRoom();
    bool found = false;
    // The reach grows from 2 to 11, 101 and 1001, so a road near the vehicle's height is found
    // before one far above or below.
    for (int i = 0, s = 1; i < 4 && R; ++i, s *= 10) {
        const float reach = static_cast<float>(s + 1);
        qvVector hit, normal;
        if (segment_road_point(R, p + reach * kZ, p - reach * kZ, hit, normal)) {
            p = hit + kGroundLift * kZ;
            found = true;
            break;
        }
    }
    if (!found) return 0;
    // Only the first angle is kept; the other two become 0, so the vehicle does not keep its old
    // tilt.
    const qvMatrix M = matrixFromPosAngles(p, a, 0, 0);
    qvNode* R2 = roomAfterMove(R, M0.row[3], p);
    vehicle->place(R2, M, 0);
    viewerLink().placeCamera(R2, M);
    return 1;
}

// Makes up to 15 attempts, each in three steps: choose a place and direction, find the ground
// there, then try the slots across the road. The first slot that passes every test ends the
// search. The vehicle itself is not moved until then, so its own matrix still gives the starting
// pose in later attempts.
int _Viewer::jump_to_event(int flag) {
    _Vehicle* v = liveVehicle();
    if (!v) {
        viewerLink().placeCamera(place_room, place_M);
        chaseCamera.attach(nullptr);
        return 0;
    }
    if (v->fire.state() == kFireSmouldering || v->fire.state() == kFireBurning) v->extinguish(1);
    if (_Car_V* m = v->physicalModel()) m->cmd.resetRequest = 1;
    v->V_set_V(qvVector());
    v->V_set_iW(qvVector());

    const qvMatrix& VM = v->getM();
    const qvVector f = VM.row[1];
    // The double cross product drops the vertical part of the forward axis: (0.6, 0, 0.8) becomes
    // (0.6, 0, 0) and, normalised, (1, 0, 0).
    const qvVector d = normalize(cross(cross(kZ, f), kZ));
    const qvMatrix B = headingFrame(d, VM.row[3]);
    qvMatrix M = B;
    qvNode* R = v->getRoom();
    const bool noOwner = v->player == noPlayer();
    int b = 0, r = 0;
    qvVector T = d;
    _VEH_Tractor* tractor = v->kind() == 1 ? static_cast<_VEH_Tractor*>(v) : nullptr;
    _VEH_SemiTrailer* semi = tractor ? tractor->coupledSemiTrailer() : nullptr;

    for (int W = 0; W < kAttempts; ++W) {
        qvNode* N = nullptr;
        // With a player, each step goes 5 units back along the frame the previous attempt ended
        // with. Without one, it is measured afresh from the starting frame B, so those shifts do
        // not add up. Only the position is taken over; M keeps its rotation.
        if (W > 0) {
            qvMatrix C = noOwner
                             ? multiplyMatrix(translationMatrix(static_cast<float>(noPlayerShift(W)) * kY), B)
                             : multiplyMatrix(translationMatrix(-kAttemptStep * kY), M);
            R = roomAfterMove(R, M.row[3], C.row[3]);
            M.row[3] = C.row[3];
        }
        PositionId pos;
        // A vehicle without a player skips the road lookup, so N stays null and the return point
        // or the last good place is used.
        if (!noOwner) {
            // A set flag looks for the road at the place being tried. Otherwise the road the
            // viewer last saw comes first, and the vehicle's own position is used only if that
            // fails.
            if (flag) {
                const qvVector at = M.row[3];
                r = findLocalRoad(nameOf(R), &at, &N, &pos, 1);
            } else {
                r = findLocalRoad(road_room, &road_pos, &N, &pos, 1);
                if (r > 0) {
                    // Keeps the two sources apart in the result, and the direction test below
                    // depends on it.
                    r += 2;
                } else {
                    const qvVector at = VM.row[3];
                    r = findLocalRoad(nameOf(v->getRoom()), &at, &N, &pos, 1);
                }
            }
        }
        qvVector P;
        double w = kFallbackWidth;
        if (N) {
            pos = getRightDirection(v->player, pos);
            P = getCoordinates(pos);
            T = normalize(getTangent(pos));
            LocalRoadParameters rp;
            getRoadParameters(pos, rp);
            w = rp.width;  // the width interpolated along the road
            // A road 10 wide gives 3.5, which is half the width less the inset. cross(T, kZ)
            // points to the right of T, as Y gives X.
            const float h = static_cast<float>(w * 0.5 - kEdgeInset);
            // A negative dot product means the directions are more than 90 degrees apart. The
            // road's direction is compared with road_dir when the place came from the road last
            // seen, and with the vehicle's forward axis when it came from its own position.
            const bool wrong = ((r == 3 || r == 4) && dot(road_dir, T) < 0) ||
                               ((r == 1 || r == 2) && dot(v->getM().row[1], T) < 0);
            if (!wrong) {
                P += h * cross(T, kZ);
            } else if (isOnRoadAt(pos)) {
                P += h * cross(T, kZ);
                T = -T;
            } else {
                T = -T;
                P += h * cross(T, kZ);
            }
        } else if (qvNode* rpRoom =
                       returnPoints.roomName[0] ? findNodeIn(nullptr, returnPoints.roomName) : nullptr) {
            N = rpRoom;
            P = returnPoints.nearest;
            T = returnPoints.nearestDir;
            r = kResultReturnPoint;
        } else {
            const qvMatrix& good = v->history.lastGoodM;
            qvNode* goodRoom = findNodeIn(nullptr, v->history.lastGoodRoomName);
            // Later attempts use the shifted position and keep the direction T from the attempt
            // before. If the last good room cannot be found N is null, the ground search is
            // skipped and the function ends below.
            if (W > 0) {
                P = M.row[3];
                N = goodRoom ? roomAfterMove(goodRoom, good.row[3], P) : nullptr;
            } else {
                N = goodRoom;
                if (!N) {
                    N = v->getRoom();
                    char text[256];
                    std::snprintf(
                        text, sizeof text, "%s\"%s\" not found \n  Current room \"%s\" is used instead",
                        "_Viewer::jump_to_event() #1: lastGoodRoom ", v->history.lastGoodRoomName, nameOf(N));
                    warning(text, 0);
                }
                P = good.row[3];
                T = good.row[1];
            }
            r = kResultLastGood;
        }

        // The ground under the place.
        M = headingFrame(T, P);
        bool ground = false;
        // The reach doubles from 2, so the closest ground is met first. At each size the road is
        // tried before scene objects.
        for (int i = 1; i <= kGroundDoublings && N; ++i) {
            const float s = static_cast<float>(1 << i);
            qvVector hit, normal;
            int found = segment_road_point(N, P + s * kZ, P - s * kZ, hit, normal);
            if (!found && segmentObjPoint(N, P + s * kZ, P - s * kZ, hit, normal)) {
                found = 1;
                b = kResultSceneGround;
            }
            if (found) {
                P = hit + kGroundLift * normal;
                N = roomAfterMove(N, M.row[3], P);
                M.row[3] = P;
                ground = true;
                break;
            }
        }
        // Missing ground ends the whole search instead of moving on to the next attempt. The
        // result is the same whether or not placeOnGround succeeds: 26 for the last good place.
        if (!ground) {
            placeOnGround(v);
            return r + kResultNoGround;
        }

        // The slots across the road.
        const int m = roadSlots(w);
        // Slot 0 is at M itself and each further one lies 2 units more to the left of the heading,
        // since X points right.
        for (int j = 0; j < m; ++j) {
            const qvMatrix S = multiplyMatrix(translationMatrix(-kSlotSpacing * j * kX), M);
            // The semitrailer's slot: where placing the tractor at S carries
            // it (its rotation kept, its kingpin on the slot's fifth wheel).
            qvMatrix S2 = S;
            if (semi) {
                S2 = semi->getM();
                S2.row[3] += S.transformPoint(tractor->fifthWheelPoint()) - tractor->kingpinInWorld();
            }
            if (!slotFree(v, semi, S, S2)) continue;
            qvNode* N2 = roomAfterMove(N, M.row[3], S.row[3]);
            const qvVector upper = S.row[3] + kSlotAbove * kZ;
            // The room is worked out again for the upper point because the segment may start in a
            // different room from the slot.
            if (!solidGroundUnder(v, roomAfterMove(N2, S.row[3], upper), upper, S.row[3] - kSlotBelow * kZ))
                continue;
            bool contacts = true;
            // Every box point needs ground within 10 units above or below it, so a slot where part
            // of the vehicle would hang over a drop is refused. A moving item under a point does
            // not count as ground.
            for (int k = 0; k < v->nBoxPoints && contacts; ++k) {
                const qvVector c = S.transformPoint(v->boxPoints[k]);
                const qvVector top = c + kContactReach * kZ;
                contacts = solidGroundUnder(v, roomAfterMove(N2, S.row[3], top), top, c - kContactReach * kZ);
            }
            if (!contacts) continue;
            v->place(N2, S, 0);
            viewerLink().placeCamera(N2, S);
            chaseCamera.attach(v);
            return r + b;
        }
    }
    // Every attempt failed to find a slot, so the vehicle is put on the ground where it stands.
    // The sign tells whether that worked: 106 if it did, -106 if no road was found there either.
    const int result = r + b + kResultNoSlot;
    return placeOnGround(v) ? result : -result;
}
