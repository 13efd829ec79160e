// Contact events of sharp objects: a pump blown up, a tree swaying, and a
// post, traffic light, radar or street lamp tilted or knocked over.
#include "moving/contact_event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/pos_angles.h"
#include "moving/item_collision.h"
#include "moving/moving_item.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/hit_records.h"
#include "physics/physics_clock.h"
#include "render/group_nodes.h"
#include "render/node.h"

using namespace contact_event;

namespace {

// The largest fall at the impulse limit, and how much of a fall the ground
// takes; the impulse a fall absorbs; the tilt beyond which a node no longer
// stands; the least up-component of a standing node; how far a lying node
// leans to the ground.
constexpr float kLargestFall = 1.5393804f;
constexpr float kGroundShare = 0.9f;
constexpr float kAbsorption = 0.649612f;
// 120 degrees, in radians.
constexpr float kStandingTilt = 2.0943952f;
// The cosine of 60 degrees: a node leaning further than that counts as lying.
constexpr float kUpright = 0.5f;
constexpr float kLyingShare = 0.98f;
// The ground probe starts this high above the parent and reaches ten times
// the direction (h − up).
constexpr float kProbeHeight = 4;
constexpr float kProbeLength = 10;
// Each pump owns two bits of the station's state, so pump 2 is masked by 3 << 4 = 0x30.
constexpr int kPumpBits = 3;
constexpr int kMaxPump = 2;
constexpr size_t kMaxEventName = 99;

const char* nameOf(const qvNode* node) {
    const char* n = node ? node->getName() : nullptr;
    return n ? n : "";
}

// Reads the word byte by byte, lowest first, so neither alignment nor the machine's byte order
// matters. Data that is absent or shorter than four bytes gives 0.
uint32_t firstWord(const Event& e) {
    if (!e.data || e.dataSize < 4) return 0;
    return static_cast<uint32_t>(e.data[0]) | static_cast<uint32_t>(e.data[1]) << 8 |
           static_cast<uint32_t>(e.data[2]) << 16 | static_cast<uint32_t>(e.data[3]) << 24;
}

// Copies a zero-terminated name of the data from *pos into out (at most
// kMaxEventName characters and its zero); *pos moves past the name's zero.
size_t copyEventName(const uint8_t* data, size_t size, size_t* pos, char* out) {
    // Returns the bytes written with the zero, so a second name can go right behind the first:
    // "abc" returns 4. The rest of an overlong name is skipped, which leaves *pos at the next
    // name.
    size_t n = 0;
    while (*pos < size && data[*pos] && n < kMaxEventName) out[n++] = static_cast<char>(data[(*pos)++]);
    out[n] = 0;
    while (*pos < size && data[*pos]) ++*pos;
    if (*pos < size) ++*pos;
    return n + 1;
}

// The node named after "e_" in the parent's name of the sharp object, and
// under it the switch of that name.
qvNode* eventSwitch(const qvNode* sharp, const char* switchName) {
    const qvNode* parent = sharp ? sharp->parent : nullptr;
    const char* name = nameOf(parent);
    // A parent named "e_X" leads to the node X. Without the prefix, or with nothing after it,
    // there is no switch.
    if (std::strncmp(name, "e_", 2) != 0 || !name[2]) return nullptr;
    qvNode* target = findNodeIn(nullptr, name + 2);
    return target ? findNodeIn(target, switchName) : nullptr;
}

// The line goes through the origin, so the turn adds no translation, and a node turned before its
// own matrix keeps its place in the parent.
qvMatrix turn(const qvVector& axis, float angle) {
    return rotationAboutLine(zeroVector, axis, angle);
}

}  // namespace

void findEventNumber(TagRecord* record, void* data) {
    const NodeEventRecord r = eventRecordOf(record);
    if (r.kind == kStationEventKind) *static_cast<int*>(data) = r.subKind;
}

int _MovingItem::receiveEvent(const Event& event) {
    if (event.type != kType) return 0;
    eventSubtype = event.subtype;
    if (eventSubtype < kPost || eventSubtype > kStreetLamp) {
        // An unknown subtype is cleared, so processContactEvent finds nothing to answer.
        eventSubtype = 0;
        return 0;
    }
    switch (eventSubtype) {
        case kTree:
            eventParam = event.treeNode;
            break;
        case kPump:
            // Uses prevV, not V. A slower touch leaves the pump alone but still counts as a sharp
            // contact and returns 1.
            if (length(prevV) >= kPumpSpeed) {
                const int pump = static_cast<int>(firstWord(event) & 0xFFFF);
                if (pump > kMaxPump) {
                    char text[128];
                    std::snprintf(
                        text, sizeof text,
                        "The number of filling station is WRONG \nparameter 2 (=%d) in struct Event ", pump);
                    fatalDynamicError(text);
                }
                int station = -1;
                bool found = false;
                struct Search {
                    int* station;
                    bool* found;
                } search{&station, &found};
                forEachNodeAtPoint(
                    room, M.row[3].x, M.row[3].y, M.row[3].z,
                    [](TagRecord* record, void* data) {
                        auto* s = static_cast<Search*>(data);
                        if (eventRecordOf(record).kind != kStationEventKind) return;
                        // If several records of this kind are visited, the last one gives the
                        // station number.
                        findEventNumber(record, s->station);
                        *s->found = true;
                    },
                    &search);
                if (!found)
                    fatalDynamicError(
                        "Not found event \xB9"
                        "32 near the filling station");
                const int state = movingWorld().getBenzoPumpState(station);
                // A pump is hit only while both its bits are clear: for pump 1 the mask is 0xC, so
                // a state of 0x4 stops a second hit.
                if (!(state & (kPumpBits << (2 * pump)))) movingWorld().hitPetrolPump(station, pump, this);
            }
            break;
        default:
            if (event.node) {
                eventNode = event.node;
                eventParam = event.sharpObject;
                eventPoint = event.point;
                if (eventSubtype == kRadar) {
                    // The id is kept as raw bytes in eventData, and processContactEvent copies it
                    // back the same way.
                    const uint32_t id = firstWord(event);
                    std::memcpy(eventData, &id, sizeof id);
                } else if (eventSubtype == kStreetLamp && event.data) {
                    size_t pos = 0;
                    // Two names are stored back to back, each with its zero: first the lamp, then
                    // the node to hide. processContactEvent steps over the first zero to reach the
                    // second name.
                    const size_t first = copyEventName(event.data, event.dataSize, &pos, eventData);
                    copyEventName(event.data, event.dataSize, &pos, eventData + first);
                }
            }
            break;
    }
    setCollisionFlag(kSharpContact);
    return 1;
}

// Answers the event kept by receiveEvent. The result is 1 only when a node was knocked down and
// the body's velocities were scaled here. It is 0 for a tree, a node that is only tilted, and a
// fall that absorbs the whole impulse.
int _MovingItem::processContactEvent() {
    if (eventSubtype == kTree) {
        // The wall collision changes V, so the old value must be saved first: the velocity lost
        // times the mass is the impulse handed to the tree.
        const qvVector before = V;
        perform_mi_wall_smooth_collision(this, contactRecord.hitPoint, contactRecord.hitNormal);
        movingWorld().treeCollision((before - V) * mass, eventParam, nullptr);
        return 0;
    }
    if (eventSubtype != kPost && eventSubtype != kTrafficLight && eventSubtype != kRadar &&
        eventSubtype != kStreetLamp)
        return 0;
    qvNode* node = eventNode;
    if (!node) return 0;

    // The impulse of the body's contact point.
    const qvVector c = contactFrame.transformPoint(eventPoint);
    // The angular velocity comes from the momentum divided by the inertia in the contact frame.
    // Its cross product with the contact point adds the spin's share to V, so a spinning body can
    // hit harder than its centre's speed suggests.
    const qvVector w = divComponents(rotate(wMP, contactFrame), inertia);
    const qvVector v = V + rotate(cross(w, c), M);
    const qvVector J = v * mass;
    const float j = length(J);
    const qvVector Jhat = normalize(J);
    const float limit = (eventSubtype == kPost || eventSubtype == kTrafficLight) ? kLimitLight : kLimitHeavy;
    if (j < kThreshold) return 0;

    qvMatrix A;
    ::getNodeMatrix(node, A);
    qvNode* parent = node->parent;
    if (!parent) {
        char text[256];
        std::snprintf(text, sizeof text, "Space[%s] has no parent. (Node[%s])", nameOf(node),
                      nameOf(eventParam));
        fatalDynamicError(text);
    }
    MovingWorld& world = movingWorld();
    // These effects come before the test for a lying node, so any hit of at least the threshold
    // applies them, even when the node is already down.
    if (eventSubtype == kRadar) {
        int id;
        std::memcpy(&id, eventData, sizeof id);
        if (int* state = world.findAnmObject(id)) *state |= 1;
    } else if (eventSubtype == kStreetLamp) {
        qvNode* lamp = findNodeIn(nullptr, eventData);
        if (lamp && lamp->getType() == ntLamp) static_cast<LampNode*>(lamp)->on = 0;
        const char* hideName = eventData + std::strlen(eventData) + 1;
        if (qvNode* hidden = hideName[0] ? findNodeIn(nullptr, hideName) : nullptr)
            hidden->flags |= kNodeHidden;
    }
    if (eventSubtype == kRadar || eventSubtype == kStreetLamp)
        setSwitchIndex(eventSwitch(eventParam, eventSubtype == kRadar ? "RadarHeadOn" : "FonarHeadOn"), 1);

    qvMatrix PW;
    getNodeWorldMatrix(parent, PW);
    const qvVector P = PW.row[3];
    // A places the node in its parent and PW the parent in the world. A stays unchanged below
    // because it is also sent as the pose before the fall.
    const qvMatrix W = multiplyMatrix(A, PW);
    if (W.row[2].z < kUpright) return 0;  // it lies already

    // The ground the node falls to, in the direction of the impulse.
    const qvVector U = unitZ;
    // The horizontal part of the impulse direction: (0.6, 0, -0.8) gives (1, 0, 0).
    const qvVector h = normalize(cross(cross(U, Jhat), U));
    qvVector n = U;
    if (qvNode* probeRoom = room ? roomAfterMove(room, M.row[3], contactRecord.hitPoint) : nullptr) {
        // The probe goes down at 45 degrees, so on level ground at the parent's height it lands 4
        // away. Without a hit, n stays vertical.
        const qvVector S = P + U * kProbeHeight;
        qvVector G, normal;
        if (segment_road_point(probeRoom, S, S + (h - U) * kProbeLength, G, normal)) {
            const qvVector D = G - P;
            // The ground normal within the vertical plane of the fall; a sideways slope is
            // ignored. With the ground 1 higher at a distance of 3, D = (3, 0, 1) and n points
            // along (-1, 0, 3).
            n = normalize(cross(cross(D, U), D));
        }
    }
    // F is the impulse direction laid into the ground plane, and phi the angle the node's up axis
    // must turn to reach it: about 1.571 for an upright node on level ground.
    const qvVector F = normalize(cross(cross(n, Jhat), n));
    const float phi = static_cast<float>(physicsAcos(dot(W.row[2], F)));
    const qvVector axis = normalize(cross(W.row[2], F));
    // The axis is taken into the node's own frame because the turn is multiplied in before A.
    const qvVector localAxis = rotate(axis, inverse(W));
    // The angle grows linearly from 0 at the threshold. A post hit with 12500 gets 7500 * 1.539 /
    // 15000 = 0.77 rad and still stands; upright on level ground it passes 60 degrees at about
    // 15200.
    const float theta = std::min((j - kThreshold) * kLargestFall / (limit - kThreshold), kGroundShare * phi);
    // kAbsorption is the reciprocal of kLargestFall, so this is the impulse above the threshold at
    // which theta reaches its cap. For an upright post on level ground it is about 13780.
    const float absorbed = kAbsorption * kGroundShare * phi * (limit - kThreshold);

    int result = 0;
    qvMatrix fallen;
    const qvMatrix C = multiplyMatrix(turn(localAxis, theta), A);
    const qvMatrix CW = multiplyMatrix(C, PW);
    // To stand, the node must stay within 60 degrees of both the ground normal and the vertical,
    // and its up axis must not have swung past the perpendicular to F.
    const bool stands = dot(CW.row[2], n) >= kUpright && theta <= kStandingTilt &&
                        !(dot(CW.row[2], F) < 0 && dot(W.row[2], F) > 0) && CW.row[2].z >= kUpright;
    if (stands) {
        fallen = C;
    } else {
        // It lies down and no longer collides; the body keeps what the fall
        // did not absorb.
        if (eventParam) eventParam->flags |= kNodeHidden;
        if (j > absorbed) {
            // The body keeps the unabsorbed share: with j = 20000 and 13780 absorbed, both
            // velocities are scaled by about 0.31. When nothing would remain, they are left as
            // they are and the result stays 0.
            const float s = 1 - absorbed / j;
            set_V(V * s, "AnmCol#1");
            set_iW(iW * s, "AnmCol#2");
            result = 1;
        }
        double x, y, z, a, b, cAngle;
        matrixToPosAngles(PW, x, y, z, a, b, cAngle);
        // The heading of the impulse, measured from +y towards +x. The lying pose is built from
        // it, the parent's angle and the lean, not by turning A further.
        const float psi = std::atan2(J.x, J.y);
        const float beta = kLyingShare * static_cast<float>(physicsAcos(dot(F, PW.row[2])));
        fallen = multiplyMatrix(rotationZ(-(psi + static_cast<float>(a))), turn(localAxis, beta));
        // The lying node is put at its parent's origin, while a tilted one keeps its offset from
        // A.
        fallen.row[3] = qvVector();
        if (eventSubtype == kTrafficLight) setSwitchIndex(eventSwitch(eventParam, "TL_operative"), 0);
    }
    setNodeMatrix(node, 0, fallen);
    // The pose before goes out first, then the new one; a node that is only tilted sends both as
    // well.
    sendSignFall(nameOf(node), A);
    sendSignFall(nameOf(node), fallen);
    return result;
}
