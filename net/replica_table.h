// Replication keeps named things of the world equal on every station: the
// matrix of a space node, the case index of a switch node, a replicated
// object's existence, a number or a block of bytes. Each is a ReplicaEntry
// with an id all stations agree on. The station that drives a thing keeps
// its entry in the send list, and every frame the entry's value becomes one
// record of the frame's event packet; the stations that mirror it keep the
// entry in their ReplicaTable, and every received record is applied to the
// newest entry with the record's id.
//
// An entry made while the table has an announcer (the peer whose message is
// being applied) remembers that peer, and only that peer's records change
// it; entries made otherwise (the table file, the station's own objects, a
// replay) take records from anyone.
#pragma once

#include <map>
#include <memory>

#include "engine/qv_object.h"

class EventPacket;
class ReplicaTable;
class ReplicatedObject;

class ReplicaEntry : public qvObject {
public:
    enum Kind {
        kSwitch = 0,    // a case node: its case index
        kSpace = 1,     // a space node: its matrix
        kObject = 2,    // a replicated object (a ReplicatedObject): released on any int record
        kInt = 3,       // an int variable
        kDouble = 4,    // a double variable, carried as a float
        kCallback = 5,  // any target with a callback that fills and takes the bytes
        kData = 6,      // a block of `size` bytes
    };
    // Fills (sending) or takes (applying) the bytes of a callback channel.
    using Callback = void (*)(void* target, void* buffer, int size);
    static constexpr int kCallbackBufferSize = 128;
    // The received sizes of the values the receiver hands to apply.
    static constexpr int kMatrixValueSize = 48;
    static constexpr int kIntValueSize = 4;
    static constexpr int kDoubleValueSize = 8;
    // No peer: the entry takes records from anyone.
    static constexpr int kAnyPeer = 0;

    // A list head: id and kind -1, no target.
    ReplicaEntry();
    ReplicaEntry(int id, int kind, void* target, int size = 0, Callback callback = nullptr);
    // A head deletes its list first; an entry still in a list leaves it.
    ~ReplicaEntry() override;

    // Send-list operations of a head: a new entry right after the head.
    ReplicaEntry* linkNew(int id, int kind, void* target);
    ReplicaEntry* linkNewChannel(int id, void* block, int size);
    ReplicaEntry* linkNewCallbackChannel(int id, void* target, Callback callback, int size);
    // Deletes every entry after the head.
    void clearList();
    ReplicaEntry* nextEntry() const { return static_cast<ReplicaEntry*>(next()); }

    // Appends the record that carries the entry's current value (nothing for
    // an object, a null target or an unknown kind).
    void writeTo(EventPacket* packet) const;
    // Stores a received value into the target by the entry's kind; nothing
    // when the target or the data is null or the value is too short.
    void applyValue(const void* data, int size);

    int id = -1;
    int kind = -1;
    void* target = nullptr;  // for kObject a ReplicatedObject*
    int size = 0;
    Callback callback = nullptr;
    int peer = kAnyPeer;  // the peer that announced the entry

private:
    friend class ReplicaTable;
    // A peer's live object is counted in the table that holds it until the
    // object is released or the entry goes.
    void uncount();
    ReplicaTable* countedIn_ = nullptr;
};

class ReplicaTable {
public:
    // Entries live in buckets by id, newest first. The count keeps each
    // bucket short for the thousands of entries of a busy world (the ids of
    // networked objects step by 10, so a count of 10 would put them all in
    // a few buckets).
    static constexpr int kBucketCount = 1024;

    ReplicaTable();
    // Deletes every entry.
    ~ReplicaTable();
    ReplicaTable(const ReplicaTable&) = delete;
    ReplicaTable& operator=(const ReplicaTable&) = delete;

    // Each makes and links a new entry; null (and a warning) for a negative
    // id, which has no bucket.
    ReplicaEntry* add(int id, int kind, void* target);
    ReplicaEntry* addObject(int id, ReplicatedObject* object);
    ReplicaEntry* addDataChannel(int id, void* block, int size);
    ReplicaEntry* addCallbackChannel(int id, void* target, ReplicaEntry::Callback callback, int size);
    // Links an entry after the head of its bucket (the table owns it now);
    // false for a negative id, which the caller keeps.
    bool insert(ReplicaEntry* entry);

    ReplicaEntry* find(int id) const;
    void* findTarget(int id) const;
    // Applies a received value of `kind` (the receiver's value kinds: 1
    // matrix, 3 int, 4 double, 6 bytes) from `peer` to the newest entry with
    // the id. 1 when the entry took it; 0 when there is none, the kind does
    // not fit (older entries are not tried) or the entry belongs to another
    // peer. Peer kAnyPeer (a replay, this station) reaches every entry.
    int apply(int id, int kind, const void* data, int size, int peer = ReplicaEntry::kAnyPeer);
    void clear();

    // The objects a peer announced that are still there, so that one peer
    // cannot fill the world with them.
    int liveObjects(int peer) const;

    // Entries made from now on remember this peer (kAnyPeer: none).
    void setAnnouncer(int peer) { announcer_ = peer; }
    int announcer() const { return announcer_; }

private:
    ReplicaEntry& head(int id) const { return heads_[id % kBucketCount]; }
    friend class ReplicaEntry;
    // Takes a new entry for the announcer (the table owns it); null for a
    // negative id (the entry is deleted).
    ReplicaEntry* keep(ReplicaEntry* entry);
    void objectGone(int peer);

    std::unique_ptr<ReplicaEntry[]> heads_;
    int announcer_ = ReplicaEntry::kAnyPeer;
    std::map<int, int> liveObjects_;
};
