// Moving-item messages and the reactions to a hit.
#include "moving/item_messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "moving/moving_item.h"
#include "moving/wire_vectors.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/net_world.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "render/node.h"

using namespace item_message;

namespace {

// A woken body hops: a fifth of its speed up, at most half a metre per
// second, plus 0.05 (a hit reported by another station has no upper limit).
constexpr float kHopShare = 0.2f;
constexpr float kHopLimit = 0.5f;
constexpr float kHopLift = 0.05f;
// The longest step another station may report.
constexpr float kMaxReportedStep = 0.25f;
// A reported contact normal shorter than this names no direction.
constexpr float kLeastNormal = 0.5f;

// How much farther apart than their radii a hitter and the body it hit may
// stand here, besides the body's own way over the last seconds (its trail):
// a copy is smoothed toward its host's poses, and the hitter's copy here is
// a frame of its station's behind.
constexpr float kHitReachSlack = 10.0f;

bool finite(const qvVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The values of a reported hit that the body's setters would accept: a
// peer's message never ends the game through their checks.
bool acceptableHit(const qvVector& point, const qvVector& normal, float dt, const qvVector& v,
                   const qvVector& w) {
    if (!finite(point) || !finite(normal) || !finite(v) || !finite(w)) return false;
    if (!(dt >= 0 && dt <= kMaxReportedStep)) return false;
    const float speedLimit = _MovingItem::kMaxSpeed;
    if (std::fabs(v.x) > speedLimit || std::fabs(v.y) > speedLimit || std::fabs(v.z) > speedLimit)
        return false;
    return std::fabs(w.x) <= _MovingItem::kMaxSpin && std::fabs(w.y) <= _MovingItem::kMaxSpin &&
           std::fabs(w.z) <= _MovingItem::kMaxSpin;
}

}  // namespace

// ---- routing

int routeNetMessage(int channelId, const void* data, int length) {
    if (channelId != movingItemChannelId || !data || length < 4) return 0;
    platform::ByteReader r(data, static_cast<size_t>(length));
    const int id = r.i32();
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) {
        if (i->netId == id) {
            i->receiveNetMessage(static_cast<const uint8_t*>(data), length);
            return 1;
        }
    }
    return 0;
}

int _MovingItem::receiveNetMessage(const uint8_t* message, int length) {
    platform::ByteReader r(message, length > 0 ? static_cast<size_t>(length) : 0);
    const int id = r.i32();
    if (id != netId) fatalDynamicError("_MovingItem::receiveNetMessage():receivednetid!=netID");
    const int type = r.i32();
    if (!r.ok()) {
        net::netWarning("Moving-item message without its type refused", length);
        return 0;
    }
    const uint8_t* body = message + kHeaderSize;
    const int bodyLength = length - kHeaderSize;
    switch (type) {
        case kHit:
            receiveHitMessage(body, bodyLength);
            return 1;
        case kWoken:
        case kAtRest:
            wake();
            return 1;
        case kNodeFallen:
            receiveSignFall(body, bodyLength);
            return 1;
        default:
            return 0;
    }
}

void _MovingItem::sendMessage(const uint8_t* bytes, int length) {
    qvNetWorld* w = netWorld();
    if (!w) return;
    EventPacket packet;
    packet.addData(movingItemChannelId, bytes, length);
    w->sendPacket(packet);
}

namespace {

void sendShort(_MovingItem* item, int type) {
    platform::ByteWriter w;
    w.i32(item->netId);
    w.i32(type);
    item->sendMessage(w.data().data(), static_cast<int>(w.size()));
}

}  // namespace

void _MovingItem::sendType4() {
    if (!isReplica) sendShort(this, kAtRest);
}

void _MovingItem::sendType3() {
    sendShort(this, kWoken);
}

void _MovingItem::wake() {
    if (scheduled) return;
    scheduled = 1;
    activate(1);
}

void _MovingItem::sendEvent(int subtype, int value) {
    platform::ByteWriter w;
    w.i32(kEvent);
    w.i32(subtype);
    w.i32(netId);
    w.i32(value);
    sendMessage(w.data().data(), static_cast<int>(w.size()));
}

void _MovingItem::findByNetId(const uint8_t* message, int length) {
    if (!message || length < kEventSize) return;
    platform::ByteReader r(message, static_cast<size_t>(length));
    r.skip(8);
    const int id = r.i32();
    const int value = r.i32();
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) {
        if (i->netId == id) {
            onTouch(i, value);
            return;
        }
    }
}

void _MovingItem::notifyTouch(_MovingItem* other, int value) {
    if (other && !other->isReplica) other->onTouch(this, value);
}

// ---- hits

void _MovingItem::sendType1(_MovingItem* hit, const NodeQuery& query, float dt) {
    if (!hit) return;
    if (!hit->isReplica) {
        hit->stepDisplacement = hit->V * dt;
        hit->stepRotation = hit->iW * dt;
        hit->receiveHit(query, this, dt);
        return;
    }
    // The body's host applies the hit; the copy here waits for its state.
    // A copy running into another copy is not this station's to report:
    // the hitter's host sees its own body do it (and a report naming a
    // body its sender does not host is refused).
    if (!isReplica) sendHitReport(hit, query, dt);
    // The copy gives way as its host's body will: left where it stood until
    // the host's poses show the push (a round trip later), it would be in
    // the way of the body that goes on pushing, which then ran into it and
    // met it at its underside.
    hit->stepDisplacement = hit->V * dt;
    hit->stepRotation = hit->iW * dt;
    hit->Move(dt, kMoveLocked);
}

void _MovingItem::sendHitReport(_MovingItem* hit, const NodeQuery& query, float dt) {
    // Of the contact only the point and the normal travel, at their places
    // in the contact block; its other bytes are zero.
    platform::ByteWriter w;
    w.i32(hit->netId);
    w.i32(kHit);
    w.i32(netId);
    w.zeros(kContactPointOffset - kContactOffset);
    writeWireVector(w, query.hitPoint);
    writeWireVector(w, query.hitNormal);
    w.zeros(kStepOffset - (kContactNormalOffset + 12));
    w.f32(dt);
    const qvMatrix& m = hit->getM();
    for (int r = 0; r < 4; ++r) writeWireVector(w, m.row[r]);
    writeWireVector(w, hit->V);
    writeWireVector(w, hit->iW);
    sendMessage(w.data().data(), static_cast<int>(w.size()));
}

void _MovingItem::receiveHitMessage(const uint8_t* body, int length) {
    if (!body || length < kHitSize - kHeaderSize) {
        net::netWarning("Short hit message refused", length + kHeaderSize);
        return;
    }
    platform::ByteReader r(body, static_cast<size_t>(length));
    const int hitterId = r.i32();
    r.seek(kContactPointOffset - kHeaderSize);
    const qvVector point = readWireVector(r);
    const qvVector normal = readWireVector(r);
    r.seek(kStepOffset - kHeaderSize);
    const float dt = r.f32();
    qvMatrix matrix;
    for (int i = 0; i < 4; ++i) matrix.row[i] = readWireVector(r);
    const qvVector v = readWireVector(r);
    const qvVector w = readWireVector(r);
    if (!acceptableHit(point, normal, dt, v, w)) {
        net::netWarning("Hit message with impossible values refused", hitterId);
        return;
    }
    // Bodies of different stations may carry the same number here (a
    // station's own body and the copy of a peer's): the hitter is the one
    // the sender hosts, when there is one.
    const qvNetWorld* world = netWorld();
    const int sender = world ? world->applyingPeer() : ReplicaEntry::kAnyPeer;
    _MovingItem* hitter = nullptr;
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) {
        if (i->netId != hitterId) continue;
        if (!hitter) hitter = i;
        if (sender != ReplicaEntry::kAnyPeer && hostedBy(*i, sender)) {
            hitter = i;
            break;
        }
    }
    if (!hitter) return;
    if (const char* fault = hitFault(*hitter, point)) {
        net::netWarning(fault, hitterId);
        return;
    }
    // A fresh contact: only the point and the normal come from the sender.
    NodeQuery query;
    query.hitPoint = point;
    query.hitNormal = normal;
    receiveHit(query, hitter, dt, matrix, v, w);
}

bool _MovingItem::hostedBy(const _MovingItem& item, int peer) {
    if (!item.isReplica) return false;
    for (int i = 0; i < item.nNetEntries; ++i)
        if (item.netEntries[i] && item.netEntries[i]->peer != ReplicaEntry::kAnyPeer)
            return item.netEntries[i]->peer == peer;
    // A copy made outside a peer's message (a truck's, loaded from its
    // record once its room is in) names its host by its id: a placed
    // object's by the peer that announced it, any other by the station
    // whose range it lies in.
    const qvNetWorld* w = item.netWorld();
    const int id = item.objectNetId;
    if (!w || id < qvNetWorld::kFirstId) return false;
    if (id >= qvNetWorld::kPresetBase) return w->presetOwner(id) == peer;
    if (!w->station()) return false;
    const int index = w->station()->stationIndexOf(peer);
    return index >= 0 && index == (id - qvNetWorld::kFirstId) / qvNetWorld::kIdsPerStation;
}

const char* _MovingItem::hitFault(const _MovingItem& hitter, const qvVector& point) const {
    const qvNetWorld* w = netWorld();
    const int sender = w ? w->applyingPeer() : ReplicaEntry::kAnyPeer;
    // A replay's hits (and this station's own) are as they were.
    if (sender == ReplicaEntry::kAnyPeer) return nullptr;
    if (&hitter == this) return "Hit message naming the struck body as its hitter refused";
    // A station reports only what its own bodies hit: a body of this
    // station's, or a copy of a third's, is never the sender's to push with.
    if (!hostedBy(hitter, sender)) return "Hit message with a hitter its sender does not host refused";
    // The sender hit its view of this body, which lags behind the body by a
    // round trip and both stations' frames: at speed, tens of metres. Where
    // the body went over the last seconds is what it may have been hit at.
    // The hitter's copy here shows it as its host last said, or on its way
    // there.
    const float reach = radius + hitter.radius + kHitReachSlack;
    const float now = physicsTime();
    const qvVector hitterSent = multiplyMatrix(hitter.bodyFromNode, hitter.getNodeMatrix()).row[3];
    const float hitterAway = std::min(trail.distanceTo(hitter.getM().row[3], M.row[3], now),
                                      trail.distanceTo(hitterSent, M.row[3], now));
    const float pointFromHitter = std::min(length(point - hitter.getM().row[3]), length(point - hitterSent));
    if (trail.distanceTo(point, M.row[3], now) > reach || hitterAway > reach || pointFromHitter > reach)
        return "Hit message with a hitter out of reach refused";
    return nullptr;
}

void _MovingItem::receiveHit(const NodeQuery& query, _MovingItem* hitter, float dt) {
    if (!scheduled) {
        scheduled = 1;
        activate(1);
        sendType3();
        set_V(V + unitZ * (std::min(kHopShare * length(V), kHopLimit) + kHopLift),
              "_MovingBox::receiveHit #1");
    }
    collisionFlags |= kHitByItem;
    restFlag = 0;
    oldCollisionFlags = collisionFlags;
    collisionTime = physicsTime();
    contactRecord.hitPoint = query.hitPoint;
    contactRecord.hitNormal = -query.hitNormal;
    contactRecord.hitOwner = hitter ? hitter->queryOwner() : nullptr;
    // The move below answers its own contacts (the ground under the body)
    // and leaves the last of them in the record: the handler is told of the
    // hit itself, with its hitter.
    const NodeQuery hit = contactRecord;
    hitNotice(query.hitPoint, (V - prevV) * mass);
    stepDisplacement = V * dt;
    stepRotation = iW * dt;
    Move(dt, kMoveLocked);
    lastHitTime = physicsTime();
    emptyHandler(&hit);
}

void _MovingItem::receiveHit(const NodeQuery& query, _MovingItem* hitter, float dt, const qvMatrix&,
                             const qvVector& v, const qvVector& w) {
    // The report was computed on the hitter's station against the copy
    // there, whose velocities are this body's of a round trip ago. What the
    // hit itself gave is the speed along the push; across it (its fall and
    // bounce, its drift) the report only repeats this body's older motion,
    // and taken back each push it held the body up in the air. So the push
    // sets the speed along it and leaves the rest as it is here. A body
    // that already moves away from the hitter at least as fast as the report
    // says has taken that hit (or a stronger one) already: a later, weaker
    // report of the same push would only brake it.
    qvVector push = -query.hitNormal;
    const float n = length(push);
    qvVector newV = v;
    if (n > kLeastNormal) {
        push /= n;
        // Away from the hitter, whichever way the sender's normal faced.
        if (hitter && dot(push, M.row[3] - hitter->getM().row[3]) < 0) push = -push;
        const float along = dot(v, push);
        if (scheduled && dot(V, push) >= along) return;
        if (scheduled) {
            newV = V + push * (along - dot(V, push));
            // Within the limits the report itself was held to.
            if (!acceptableHit(qvVector(), push, 0, newV, w)) newV = v;
        }
    }
    if (!scheduled) {
        scheduled = 1;
        activate(1);
        sendType3();
        newV += unitZ * (kHopShare * length(v) + kHopLift);
    }
    collisionFlags |= kHitByItem;
    restFlag = 0;
    collisionTime = physicsTime();
    contactRecord.hitPoint = query.hitPoint;
    contactRecord.hitNormal = -query.hitNormal;
    contactRecord.hitOwner = hitter ? hitter->queryOwner() : nullptr;
    // Told of the hit with its hitter, as a local hit (not of the last
    // contact the move leaves in the record).
    const NodeQuery hit = contactRecord;
    set_V(newV, "_MovingBox::receiveHit#2");
    set_iW(w, "_MovingBox::receiveHit#3");
    stepDisplacement = V * dt;
    stepRotation = iW * dt;
    Move(dt, kMoveLocked);
    emptyHandler(&hit);
    lastHitTime = physicsTime();
}

// ---- fallen nodes

void _MovingItem::sendSignFall(const char* nodeName, const qvMatrix& matrix) {
    const size_t n = nodeName ? std::strlen(nodeName) : 0;
    // The receivers refuse longer names; scene names are far shorter.
    if (!nodeName || n > static_cast<size_t>(kMaxNameLength)) return;
    platform::ByteWriter w;
    w.i32(netId);
    w.i32(kNodeFallen);
    w.bytes(nodeName, n + 1);
    for (int r = 0; r < 4; ++r) writeWireVector(w, matrix.row[r]);
    sendMessage(w.data().data(), static_cast<int>(w.size()));
}

void _MovingItem::receiveSignFall(const uint8_t* body, int length) {
    if (!body || length <= 0) {
        net::netWarning("Node-fallen message without a name refused", length);
        return;
    }
    const size_t size = static_cast<size_t>(length);
    const void* end = std::memchr(body, 0, size);
    const size_t n = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - body) : size;
    if (!end || n > static_cast<size_t>(kMaxNameLength)) {
        net::netWarning("_MovingItem::receiveSignFall(): strlen>=100", static_cast<long>(n));
        return;
    }
    platform::ByteReader r(body + n + 1, size - n - 1);
    qvMatrix m;
    for (int i = 0; i < 4; ++i) m.row[i] = readWireVector(r);
    if (!r.ok() || !finite(m.row[0]) || !finite(m.row[1]) || !finite(m.row[2]) || !finite(m.row[3])) {
        net::netWarning("Node-fallen message without its matrix refused", length + kHeaderSize);
        return;
    }
    qvNode* node = findNodeIn(nullptr, reinterpret_cast<const char*>(body));
    if (!node) return;
    // Only a roadside node that a body can knock over moves this way.
    if (!movingWorld().isFallingNode(node)) {
        net::netWarning("Node-fallen message for a node that cannot fall refused", 0);
        return;
    }
    setNodeMatrix(node, 0, m);
}
