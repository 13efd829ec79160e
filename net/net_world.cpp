// The networked world view: id slots and the world-object records.
#include "net/net_world.h"

#include <climits>

#include "engine/warning_log.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/replicated_object.h"
#include "net/world_object_record.h"
#include "platform/byte_reader.h"
#include "render/node.h"

namespace {

void setHidden(qvNode* node, bool hidden) {
    if (node) node->setShown(!hidden);
}

}  // namespace

qvNetWorld::qvNetWorld(NetStation* station, const char* settingsFile, qvView* parent, const SurfaceRect& rect)
    : qvNetSystem(station, settingsFile, parent, rect) {
    updateNetIdBase();
}

qvNetWorld::~qvNetWorld() {
    taskManager().releaseAll();
}

void qvNetWorld::restart() {
    updateNetIdBase();
    slots_.fill(0);
    rangeOwners_.clear();
    presetOwners_.clear();
    presetCounts_.clear();
    qvNetSystem::restart();
}

void qvNetWorld::updateNetIdBase() {
    const int index = station() ? station()->localStationIndex : 0;
    idBase_ = index * kIdsPerStation + kFirstId;
}

int qvNetWorld::allocNetIndex() {
    for (int i = 0; i < kSlotCount; ++i) {
        if (!slots_[static_cast<size_t>(i)]) {
            slots_[static_cast<size_t>(i)] = 1;
            return idBase_ + kIdsPerSlot * i;
        }
    }
    fatalError("anmindex limit");
}

void qvNetWorld::releaseNetIndex(int id) {
    // An id from another station's range (or another base) has no slot
    // here; a recording's objects may carry any id.
    if (id >= kPresetBase || id < idBase_) return;
    const int slot = (id - idBase_) / kIdsPerSlot;
    if (slot >= kSlotCount) return;
    slots_[static_cast<size_t>(slot)] = 0;
}

int qvNetWorld::makeObject(const char*, const char*, const char*, int, float, int, qvMatrix, int) {
    return 0;
}

int qvNetWorld::makeObjectRecord(const char*, const char*, const char*, int, float, int, qvMatrix, int) {
    return 0;
}

// The replay's rules: an object that exists already is hidden rather than
// made again, and 904 shows or hides objects.
int qvNetWorld::handlePlaybackRecord(int id, const void* data, int length, bool* handled) {
    *handled = true;
    if (id == WorldObjectRecord::kVisibility) {
        platform::ByteReader r(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
        const int netId = r.i32();
        const bool visible = r.u8() != 0;
        ReplicaEntry* e = replicas.find(netId);
        if (!e || e->kind != ReplicaEntry::kObject) return 0;
        if (e->target) setHidden(static_cast<ReplicatedObject*>(e->target)->sceneNode(), !visible);
        return 1;
    }
    WorldObjectRecord record;
    record.decode(data, length);
    ReplicaEntry* e = replicas.find(record.netId);
    if (e && e->kind == ReplicaEntry::kObject) {
        if (e->target) setHidden(static_cast<ReplicatedObject*>(e->target)->sceneNode(), true);
        return 1;
    }
    *handled = false;
    return 0;
}

int qvNetWorld::presetOwner(int netId) const {
    const auto owner = presetOwners_.find(netId);
    return owner == presetOwners_.end() ? ReplicaEntry::kAnyPeer : owner->second;
}

bool qvNetWorld::presetAllowed(int netId, int peer, int preset) {
    // An object placed in a module takes the id of its registry index, the
    // same on every station: any other id in the range is no one's.
    if (preset < 0 || preset > (INT_MAX - kPresetBase) / kIdsPerSlot ||
        netId != kPresetBase + kIdsPerSlot * preset) {
        net::netWarning("World object with a net id no station hands out refused", netId);
        return false;
    }
    if (peer == ReplicaEntry::kAnyPeer) return true;
    // Every station loads the placed objects of the modules it shows and
    // announces them, so a peer's announcement of one this station moves
    // too is honest (its own truck is guarded where the copy is made).
    // Among the peers the first announcer keeps it, and a peer announces
    // at most as many as a station hands out ids for.
    auto owner = presetOwners_.find(netId);
    if (owner == presetOwners_.end()) {
        int& count = presetCounts_[peer];
        if (count >= kSlotCount) {
            net::netWarning("World object beyond the station's limit refused", netId);
            return false;
        }
        ++count;
        owner = presetOwners_.emplace(netId, peer).first;
    }
    if (owner->second != peer) {
        net::netWarning("World object with another station's net id refused", netId);
        return false;
    }
    return true;
}

bool qvNetWorld::creationAllowed(int netId, int peer, int preset) {
    if (netId >= kPresetBase) {
        if (!presetAllowed(netId, peer, preset)) return false;
        if (peer == ReplicaEntry::kAnyPeer) return true;
    } else if (peer == ReplicaEntry::kAnyPeer) {
        return true;
    } else {
        // Below the first id no station hands out anything (and the offset
        // of a peer's most negative id would not fit an int).
        if (netId < kFirstId) {
            net::netWarning("World object with a net id no station hands out refused", netId);
            return false;
        }
        const int offset = netId - kFirstId;
        const int range = offset / kIdsPerStation;
        const int slot = offset % kIdsPerStation;
        if (offset < 0 || slot % kIdsPerSlot != 0 || slot / kIdsPerSlot >= kSlotCount ||
            range > NetStation::kLastStationIndex) {
            net::netWarning("World object with a net id no station hands out refused", netId);
            return false;
        }
        // The sender's station, as far as this one knows it; else the range
        // belongs to the first peer that used it.
        const int known = station() ? station()->stationIndexOf(peer) : -1;
        const bool hosting = station() && station()->state == NetStation::kHosting;
        const int ownIndex = (idBase_ - kFirstId) / kIdsPerStation;
        bool ok = range != ownIndex;
        if (ok && known >= 0) {
            ok = range == known;
        } else if (ok && hosting) {
            // The host placed every station: one it did not place has no range.
            ok = false;
        } else if (ok) {
            auto [owner, first] = rangeOwners_.emplace(range, peer);
            ok = first || owner->second == peer;
        }
        if (!ok) {
            net::netWarning("World object with another station's net id refused", netId);
            return false;
        }
    }
    if (ReplicaEntry* e = replicas.find(netId);
        e && (e->peer != peer || (e->kind == ReplicaEntry::kObject && e->target))) {
        net::netWarning("World object with a net id in use refused", netId);
        return false;
    }
    if (replicas.liveObjects(peer) >= kSlotCount) {
        net::netWarning("World object beyond the station's limit refused", netId);
        return false;
    }
    return true;
}

int qvNetWorld::handleGateMessage(int id, const void* data, int length) {
    const bool create = id == WorldObjectRecord::kCreate || id == WorldObjectRecord::kCreateByReference;
    if (!create && id != WorldObjectRecord::kVisibility) return 0;
    if (create && length < WorldObjectRecord::kMinSize) {
        net::netWarning("World object record too short, refused", length);
        return 1;
    }
    if (id == WorldObjectRecord::kVisibility && length < WorldObjectRecord::kVisibilitySize) {
        net::netWarning("Visibility record too short, refused", length);
        return 1;
    }
    if (history.playback) {
        bool handled = false;
        const int r = handlePlaybackRecord(id, data, length, &handled);
        if (handled) return r;
    }
    if (!create) return 0;
    WorldObjectRecord record;
    record.decode(data, length);
    // Whoever sent it (a recording too), an object's values take the ids
    // of its slot after its own: ids below the first any station hands out
    // or too near the largest int are no object's.
    if (record.netId < kFirstId || record.netId > INT_MAX - kIdsPerSlot) {
        net::netWarning("World object with a net id no station hands out refused", record.netId);
        return 1;
    }
    if (!creationAllowed(record.netId, applyingPeer(), record.preset)) return 1;
    if (id == WorldObjectRecord::kCreate)
        makeObject(record.module, record.room, record.object, record.priority, record.pushFactor,
                   record.preset, record.matrix, record.netId);
    else
        makeObjectRecord(record.module, record.room, record.object, record.priority, record.pushFactor,
                         record.preset, record.matrix, record.netId);
    return 1;
}
