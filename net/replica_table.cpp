// Replica entries, the send list and the replication table.
#include "net/replica_table.h"

#include <algorithm>
#include <cstring>

#include "engine/pos_angles.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/replicated_object.h"
#include "render/group_nodes.h"

namespace {

// The cast from void* neither checks the type nor adjusts the address, so a switch or space entry
// must have been given its target as a qvNode*.
qvNode* nodeOf(void* target) {
    return static_cast<qvNode*>(target);
}

// Whether a received value of `valueKind` fits an entry of `entryKind`.
bool fits(int entryKind, int valueKind) {
    if (entryKind == valueKind) return true;
    // writeTo sends a switch index as an int, so a switch entry must accept one; for an object
    // entry an int record is what releases the object in applyValue.
    if (valueKind == ReplicaEntry::kInt)
        return entryKind == ReplicaEntry::kSwitch || entryKind == ReplicaEntry::kObject;
    if (valueKind == ReplicaEntry::kData) return entryKind == ReplicaEntry::kCallback;
    return false;
}

}  // namespace

ReplicaEntry::ReplicaEntry() = default;

ReplicaEntry::ReplicaEntry(int id_, int kind_, void* target_, int size_, Callback callback_)
    : id(id_), kind(kind_), target(target_), size(size_), callback(callback_) {}

ReplicaEntry::~ReplicaEntry() {
    // Comes first so that the table's count for this peer drops however the entry is destroyed.
    uncount();
    // An entry with id and kind both -1 acts as a list head and owns the entries linked behind it.
    if (id == -1 && kind == -1) clearList();
    if (previous() || next()) unlink();
}

// Clearing countedIn_ makes a second call harmless: applyValue uncounts an object entry on
// release, and the destructor calls this again later. The count is found by peer, so peer must not
// change while the entry is counted.
void ReplicaEntry::uncount() {
    if (countedIn_) countedIn_->objectGone(peer);
    countedIn_ = nullptr;
}

// Links directly behind this entry without going through ReplicaTable::keep, so no announcing peer
// is set and no live object is counted.
ReplicaEntry* ReplicaEntry::linkNew(int newId, int newKind, void* newTarget) {
    ReplicaEntry* e = new ReplicaEntry(newId, newKind, newTarget);
    e->linkAfter(this);
    return e;
}

ReplicaEntry* ReplicaEntry::linkNewChannel(int newId, void* block, int newSize) {
    ReplicaEntry* e = new ReplicaEntry(newId, kData, block, newSize);
    e->linkAfter(this);
    return e;
}

ReplicaEntry* ReplicaEntry::linkNewCallbackChannel(int newId, void* newTarget, Callback newCallback,
                                                   int newSize) {
    ReplicaEntry* e = new ReplicaEntry(newId, kCallback, newTarget, newSize, newCallback);
    e->linkAfter(this);
    return e;
}

void ReplicaEntry::clearList() {
    while (ReplicaEntry* e = nextEntry()) {
        // Unlinking is what moves the loop on, since nextEntry is asked again each time round.
        e->unlink();
        delete e;
    }
}

// An entry without a target adds nothing, and neither does an object entry, which has no case
// here.
void ReplicaEntry::writeTo(EventPacket* packet) const {
    if (!target || !packet) return;
    switch (kind) {
        case kSwitch:
            // A negative index is left out of the packet.
            if (const int index = getSwitchIndex(nodeOf(target)); index >= 0) packet->addInt(id, index);
            break;
        case kSpace:
            if (qvSpace* space = asSpace(nodeOf(target))) {
                qvMatrix world;
                space->worldMatrix(world);
                double x, y, z, a, b, c;
                matrixToPosAngles(world, x, y, z, a, b, c);
                // The three angles go out in the reverse of the order matrixToPosAngles gives
                // them: x, y, z, c, b, a.
                const float six[6] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                                      static_cast<float>(c), static_cast<float>(b), static_cast<float>(a)};
                packet->addObjectState(id, six, 0);
            }
            break;
        case kInt:
            packet->addInt(id, *static_cast<const int*>(target));
            break;
        case kDouble:
            packet->addFloat(id, *static_cast<const double*>(target));
            break;
        case kCallback:
            if (callback) {
                // Zeroed so that bytes the callback leaves alone go out as 0. A size beyond the
                // buffer is cut to kCallbackBufferSize, and a negative one becomes 0.
                uint8_t buffer[kCallbackBufferSize] = {};
                const int n = std::clamp(size, 0, kCallbackBufferSize);
                callback(target, buffer, n);
                packet->addData(id, buffer, n);
            }
            break;
        case kData:
            packet->addData(id, target, std::max(size, 0));
            break;
        default:
            break;
    }
}

// Fixed-size kinds ignore a value that is too short and leave the target as it was; extra bytes
// are not read.
void ReplicaEntry::applyValue(const void* data, int received) {
    if (!target || !data) return;
    switch (kind) {
        case kSwitch:
            if (received >= kIntValueSize) {
                int v;
                // Copied rather than read through an int pointer, because the received bytes need
                // not be aligned.
                std::memcpy(&v, data, sizeof v);
                setSwitchIndex(nodeOf(target), v);
            }
            break;
        case kSpace:
            if (qvSpace* space = asSpace(nodeOf(target)); space && received >= kMatrixValueSize) {
                qvMatrix m;
                std::memcpy(&m, data, sizeof m);
                space->setMatrix(m, qvSpace::kAbsolute);
            }
            break;
        case kObject: {
            ReplicatedObject* object = static_cast<ReplicatedObject*>(target);
            // The target is cleared and the count dropped before releaseReplica runs, so code it
            // calls finds no target here, and a second record for this id stops at the null check
            // above. The entry itself stays in the table.
            target = nullptr;
            uncount();
            object->releaseReplica();
            break;
        }
        case kInt:
            if (received >= kIntValueSize) std::memcpy(target, data, kIntValueSize);
            break;
        case kDouble:
            if (received >= kDoubleValueSize) std::memcpy(target, data, kDoubleValueSize);
            break;
        case kCallback:
            // The callback learns how much arrived, not how much it could take.
            if (callback) callback(target, const_cast<void*>(data), std::max(received, 0));
            break;
        case kData:
            // With size 16, a 40-byte value copies 16 bytes, while an 8-byte one changes the first
            // 8 and leaves the other 8 as they were.
            std::memcpy(target, data, static_cast<size_t>(std::clamp(received, 0, std::max(size, 0))));
            break;
        default:
            break;
    }
}

ReplicaTable::ReplicaTable() : heads_(std::make_unique<ReplicaEntry[]>(kBucketCount)) {}

ReplicaTable::~ReplicaTable() {
    // Entries report to liveObjects_ as they are destroyed, so they must go while all the table's
    // members still exist.
    clear();
}

// A refused entry still belongs to the caller. Duplicate ids are accepted: the newest sits first
// in its bucket, so find returns it and the older one stays hidden.
bool ReplicaTable::insert(ReplicaEntry* entry) {
    if (!entry || entry->id < 0) {
        net::netWarning("Replication entry with a negative id refused", entry ? entry->id : 0);
        return false;
    }
    entry->linkAfter(&head(entry->id));
    return true;
}

// Takes ownership: a refused entry is deleted and null is returned. The peer is set first because
// the live count below is kept under it.
ReplicaEntry* ReplicaTable::keep(ReplicaEntry* entry) {
    entry->peer = announcer_;
    if (!insert(entry)) {
        delete entry;
        return nullptr;
    }
    // Only objects with a known announcer are counted; countedIn_ lets the entry take itself off
    // the count later.
    if (entry->kind == ReplicaEntry::kObject && entry->target && entry->peer != ReplicaEntry::kAnyPeer) {
        ++liveObjects_[entry->peer];
        entry->countedIn_ = this;
    }
    return entry;
}

int ReplicaTable::liveObjects(int peer) const {
    auto it = liveObjects_.find(peer);
    return it == liveObjects_.end() ? 0 : it->second;
}

void ReplicaTable::objectGone(int peer) {
    auto it = liveObjects_.find(peer);
    if (it == liveObjects_.end()) return;
    // A peer whose count reaches zero is dropped from the map, which liveObjects reads as 0.
    if (--it->second <= 0) liveObjects_.erase(it);
}

ReplicaEntry* ReplicaTable::add(int id, int kind, void* target) {
    return keep(new ReplicaEntry(id, kind, target));
}

ReplicaEntry* ReplicaTable::addObject(int id, ReplicatedObject* object) {
    return keep(new ReplicaEntry(id, ReplicaEntry::kObject, object));
}

ReplicaEntry* ReplicaTable::addDataChannel(int id, void* block, int size) {
    return keep(new ReplicaEntry(id, ReplicaEntry::kData, block, size));
}

ReplicaEntry* ReplicaTable::addCallbackChannel(int id, void* target, ReplicaEntry::Callback callback,
                                               int size) {
    return keep(new ReplicaEntry(id, ReplicaEntry::kCallback, target, size, callback));
}

ReplicaEntry* ReplicaTable::find(int id) const {
    if (id < 0) return nullptr;
    for (ReplicaEntry* e = head(id).nextEntry(); e; e = e->nextEntry())
        if (e->id == id) return e;
    return nullptr;
}

// Null can mean either no such entry or an object entry whose target was already released.
void* ReplicaTable::findTarget(int id) const {
    ReplicaEntry* e = find(id);
    return e ? e->target : nullptr;
}

// Answers 1 once the value is handed to the entry, even if applyValue then ignores it as too
// short; an unknown id or unfitting kind answers 0 without a warning.
int ReplicaTable::apply(int id, int kind, const void* data, int size, int peer) {
    ReplicaEntry* e = find(id);
    if (!e || !fits(e->kind, kind)) return 0;
    // An entry announced by peer 3 takes records from 3 or from kAnyPeer, but not from 4; an entry
    // held under kAnyPeer takes them from every peer.
    if (peer != ReplicaEntry::kAnyPeer && e->peer != ReplicaEntry::kAnyPeer && e->peer != peer) {
        // Another station's thing: its values come from that station alone.
        net::netWarning("Record for another station's entry refused", id);
        return 0;
    }
    e->applyValue(data, size);
    return 1;
}

// Deletes the entries but not their targets, and does not call releaseReplica on objects; the live
// counts fall through the entries' destructors.
void ReplicaTable::clear() {
    for (int i = 0; i < kBucketCount; ++i) heads_[i].clearList();
}
