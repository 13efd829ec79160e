// The rolling roadside item and the ovation item.
#include "moving/ovation_item.h"

#include <algorithm>
#include <cstring>

#include "moving/item_messages.h"
#include "moving/trash_box.h"
#include "net/net_hooks.h"
#include "net/net_world.h"
#include "net/replica_table.h"
#include "physics/node_helpers.h"
#include "physics/physics_clock.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "render/node.h"

namespace {

// The item jumps back this high above where it started.
constexpr float kHomeLift = 10;
constexpr double kShownFor = 2;  // seconds of world clock
constexpr int kScoringEventType = 2;
constexpr int kScoringEventSubtype = 2;
// Message 10: the vehicle, the points, the name's size (with its zero),
// then the name from this offset.
constexpr int kScoreFixedSize = 20;

// The name of an event's data block or a message: up to its zero within
// `size` bytes and at most 100 characters; the length, or -1 without a zero.
int boundedName(const uint8_t* p, size_t size) {
    const size_t limit = std::min<size_t>(size, _OvationItem::kMaxNameLength + 1);
    const void* end = std::memchr(p, 0, limit);
    return end ? static_cast<int>(static_cast<const uint8_t*>(end) - p) : -1;
}

}  // namespace

// ---- the rolling item

CartMovingItem::CartMovingItem(qvNetWorld* w, qvNode* anmObject, const RoadsidePlacement& at, int kind_,
                               int subtype_, int mode)
    : _MovingItem(w, at.room, anmObject, roadsideNodeMatrix(kind_, at.matrix),
                  at.matrix ? *at.matrix : identityMatrix, roadsideTech(kind_).collisionRadius,
                  roadsideNodeMode(at, mode)),
      kind(kind_),
      subtype(subtype_) {
    configure();
}

CartMovingItem::CartMovingItem(qvNetWorld* w, qvNode* anmObject, const RoadsidePlacement& at, int kind_,
                               int subtype_, int mode, int netId_)
    : _MovingItem(w, at.room, anmObject, roadsideNodeMatrix(kind_, at.matrix),
                  at.matrix ? *at.matrix : identityMatrix, roadsideTech(kind_).collisionRadius, netId_,
                  roadsideNodeMode(at, mode)),
      kind(kind_),
      subtype(subtype_) {
    configure();
}

CartMovingItem::~CartMovingItem() {
    storeRoadsideRecord(*this, kind, subtype, isReplica);
}

void CartMovingItem::configure() {
    const TrashBoxTech& t = roadsideTech(kind);
    shape = kShapeSphere;
    mass = t.mass;
    out.collisionCentre = nodeFromBody.transformPoint(t.collisionCenter);
    radius = t.collisionRadius;
    inertia = out.inertia = t.I;
    wallRestitution = wallFriction = t.rubberCollisionCoeff;
    room = holdingRoom();
    M = multiplyMatrix(bodyFromNode, getNodeMatrix());
    invM = inverse(M);
    V = iW = wMP = qvVector();
    savePrevState();
    setOutShape();
    make_out();
    noteMoved();
}

void CartMovingItem::run() {
    if (isReplica) {
        slave_run();
        return;
    }
    savePrevState();
    make_new_Pos();
    moveRoadsideBody(*this, physicsDt());
    _MovingItem::run();
}

// ---- the ovation item

_OvationItem::_OvationItem(qvNetWorld* w, qvNode* anmObject, const RoadsidePlacement& at, int kind_,
                           int subtype_, int mode)
    : CartMovingItem(w, anmObject, at, kind_, subtype_, mode) {
    setup();
}

_OvationItem::_OvationItem(qvNetWorld* w, qvNode* anmObject, const RoadsidePlacement& at, int kind_,
                           int subtype_, int mode, int netId_)
    : CartMovingItem(w, anmObject, at, kind_, subtype_, mode, netId_) {
    setup();
}

void _OvationItem::setup() {
    homeRoom = room;
    homeMatrix = M;
    homeMatrix.row[3] += unitZ * kHomeLift;
    scoreState = kIdle;
    shownNode = nullptr;
    shownTime = 0;
    lastToucher = -1;
}

void _OvationItem::run() {
    if (scoreState == kScored) {
        scoreState = kJumped;
        set_Pos(homeRoom, homeMatrix);
        set_V(qvVector(), "_OvationItem::run #1");
        set_iW(qvVector(), "_OvationItem::run #2");
    }
    if (shownNode && movingWorld().worldClock() - shownTime > kShownFor) {
        SetCaseSwitchSafe(shownNode, 0);
        shownNode = nullptr;
    }
    CartMovingItem::run();
    if (oldCollisionFlags && scoreState == kJumped) scoreState = kIdle;
}

void _OvationItem::receiveHitMessage(const uint8_t* body, int length) {
    if (scoreState != kIdle) return;
    CartMovingItem::receiveHitMessage(body, length);
}

void _OvationItem::emptyHandler(const NodeQuery* contact) {
    // A hit another station reports reaches only this handler (its impulse
    // notice is for local hits): the other station's truck touched the
    // ball all the same.
    if (contact) onHit(*contact);
}

void _OvationItem::onHit(const NodeQuery& contact) {
    if (isReplica) return;
    MovingWorld& world = movingWorld();
    if (_MovingItem* partner = contactPartner(contact)) {
        lastToucher = world.vehicleOfItem(partner);
        return;
    }
    uint32_t word = 0;
    int flag = 0;
    size_t size = 0;
    const uint8_t* data = world.contactEvent(contact, &word, &flag, &size);
    if (!data || !flag || (word & 0xFFFF) != kScoringEventType || (word >> 16) != kScoringEventSubtype ||
        size < 4)
        return;
    SetCaseSwitchSafe(shownNode, 0);
    if (lastToucher >= 0) {
        platform::ByteReader r(data, size);
        const int points = r.i32();
        const int n = boundedName(data + 4, size - 4);
        if (n >= 0) {
            const char* name = reinterpret_cast<const char*>(data + 4);
            sendScore(lastToucher, points, name, static_cast<size_t>(n));
            ovation(lastToucher, points, name);
            scoreState = kScored;
        }
    }
    lastToucher = -1;
}

void _OvationItem::sendScore(int vehicleId, int points, const char* name, size_t nameLength) {
    platform::ByteWriter w;
    w.i32(netId);
    w.i32(item_message::kScore);
    w.i32(vehicleId);
    w.i32(points);
    w.i32(static_cast<int32_t>(nameLength + 1));
    w.bytes(name, nameLength);
    w.u8(0);
    sendMessage(w.data().data(), static_cast<int>(w.size()));
}

void _OvationItem::ovation(int vehicleId, int points, const char* name) {
    MovingWorld& world = movingWorld();
    _MovingItem* vehicle = world.vehicleById(vehicleId);
    if (vehicle && !vehicle->isReplica) world.scoreCallback(vehicleId, static_cast<float>(points));
    // Reference distance 1, full level, just ahead of the listener.
    world.playSound3DScaled(cheerSound, 1.0f, 1.0f, qvVector(0, 1, 0));
    shownNode = findNodeIn(nullptr, name);
    SetCaseSwitchSafe(shownNode, 1);
    shownTime = world.worldClock();
}

int _OvationItem::receiveNetMessage(const uint8_t* message, int length) {
    if (CartMovingItem::receiveNetMessage(message, length)) return 1;
    platform::ByteReader r(message, length > 0 ? static_cast<size_t>(length) : 0);
    r.skip(4);
    if (r.i32() != item_message::kScore) return 0;
    // Only the item's host scores: on a guest copy the message must come
    // from the station that sent the copy its state; a host takes none.
    qvNetWorld* w = netWorld();
    const int sender = w ? w->applyingPeer() : ReplicaEntry::kAnyPeer;
    const int host = nNetEntries > 0 && netEntries[0] ? netEntries[0]->peer : ReplicaEntry::kAnyPeer;
    if (sender != ReplicaEntry::kAnyPeer &&
        (!isReplica || (host != ReplicaEntry::kAnyPeer && sender != host))) {
        net::netWarning("Score message from a station that does not host the item refused", sender);
        return 1;
    }
    const int vehicleId = r.i32();
    const int points = r.i32();
    const int size = r.i32();
    // The name's size with its zero: 1 to 101, and within the message.
    if (!r.ok() || size < 1 || size > kMaxNameLength + 1 || size + kScoreFixedSize > length) {
        net::netWarning("Score message with a bad name refused", length);
        return 1;
    }
    const int n = size - 1;
    if (message[kScoreFixedSize + n] != 0 ||
        boundedName(message + kScoreFixedSize, static_cast<size_t>(n + 1)) != n) {
        net::netWarning("Score message with a bad name refused", length);
        return 1;
    }
    ovation(vehicleId, points, reinterpret_cast<const char*>(message + kScoreFixedSize));
    return 1;
}
